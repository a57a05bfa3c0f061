/*
 * Gathers what decides the logon screen's picture into one LogonBackgroundState and turns that
 * state into text. ReadLogonBackgroundState does the reading, from the registry, the backgrounds
 * folder and the picture's header. ReasonsItMayBeIgnored, LogonStatusLine and
 * DescribeLogonBackgroundState take the finished state and work from its fields, so one reading
 * can serve all three. A caller may also fill in a state by hand to get the sentence for a single
 * reason, as the install does for the policy.
 */
#include "background/LogonState.h"

#include "background/LogonLocations.h"
#include "common/Files.h"
#include "common/Handles.h"
#include "common/Language.h"
#include "common/PictureSize.h"
#include "common/Registry.h"
#include "common/Text.h"
#include "common/WindowsVersion.h"
#include "resources/Texts.h"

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
    // A missing key is a known answer, off; other failures, such as denied access, give nullopt so
    // that the state can say the switch is unreadable instead of claiming it is off.
    if (status == ERROR_FILE_NOT_FOUND)
        return false;
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    DWORD value = 0;
    status = key.QueryDword(LogonBackgroundValue, value);
    // A value too long for a DWORD or of another type counts as off, just like a missing one.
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
    // The "<=" demands at least one character between prefix and suffix, which also keeps the two
    // from overlapping in a short name.
    if (lower.size() <= prefix.size() + suffix.size() || lower.rfind(prefix, 0) != 0 ||
        lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    // For "background1280x1024.jpg" this leaves "1280x1024", split at the x into 1280 and 1024.
    // "backgroundDefault.jpg" leaves "default", which has no x, so the installed picture is not
    // taken for a resolution picture.
    const std::wstring size = lower.substr(prefix.size(), lower.size() - prefix.size() - suffix.size());
    const size_t x = size.find(L'x');
    // 1 to 16384 pixels: no screen has a side of 0, and no graphics card shows more.
    const auto side = [](const std::wstring& s) {
        // The order of the tests matters: at most five characters, all of them digits, keep
        // std::stoi from throwing. A leading zero is refused, so "0768" is no side.
        return !s.empty() && s.size() <= 5 && s[0] != L'0' && s.find_first_not_of(L"0123456789") == std::wstring::npos &&
               std::stoi(s) <= 16384;
    };
    return x != std::wstring::npos && side(size.substr(0, x)) && side(size.substr(x + 1));
}

// The installed picture's size, in pixels when its header tells them, and in bytes.
std::wstring PictureSizes(const LogonBackgroundState& state) {
    const std::wstring bytes = std::to_wstring(state.bytes);
    // PictureSize gives {0, 0} for a header it cannot read, so a width of 0 means that only the
    // bytes are known.
    if (state.width > 0)
        return Text(IDS_STATE_PIXELS_AND_BYTES,
                    {std::to_wstring(state.width), std::to_wstring(state.height), bytes});
    return Text(IDS_STATE_BYTES, {bytes});
}

} // namespace

LogonBackgroundState ReadLogonBackgroundState() {
    LogonBackgroundState state;
    const std::optional<bool> switchOn = ReadSwitch();
    state.switchOn = switchOn.value_or(false);
    // Kept apart from switchOn, which reads false both for a switch that is off and for one that
    // could not be read.
    state.switchUnreadable = !switchOn;
    const std::wstring file = LogonBackgroundFile();
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    // The attributes of a symbolic link are the link's own, so for a reparse point FileExists must
    // confirm the file as well. A folder of that name does not count as a picture.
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
    // The wildcard is only a first sieve: it also finds backgroundDefault.jpg and may match on
    // short 8.3 names, so the loop tests each name again. When nothing matches, the handle is
    // empty and the loop does not run.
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
        reasons.push_back({ReasonKind::Windows8OrLater, Text(IDS_STATE_REASON_WINDOWS8)});
    // A policy overrides the switch, so the switched-off reason is considered only without one. It
    // also needs an installed picture and a switch that could be read: an unknown switch is not
    // reported as off.
    if (state.policy)
        reasons.push_back(
            {ReasonKind::Policy, Text(*state.policy ? IDS_STATE_REASON_POLICY_ON : IDS_STATE_REASON_POLICY_OFF)});
    else if (state.installed && !state.switchOn && !state.switchUnreadable)
        reasons.push_back({ReasonKind::SwitchedOff, Text(IDS_STATE_REASON_SWITCHED_OFF)});
    if (!state.resolutionPictures.empty())
        reasons.push_back({ReasonKind::ResolutionPictures,
                           Text(IDS_STATE_REASON_RESOLUTION_PICTURES, {Join(state.resolutionPictures, L", ")})});
    // An empty or unreadable file gets that reason alone, even when it is over the limit as well.
    // The limit itself is allowed: 256000 bytes pass, 256001 are too big.
    if (state.installed && (state.bytes == 0 || state.width == 0))
        reasons.push_back(
            {ReasonKind::NotAPicture, Text(state.bytes == 0 ? IDS_STATE_REASON_EMPTY : IDS_STATE_REASON_NOT_A_PICTURE)});
    else if (state.installed && state.bytes > MaxLogonPictureBytes)
        reasons.push_back(
            {ReasonKind::TooBig, Text(IDS_STATE_REASON_TOO_BIG, {std::to_wstring(MaxLogonPictureBytes)})});
    return reasons;
}

namespace {

// Unreadable is tested first, because switchOn is false in that case too and would be shown as
// off.
std::wstring SwitchState(const LogonBackgroundState& state) {
    return Text(state.switchUnreadable ? IDS_STATE_SWITCH_UNREADABLE
                : state.switchOn       ? IDS_STATE_SWITCH_ON
                                       : IDS_STATE_SWITCH_OFF);
}

} // namespace

std::wstring LogonStatusLine(const LogonBackgroundState& state) {
    if (!state.installed)
        return Text(IDS_STATE_LINE_NO_PICTURE, {SwitchState(state)});
    return Text(IDS_STATE_LINE_PICTURE, {SwitchState(state), PictureSizes(state)});
}

std::wstring DescribeLogonBackgroundState(const LogonBackgroundState& state) {
    // The longer description names the value and key that could not be read; the status line makes
    // do with SwitchState's short wording.
    std::wstring text = state.switchUnreadable
                            ? Text(IDS_STATE_SWITCH_NO_ACCESS, {LogonBackgroundValue, LogonBackgroundKey})
                            : SwitchState(state);
    text += L"\n";
    text += state.installed ? Text(IDS_STATE_PICTURE, {AsTheUserKnowsIt(LogonBackgroundFile()), PictureSizes(state)})
                            : Text(IDS_STATE_NO_PICTURE);
    text += L"\n";
    for (const IgnoredReason& reason : ReasonsItMayBeIgnored(state))
        text += reason.text + L"\n";
    return text;
}
