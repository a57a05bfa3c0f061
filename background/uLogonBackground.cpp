#include "background/uLogonBackground.h"

#include "background/uConsoleCommand.h"
#include "common/uRegistryFunctions.h"

#include <vector>

namespace {

// cmd.exe expands %name% even inside quotes and has no escape for "%" that every cmd honours, so an
// image whose path holds one reaches the converter as a link (or copy) under a plain temporary name.
class ConverterInput {
public:
    explicit ConverterInput(const std::wstring& image) : path_(image) {
        if (image.find(L'%') == std::wstring::npos)
            return;
        // The converter may go by the extension; keep it when it is plain.
        const size_t dot = image.find_last_of(L"\\.");
        std::wstring extension = image[dot] == L'.' ? image.substr(dot) : L"";
        if (extension.find_first_not_of(L".abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") !=
            std::wstring::npos)
            extension.clear();
        staged_ = GetTempDir() + L"000wallpapersource" + extension;
        ::DeleteFileW(staged_.c_str());
        if (::CreateHardLinkW(staged_.c_str(), image.c_str(), nullptr) ||
            ::CopyFileW(image.c_str(), staged_.c_str(), FALSE))
            path_ = staged_;
    }
    ~ConverterInput() {
        if (!staged_.empty())
            ::DeleteFileW(staged_.c_str());
    }
    ConverterInput(const ConverterInput&) = delete;
    ConverterInput& operator=(const ConverterInput&) = delete;

    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
    std::wstring staged_;
};

std::wstring FullPath(const std::wstring& path) {
    if (path.empty())
        return {};
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (n == 0)
            return {};
        if (n < buffer.size())
            return std::wstring(buffer.data(), n);
        buffer.resize(n);
    }
}

// Puts the new file in place of the old one in a single step, so a failed copy leaves the old one.
bool PutInPlace(const std::wstring& source, const std::wstring& target) {
    const std::wstring staging = target + L".new";
    if (!::CopyFileW(source.c_str(), staging.c_str(), FALSE))
        return false;
    if (::MoveFileExW(staging.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    ::DeleteFileW(staging.c_str());
    return false;
}

// cmd.exe cannot enter a UNC folder (it would stay elsewhere and find another "convert" on the search
// path), and it expands %name% anywhere in its line. Where either would change the command, the
// converter is started directly, by its full path, from the temporary folder.
bool CmdRunsTheCommandAsWritten(const std::wstring& programFolder) {
    return programFolder.rfind(L"\\\\", 0) != 0 && programFolder.find(L'%') == std::wstring::npos &&
           GetTempDir().find(L'%') == std::wstring::npos;
}

// A path in the temporary folder as a name relative to it; any other path as it is.
std::wstring InTempFolder(const std::wstring& path) {
    const std::wstring temp = GetTempDir();
    return path.rfind(temp, 0) == 0 ? path.substr(temp.size()) : path;
}

} // namespace

bool SetLogonBackgroundSwitch(bool on) {
    return RegWriteInteger(HKEY_LOCAL_MACHINE, LogonBackgroundKey, LogonBackgroundValue, on ? 1 : 0,
                           LogonBackgroundView);
}

std::wstring ConvertedImageFile() { return GetTempDir() + L"000wallpapernew.jpg"; }

std::wstring ConverterFolder(const std::wstring& programFolder) { return programFolder + L"library"; }

std::wstring ConverterArguments(const std::wstring& imagePath, int width, int height, const std::wstring& output) {
    return L"\"" + imagePath + L"\" -resize \"" + std::to_wstring(width) + L"x" + std::to_wstring(height) +
           L"!\" -strip -interlace Plane -define jpeg:extent=250kb \"" + output + L"\"";
}

std::wstring BuildConverterCommand(const std::wstring& programFolder, const std::wstring& imagePath, int width,
                                   int height) {
    return L"cd \"" + ConverterFolder(programFolder) + L"\" &convert " +
           ConverterArguments(imagePath, width, height, ConvertedImageFile());
}

std::wstring ImageFileFromBox(const std::wstring& fileBoxText) { return FullPath(Trim(fileBoxText)); }

UserMessage InstallLogonBackground(const std::wstring& fileBoxText, const std::wstring& programFolder) {
    const std::wstring kNotConverted = L"Failed to convert the image to JPG format in temp folder.";
    // Resolved once, so the file tested is the file converted.
    const std::wstring image = ImageFileFromBox(fileBoxText);
    if (image.empty() || !FileExists(image))
        return Warn(L"The image file does not exist.", Outcome::NoSuchFile);

    std::wstring backgrounds = LogonBackgroundsFolder();
    backgrounds.pop_back(); // without its closing backslash
    const std::wstring info = backgrounds.substr(0, backgrounds.find_last_of(L'\\'));
    ::CreateDirectoryW(info.c_str(), nullptr);
    ::CreateDirectoryW(backgrounds.c_str(), nullptr);
    if (!DirectoryExists(backgrounds))
        return Warn(L"Unable to create the directory " + AsTheUserKnowsIt(backgrounds), Outcome::FolderNotMade);

    // Without it, cmd would run whatever else is called "convert" on the search path (on Windows, the
    // tool that converts a drive's file system).
    const std::wstring converter = ConverterFolder(programFolder) + L"\\convert.exe";
    if (!FileExists(converter))
        return Warn(kNotConverted, Outcome::NotConverted);

    const std::wstring converted = ConvertedImageFile();
    ::DeleteFileW(converted.c_str());
    {
        const ConverterInput input(image);
        const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
        if (CmdRunsTheCommandAsWritten(programFolder))
            RunConsoleCommand(BuildConverterCommand(programFolder, input.Path(), width, height), programFolder);
        else
            RunConsoleProgram(converter,
                              ConverterArguments(InTempFolder(input.Path()), width, height, InTempFolder(converted)),
                              GetTempDir());
    }

    // The installed background stays untouched until a new one has passed every check.
    if (!FileExists(converted))
        return Warn(kNotConverted, Outcome::NotConverted);
    if (GetFileSizeByName(converted) > MaxLogonPictureBytes)
        return Warn(L"The converted image file is too big, the limit is 256 KB.", Outcome::TooBig);
    const std::wstring kNotSaved = L"Failed to saved the new Windows logon background.";
    if (!SetLogonBackgroundSwitch(true))
        return Warn(kNotSaved, Outcome::RegistryError);
    if (!PutInPlace(converted, LogonBackgroundFile()))
        return Warn(kNotSaved, Outcome::NotSaved);
    return Inform(L"The new Windows logon background has been saved successfully.");
}

UserMessage RestoreLogonBackground() {
    const bool switchedOff = SetLogonBackgroundSwitch(false);
    const std::wstring file = LogonBackgroundFile();
    const bool removed = !FileExists(file) || ::DeleteFileW(file.c_str());
    if (switchedOff && removed)
        return Inform(L"The original logon background has been restored.");
    std::wstring text = L"The original logon background could not be fully restored.";
    if (!switchedOff)
        text += L"\nThe custom background could not be switched off: the registry key HKEY_LOCAL_MACHINE\\" +
                std::wstring(LogonBackgroundKey) + L" can be neither opened nor created.";
    if (!removed)
        text += L"\nThe file " + AsTheUserKnowsIt(file) + L" could not be deleted.";
    return Warn(text, switchedOff ? Outcome::NotSaved : Outcome::RegistryError);
}
