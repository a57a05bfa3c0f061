#include "background/LogonState.h"

#include "background/LogonLocations.h"
#include "common/Files.h"
#include "common/Handles.h"
#include "common/PictureSize.h"
#include "common/Registry.h"
#include "common/Text.h"
#include "common/WindowsVersion.h"

#include <cwctype>
#include <tuple>

namespace {

// A REG_DWORD value in the view the logon screen reads.
std::optional<DWORD> ReadDword(const wchar_t* key, const wchar_t* name) {
    return RegReadDword(HKEY_LOCAL_MACHINE, key, name, LogonBackgroundView);
}

// OEMBackground: on, or off (also when it is missing or of another type); nothing when it cannot be read.
std::optional<bool> ReadSwitch() {
    RegistryKey key;
    LSTATUS status = key.Open(HKEY_LOCAL_MACHINE, LogonBackgroundKey, KEY_QUERY_VALUE | LogonBackgroundView);
    if (status == ERROR_FILE_NOT_FOUND)
        return false;
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    DWORD value = 0;
    status = key.QueryDword(LogonBackgroundValue, value);
    if (status == ERROR_FILE_NOT_FOUND || status == ERROR_MORE_DATA || status == ERROR_UNSUPPORTED_TYPE)
        return false;
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value != 0;
}

// background<W>x<H>.jpg of a size a screen can have, letter case aside.
bool IsResolutionPicture(const std::wstring& name) {
    std::wstring lower = name;
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    const std::wstring prefix = L"background", suffix = L".jpg";
    if (lower.size() <= prefix.size() + suffix.size() || lower.rfind(prefix, 0) != 0 ||
        lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::wstring size = lower.substr(prefix.size(), lower.size() - prefix.size() - suffix.size());
    const size_t x = size.find(L'x');
    // 1 to 16384 pixels: no screen has a side of 0, and no graphics card shows more.
    const auto side = [](const std::wstring& s) {
        return !s.empty() && s.size() <= 5 && s[0] != L'0' && s.find_first_not_of(L"0123456789") == std::wstring::npos &&
               std::stoi(s) <= 16384;
    };
    return x != std::wstring::npos && side(size.substr(0, x)) && side(size.substr(x + 1));
}

// The installed picture's size, in pixels when its header tells them, and in bytes.
std::wstring PictureSizes(const LogonBackgroundState& state) {
    std::wstring text;
    if (state.width > 0)
        text = std::to_wstring(state.width) + L" x " + std::to_wstring(state.height) + L" pixels, ";
    return text + std::to_wstring(state.bytes) + L" bytes";
}

} // namespace

LogonBackgroundState ReadLogonBackgroundState() {
    LogonBackgroundState state;
    const std::optional<bool> switchOn = ReadSwitch();
    state.switchOn = switchOn.value_or(false);
    state.switchUnreadable = !switchOn;
    const std::wstring file = LogonBackgroundFile();
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    state.installed = ::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data) &&
                      !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                      (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || FileExists(file));
    if (state.installed) {
        state.bytes = static_cast<int64_t>(static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
        state.written = static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 |
                        data.ftLastWriteTime.dwLowDateTime;
        std::tie(state.width, state.height) = PictureSize(file);
    }
    if (const auto policy = ReadDword(LogonBackgroundPolicyKey, LogonBackgroundPolicyValue))
        state.policy = *policy != 0;

    const std::wstring folder = LogonBackgroundsFolder();
    WIN32_FIND_DATAW found;
    // The pictures for every screen shape this program wrote are the installed picture's own.
    const WrittenPictureList written = WrittenPictures();
    UniqueFind find(::FindFirstFileW((folder + L"background*.jpg").c_str(), &found));
    for (bool more = static_cast<bool>(find); more; more = ::FindNextFileW(find.Get(), &found)) {
        const int64_t bytes = static_cast<int64_t>(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsResolutionPicture(found.cFileName) &&
            !IsWrittenPicture(written, found.cFileName, bytes))
            state.resolutionPictures.push_back(found.cFileName);
    }
    state.windows8OrLater = ThisWindowsTarget() != LogonTarget::LogonBackground;
    return state;
}

std::vector<IgnoredReason> ReasonsItMayBeIgnored(const LogonBackgroundState& state) {
    std::vector<IgnoredReason> reasons;
    if (state.windows8OrLater)
        reasons.push_back({ReasonKind::Windows8OrLater,
                           L"This is Windows 8 or 8.1, whose logon screen Brisvane does not serve."});
    if (state.policy)
        reasons.push_back({ReasonKind::Policy, std::wstring(L"A group policy (UseOEMBackground) turns the custom "
                                                            L"background ") +
                                                   (*state.policy ? L"on" : L"off") +
                                                   L", whatever this program sets: change the policy to change that."});
    else if (state.installed && !state.switchOn && !state.switchUnreadable)
        reasons.push_back({ReasonKind::SwitchedOff,
                           L"The custom background is switched off (choosing a Windows theme does that), so the "
                           L"logon screen shows the stock picture: switch it on to show yours."});
    if (!state.resolutionPictures.empty())
        reasons.push_back({ReasonKind::ResolutionPictures,
                           L"Windows shows " + Join(state.resolutionPictures, L", ") +
                               L" instead on screens of that size: move them out of the backgrounds folder."});
    if (state.installed && (state.bytes == 0 || state.width == 0))
        reasons.push_back({ReasonKind::NotAPicture, L"The installed file is " +
                                                        std::wstring(state.bytes == 0 ? L"empty" : L"no picture") +
                                                        L", so the logon screen shows the stock picture: apply a "
                                                        L"picture again."});
    else if (state.installed && state.bytes > MaxLogonPictureBytes)
        reasons.push_back({ReasonKind::TooBig, L"The installed picture is larger than " +
                                                   std::to_wstring(MaxLogonPictureBytes) +
                                                   L" bytes, which the logon screen refuses: apply it again to make "
                                                   L"it smaller."});
    return reasons;
}

namespace {

std::wstring SwitchState(const LogonBackgroundState& state) {
    return state.switchUnreadable ? L"could not be read" : state.switchOn ? L"on" : L"off";
}

} // namespace

std::wstring LogonStatusLine(const LogonBackgroundState& state) {
    return L"Custom logon background: " + SwitchState(state) +
           L"; installed picture: " + (state.installed ? PictureSizes(state) : L"none, the stock picture shows");
}

std::wstring DescribeLogonBackgroundState(const LogonBackgroundState& state) {
    std::wstring text = L"Custom logon background: " + SwitchState(state);
    if (state.switchUnreadable)
        text += L" (no access to the value " + std::wstring(LogonBackgroundValue) + L" of HKEY_LOCAL_MACHINE\\" +
                LogonBackgroundKey + L")";
    text += L"\n";
    text += L"Installed picture: " +
            (state.installed ? AsTheUserKnowsIt(LogonBackgroundFile()) + L", " + PictureSizes(state)
                             : L"none, the stock picture shows") +
            L"\n";
    for (const IgnoredReason& reason : ReasonsItMayBeIgnored(state))
        text += reason.text + L"\n";
    return text;
}
