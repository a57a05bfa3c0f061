// The logon screen's picture and switch as the tests prepare and check them, in the places the logon
// screen reads (past the redirection a 32-bit program meets on 64-bit Windows).
#pragma once

#include "background/InstallSteps.h"
#include "common/OwnFolders.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

inline const std::string kOldBackground = "the previously installed background";

// The folder of the installed picture and the pictures for each screen shape, as an install leaves it.
inline void MakeBackgroundsFolder() {
    ::CreateDirectoryW((LogonSystemDir() + L"oobe\\info").c_str(), nullptr);
    ::CreateDirectoryW(LogonBackgroundsFolder().c_str(), nullptr);
}

// OEMBackground as the logon screen reads it.
inline RawValue Switch() {
    return ReadRawValue(HKEY_LOCAL_MACHINE, LogonBackgroundKey, LogonBackgroundValue, KEY_WOW64_64KEY);
}

// The logon screen's key, made impossible to open or create in the view the logon screen reads.
struct UnopenableLogonKey {
    UnopenableKeysBelow keys{HKEY_LOCAL_MACHINE,
                             L"Software\\Microsoft\\Windows\\CurrentVersion\\Authentication\\LogonUI", KEY_WOW64_64KEY};
};

// Every test starts from a Windows 7 machine where nothing was ever installed, and leaves one.
class LogonBackgroundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::CreateDirectoryW((LogonSystemDir() + L"oobe").c_str(), nullptr);
        Reset();
    }
    void TearDown() override { Reset(); }

    static void Reset() {
        TempFolder::RemoveTree(LogonSystemDir() + L"oobe\\info");
        ::DeleteFileW(ConvertedImageFile().c_str());
        for (const auto& [key, value] : {std::pair{LogonBackgroundKey, LogonBackgroundValue},
                                         std::pair{L"Software\\Policies\\Microsoft\\Windows\\System",
                                                   L"UseOEMBackground"}}) {
            UniqueKey k;
            if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, k.Receive()) ==
                ERROR_SUCCESS)
                ::RegDeleteValueW(k.Get(), value);
        }
    }

    // An earlier install, with the custom background switched off since.
    static void PutOldBackground(const std::string& bytes = kOldBackground) {
        MakeBackgroundsFolder();
        WriteBytes(LogonBackgroundFile(), bytes);
        SetRawValue(HKEY_LOCAL_MACHINE, LogonBackgroundKey, LogonBackgroundValue, REG_DWORD, Dword(0),
                    KEY_WOW64_64KEY);
    }
    // The machine as a failing install meets it, for as long as the object lives: an earlier install
    // switched off since, and with it the logon screen's key unopenable or a folder in the place of the
    // installed picture; or no oobe folder at all, which the logon screen needs.
    enum class FailingMachine { AsItIs, NoOobeFolder, UnopenableKey, FolderInTheWay };
    class PreparedMachine {
    public:
        explicit PreparedMachine(FailingMachine machine) : machine_(machine) {
            if (machine_ == FailingMachine::NoOobeFolder) {
                moved_ = ::MoveFileW(Oobe().c_str(), Aside().c_str());
                return;
            }
            PutOldBackground();
            if (machine_ == FailingMachine::UnopenableKey)
                unopenable_.emplace();
            if (machine_ == FailingMachine::FolderInTheWay) {
                ::DeleteFileW(LogonBackgroundFile().c_str());
                ::CreateDirectoryW(LogonBackgroundFile().c_str(), nullptr);
            }
        }
        ~PreparedMachine() {
            if (machine_ == FailingMachine::FolderInTheWay)
                ::RemoveDirectoryW(LogonBackgroundFile().c_str());
            if (moved_) {
                TempFolder::RemoveTree(Oobe());
                ::MoveFileW(Aside().c_str(), Oobe().c_str());
            }
        }
        PreparedMachine(const PreparedMachine&) = delete;
        PreparedMachine& operator=(const PreparedMachine&) = delete;
        // Whether it could be made so.
        bool Ready() const { return machine_ != FailingMachine::NoOobeFolder || moved_; }
        static std::wstring Oobe() { return LogonSystemDir() + L"oobe"; }
        // What a failed install or apply leaves on this machine: all as it was, nothing of its own.
        void ExpectUntouched() const {
            switch (machine_) {
            case FailingMachine::AsItIs:
                ExpectOldBackgroundKept();
                break;
            case FailingMachine::NoOobeFolder:
                EXPECT_FALSE(DirectoryExists(Oobe()));
                EXPECT_FALSE(Switch().exists);
                break;
            case FailingMachine::UnopenableKey:
                EXPECT_EQ(ReadBytes(LogonBackgroundFile()), kOldBackground);
                EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, LogonBackgroundKey, KEY_WOW64_64KEY));
                break;
            case FailingMachine::FolderInTheWay:
                EXPECT_TRUE(DirectoryExists(LogonBackgroundFile()));
                ExpectNoStagedPicture();
                break;
            }
        }

    private:
        static std::wstring Aside() { return LogonSystemDir() + L"oobe-aside"; }
        FailingMachine machine_;
        bool moved_ = false;
        std::optional<UnopenableLogonKey> unopenable_;
    };

    // A run's own file in the working folder: in a folder of its own, named as the run's converter
    // output or staged input; relative to the working folder when `relative`.
    static bool IsRunFile(const std::wstring& path, const std::wstring& name, bool relative = false) {
        const std::wstring prefix = (relative ? L"" : DataFolder() + L"Work\\") + L"Run.";
        return path.rfind(prefix, 0) == 0 && path.size() > prefix.size() + name.size() + 1 &&
               path.compare(path.size() - name.size() - 1, std::wstring::npos, L"\\" + name) == 0;
    }
    // What an install leaves in the temporary and the working folder: no folder of a run, nothing of the
    // converter's.
    static void ExpectNothingLeftInTheTemporaryFolder() {
        for (const std::wstring& folder : {GetTempDir(), DataFolder() + L"Work\\"}) {
            for (const wchar_t* pattern : {L"Run.*", L"Brisvane.*", L"magick-*", L"000wallpapersource*"}) {
                WIN32_FIND_DATAW data;
                UniqueFind find(::FindFirstFileW((folder + pattern).c_str(), &data));
                EXPECT_FALSE(find) << Narrow(find ? data.cFileName : L"") << " is left in " << Narrow(folder);
            }
        }
    }
    // Nothing half put in place beside the installed picture.
    static void ExpectNoStagedPicture() {
        WIN32_FIND_DATAW data;
        UniqueFind find(::FindFirstFileW((LogonBackgroundsFolder() + L"*.new").c_str(), &data));
        EXPECT_FALSE(find) << Narrow(find ? data.cFileName : L"") << " is left beside the installed picture";
    }
    static void ExpectOldBackgroundKept() {
        EXPECT_EQ(ReadBytes(LogonBackgroundFile()), kOldBackground);
        EXPECT_EQ(Switch().data, Dword(0));
    }
};

