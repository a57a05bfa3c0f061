// The preview of pictures far larger than a preview: never more costly than a thumbnail, never in the
// way of a close, never a crash, whatever else the window is doing.
#include "tests/LogonBackgroundTest.h"
#include "tests/driver/Driver.h"
#include "tests/driver/GuiTest.h"

#include <gtest/gtest.h>

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

namespace {

// A crash came now and then, so each sequence runs this often (Rounds).
constexpr int kRounds = 10;
constexpr SIZE_T kMaxPrivateBytes = 300u * 1024 * 1024;

// The most private memory a process has held while the object lived. Wine tells other processes only
// the present figure, so it is sampled often; Windows' own peak is taken too where it is given.
class PeakMemory {
public:
    explicit PeakMemory(HANDLE process) : process_(process), sampler_([this] { Sample(); }) {}
    ~PeakMemory() {
        stop_ = true;
        sampler_.join();
    }
    PeakMemory(const PeakMemory&) = delete;
    PeakMemory& operator=(const PeakMemory&) = delete;
    SIZE_T Bytes() const { return peak_; }
    // Said for the record: the figure, beside its limit.
    void Report(const char* what) const {
        std::printf("%s: peak private memory %.1f MB (limit %.0f MB)\n", what, peak_ / 1048576.0,
                    kMaxPrivateBytes / 1048576.0);
    }

private:
    void Sample() {
        while (!stop_) {
            PROCESS_MEMORY_COUNTERS_EX counters = {};
            counters.cb = sizeof(counters);
            if (::GetProcessMemoryInfo(process_, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                       sizeof(counters)))
                peak_ = std::max({peak_.load(), counters.PrivateUsage, counters.PagefileUsage,
                                  counters.PeakPagefileUsage});
            ::Sleep(10);
        }
    }
    HANDLE process_;
    std::atomic<bool> stop_{false};
    std::atomic<SIZE_T> peak_{0};
    std::thread sampler_;
};

class LargePreview : public LogonBackgroundTest {
protected:
    struct App : StartedProgram {
        HWND Picture() const { return ::ChildWindowFromPointEx(main, {24 + 80, 193 + 45}, CWP_SKIPINVISIBLE); }
        MessageBoxSeen Apply(const std::wstring& image) const {
            SetText(FileBox(), image);
            Click(Button(L"Apply"));
            return WaitForMessageBox(program);
        }
        // Closes the window as its close box does: it is gone within two seconds (stretched where Windows
        // programs run slower), and the program ends well, without a crash.
        void ExpectClosesAtOnce() const {
            const DWORD start = ::GetTickCount();
            ::PostMessageW(main, WM_CLOSE, 0, 0);
            EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(main); }, 2000)) << "the window is still there";
            const DWORD windowGone = ::GetTickCount() - start;
            DWORD code = 1;
            EXPECT_TRUE(program.WaitForExit(TimeLimit(2000), &code)) << "the program is still running";
            EXPECT_EQ(code, 0u) << std::hex << code;
            std::printf("closed: window gone after %lu ms, program ended after %lu ms\n", windowGone,
                        ::GetTickCount() - start);
        }
    };

    // Brisvane.com /apply beside the program under test; its exit code.
    static DWORD ApplyFromTheCommandLine(const std::wstring& image) {
        const std::wstring program = ProgramUnderTest();
        const std::wstring console = program.substr(0, program.size() - 4) + L".com";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        if (!StartProcess(console.c_str(), L"\"" + console + L"\" /apply \"" + image + L"\"", FALSE, CREATE_NO_WINDOW,
                          nullptr, startup, info))
            return ~0u;
        const UniqueKernelHandle process(info.hProcess), thread(info.hThread);
        DWORD code = ~0u;
        if (::WaitForSingleObject(process.Get(), TimeLimit(60000)) == WAIT_OBJECT_0)
            ::GetExitCodeProcess(process.Get(), &code);
        else
            ::TerminateProcess(process.Get(), code); // not left to run into the next round
        return code;
    }
};

const std::wstring kTooLarge = L"Too large to preview";

} // namespace

// Pictures too large to convert are refused from their header (or the codec's before it decodes), at
// once; the window then closes at once, having held no more memory than it needs.
TEST_F(LargePreview, PictureTooLargeToConvertIsNeverDecoded) {
    PutOldBackground();
    for (int round = 0; round < Rounds(kRounds); ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        App app;
        ASSERT_TRUE(app.main);
        const PeakMemory memory(app.program.Handle());
        for (const wchar_t* huge : {L"bomb.tif", L"bomb.png"}) {
            SCOPED_TRACE(Narrow(huge));
            SetText(app.FileBox(), Fixture(huge));
            EXPECT_TRUE(WaitUntil([&] { return Text(app.Picture()) == kTooLarge; }, 2000)) << Narrow(Text(app.Picture()));
        }
        if (round == 0)
            Screenshot(L"preview-too-large");
        app.ExpectClosesAtOnce();
        memory.Report("too large to preview");
        EXPECT_LT(memory.Bytes(), kMaxPrivateBytes);
        ExpectOldBackgroundKept();
        if (HasFailure())
            break; // one failing round says it; the others would only wait out their limits
    }
}

// The window open through an install from the command line, an Apply, an Apply refused as too large, and
// an Apply of an 80-megapixel picture whose preview is still being made, closed two seconds later: no
// crash, no wait, no more memory than a preview is worth, and the picture installed before is kept.
TEST_F(LargePreview, CloseWhileALargePictureIsPreviewedAndConverted) {
    for (int round = 0; round < Rounds(kRounds); ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        App app;
        ASSERT_TRUE(app.main);
        const PeakMemory memory(app.program.Handle());
        EXPECT_EQ(ApplyFromTheCommandLine(Fixture(L"red.jpg")), 0u);
        MessageBoxSeen box = app.Apply(Fixture(L"small.png"));
        EXPECT_EQ(Narrow(box.text), "The new Windows logon background has been saved successfully.");
        Dismiss(box);
        const std::string installed = ReadBytes(LogonBackgroundFile());
        box = app.Apply(Fixture(L"bomb.png"));
        EXPECT_EQ(Narrow(box.text).rfind("The picture is 40000 x 40000 pixels, too large to convert", 0), 0u)
            << Narrow(box.text);
        Dismiss(box);
        SetText(app.FileBox(), Fixture(L"large80.png"));
        Click(app.Button(L"Apply"));
        ::Sleep(2000);
        app.ExpectClosesAtOnce();
        memory.Report("80-megapixel preview and conversion closed");
        EXPECT_LT(memory.Bytes(), kMaxPrivateBytes);
        EXPECT_EQ(ReadBytes(LogonBackgroundFile()), installed);
        EXPECT_EQ(Switch().data, Dword(1));
        if (HasFailure())
            break;
    }
}
