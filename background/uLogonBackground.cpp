#include "background/uLogonBackground.h"

#include "background/uConsoleCommand.h"
#include "common/uRegistryFunctions.h"

#include <vector>

namespace {

bool IsWow64() {
    BOOL wow64 = FALSE;
    return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64;
}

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

UserMessage Warn(std::wstring text) { return {UserMessage::Icon::Warning, std::move(text)}; }
UserMessage Inform(std::wstring text) { return {UserMessage::Icon::Information, std::move(text)}; }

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

} // namespace

std::wstring LogonSystemDir() {
    if (!IsWow64())
        return GetSystemDir();
    wchar_t windows[MAX_PATH + 1] = {};
    ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
    std::wstring dir = windows;
    if (dir.empty() || dir.back() != L'\\')
        dir += L'\\';
    return dir + L"Sysnative\\";
}

std::wstring LogonBackgroundFile() { return LogonSystemDir() + L"oobe\\info\\backgrounds\\backgroundDefault.jpg"; }

std::wstring ConvertedImageFile() { return GetTempDir() + L"000wallpapernew.jpg"; }

std::wstring ConverterFolder(const std::wstring& programFolder) { return programFolder + L"library"; }

std::wstring BuildConverterCommand(const std::wstring& programFolder, const std::wstring& imagePath, int width,
                                   int height) {
    return L"cd \"" + ConverterFolder(programFolder) + L"\" &convert \"" + imagePath + L"\" -resize \"" +
           std::to_wstring(width) + L"x" + std::to_wstring(height) +
           L"!\" -strip -interlace Plane -define jpeg:extent=250kb \"" + ConvertedImageFile() + L"\"";
}

UserMessage InstallLogonBackground(const std::wstring& fileBoxText, const std::wstring& programFolder) {
    // Resolved once, so the file tested is the file converted.
    const std::wstring image = FullPath(Trim(fileBoxText));
    if (image.empty() || !FileExists(image))
        return Warn(L"The image file does not exist.");

    const std::wstring info = LogonSystemDir() + L"oobe\\info";
    const std::wstring backgrounds = info + L"\\backgrounds";
    ::CreateDirectoryW(info.c_str(), nullptr);
    ::CreateDirectoryW(backgrounds.c_str(), nullptr);
    if (!DirectoryExists(backgrounds))
        return Warn(L"Unable to create the directory " + backgrounds);

    const std::wstring converted = ConvertedImageFile();
    ::DeleteFileW(converted.c_str());
    {
        const ConverterInput input(image);
        RunConsoleCommand(BuildConverterCommand(programFolder, input.Path(), ::GetSystemMetrics(SM_CXSCREEN),
                                                ::GetSystemMetrics(SM_CYSCREEN)),
                          programFolder);
    }

    // The installed background stays untouched until a new one has passed both checks.
    if (!FileExists(converted))
        return Warn(L"Failed to convert the image to JPG format in temp folder.");
    if (GetFileSizeByName(converted) > 256000)
        return Warn(L"The converted image file is too big, the limit is 256 KB.");

    RegWriteInteger(HKEY_LOCAL_MACHINE, LogonBackgroundKey, LogonBackgroundValue, 1, LogonBackgroundView);
    if (!PutInPlace(converted, LogonBackgroundFile()))
        return Warn(L"Failed to saved the new Windows logon background.");
    return Inform(L"The new Windows logon background has been saved successfully.");
}

UserMessage RestoreLogonBackground() {
    RegWriteInteger(HKEY_LOCAL_MACHINE, LogonBackgroundKey, LogonBackgroundValue, 0, LogonBackgroundView);
    ::DeleteFileW(LogonBackgroundFile().c_str());
    return Inform(L"The original logon background has been restored.");
}