// A program folder whose converter is the stand-in, answering with a file of `size` bytes ("none": no
// file); without `converter`, there is no library folder at all.
struct StandInProgram {
    TempFolder program;
    explicit StandInProgram(const std::string& size, const std::wstring& folderName = L"standin-program",
                            bool converter = true)
        : program(folderName) {
        if (!converter)
            return;
        ::CreateDirectoryW((program.Path() + L"library").c_str(), nullptr);
        ::CopyFileW((GetProgramFolder() + L"tests\\StandInConverter.exe").c_str(),
                    (program.Path() + L"library\\convert.exe").c_str(), FALSE);
        WriteBytes(program.Path() + L"library\\standin.txt", size);
    }
    // What the converter was given, the limits first, then for a JPEG the size to decode it at, the picture
    // (the name of its format, and its first frame), the steps that shape it, then for each JPEG to write the
    // steps that make it; `output` is the first JPEG, `written` the file names of all it writes. Empty when
    // it never ran.
    struct Call {
        std::wstring coder; // as named before the picture: "png", "jpeg" and so on
        std::wstring image;
        std::vector<std::wstring> steps, pictures;
        std::wstring output;
        std::wstring jpegSize; // "WxH", or empty
        std::vector<std::wstring> written;
    };
    // Every run of the converter, in no particular order.
    std::vector<Call> Calls() const {
        std::vector<Call> calls;
        WIN32_FIND_DATAW data;
        UniqueFind find(::FindFirstFileW((program.Path() + L"library\\args.*.txt").c_str(), &data));
        for (bool more = static_cast<bool>(find); more; more = ::FindNextFileW(find.Get(), &data))
            calls.push_back(Parse(Utf8ToWide(ReadBytes(program.Path() + L"library\\" + data.cFileName))));
        return calls;
    }
    // The only run; empty when it never ran.
    Call Received() const {
        const std::vector<Call> calls = Calls();
        if (calls.size() > 1)
            ADD_FAILURE() << "the converter ran " << calls.size() << " times";
        return calls.empty() ? Call{} : calls.front();
    }

private:
    static Call Parse(const std::wstring& text) {
        std::vector<std::wstring> args;
        for (size_t start = 0, end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
            args.push_back(text.substr(start, end - start));
        if (args.empty())
            return {};
        std::vector<std::wstring> limits;
        const std::wstring all = ConverterLimits();
        for (size_t start = 0, end = 0; end != std::wstring::npos; start = end + 1) {
            end = all.find(L' ', start);
            limits.push_back(all.substr(start, end - start));
        }
        const std::wstring frame = L"[0]", hint = L"jpeg:size=";
        size_t at = limits.size();
        std::wstring jpegSize;
        if (args.size() > at + 1 && args[at] == L"-define" && args[at + 1].rfind(hint, 0) == 0) {
            jpegSize = args[at + 1].substr(hint.size());
            at += 2;
        }
        if (args.size() < at + 2 || !std::equal(limits.begin(), limits.end(), args.begin()) ||
            args[at].size() < frame.size() || args[at].compare(args[at].size() - frame.size(), frame.size(), frame) != 0) {
            ADD_FAILURE() << "not the limits, then the first frame of a picture";
            return {};
        }
        std::wstring image = args[at];
        // A format's name before the path, unlike a drive's letter, has more than one letter.
        std::wstring coder;
        if (const size_t colon = image.find(L':'); colon != std::wstring::npos && colon > 1) {
            coder = image.substr(0, colon);
            image.erase(0, colon + 1);
        }
        const auto firstPicture = std::find(args.begin(), args.end(), L"(");
        const auto write = std::find(args.begin(), args.end(), L"-write");
        std::vector<std::wstring> written;
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == L"-write" && args[i + 1].rfind(L"mpr:", 0) != 0)
                written.push_back(args[i + 1].substr(args[i + 1].find_last_of(L'\\') + 1));
        return {coder, image.substr(0, image.size() - frame.size()),
                std::vector<std::wstring>(args.begin() + static_cast<std::ptrdiff_t>(at) + 1, firstPicture),
                std::vector<std::wstring>(firstPicture, args.end()), write < args.end() - 1 ? *(write + 1) : L"",
                jpegSize, written};
    }
};
