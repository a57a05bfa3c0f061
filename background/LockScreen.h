// The Windows 10 and 11 lock screen: its picture for every user, which the sign-in screen shows too, what
// Brisvane wrote for it, and what may make the screens show something else. Reading writes nothing.
#pragma once

#include "common/Journal.h"
#include "common/Registry.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The machine's lock screen picture, as the Personalization configuration service provider keeps it.
inline constexpr wchar_t LockScreenKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PersonalizationCSP";
inline constexpr wchar_t LockScreenPathValue[] = L"LockScreenImagePath";
inline constexpr wchar_t LockScreenUrlValue[] = L"LockScreenImageUrl";
inline constexpr wchar_t LockScreenStatusValue[] = L"LockScreenImageStatus";
// Not shared under WOW64: the system reads the 64-bit view (on 32-bit Windows the flag is ignored).
inline constexpr REGSAM LockScreenView = KEY_WOW64_64KEY;

// An organisation's policies over the lock screen and the sign-in screen (shared under WOW64).
inline constexpr wchar_t PersonalizationPolicyKey[] = L"SOFTWARE\\Policies\\Microsoft\\Windows\\Personalization";
inline constexpr wchar_t PolicyPictureValue[] = L"LockScreenImage";
inline constexpr wchar_t NoLockScreenValue[] = L"NoLockScreen";
inline constexpr wchar_t SignInPolicyKey[] = L"SOFTWARE\\Policies\\Microsoft\\Windows\\System";
inline constexpr wchar_t PlainSignInValue[] = L"DisableLogonBackgroundImage";
inline constexpr wchar_t SharpSignInValue[] = L"DisableAcrylicBackgroundOnLogon";

// Whether two paths name the same picture, letter case aside; an empty path names none.
bool SamePicture(const std::wstring& a, const std::wstring& b);

// Where Brisvane keeps its lock screen pictures: %ProgramData%\Quillmoth\Brisvane\, with a trailing "\".
std::wstring LockScreenPicturesFolder();

// What Brisvane wrote for the lock screen, kept under its own key: the picture it set, whether it made the
// PersonalizationCSP key, and whether it wrote the sharp sign-in value. Only that is ever undone.
inline constexpr wchar_t LockScreenRecordKey[] = BRISVANE_PRODUCT_KEY L"\\Lock screen";
struct LockScreenRecord {
    std::wstring picture;
    bool madeKey = false;
    bool wroteSharp = false;
};
LockScreenRecord ReadLockScreenRecord();
// Through the journal; false when the record could not be written.
bool WriteLockScreenRecord(Journal& journal, const LockScreenRecord& record);
bool ForgetLockScreenRecord();

struct LockScreenState {
    std::wstring picture; // LockScreenImagePath; empty when none is set
    std::optional<DWORD> status; // LockScreenImageStatus
    bool ours = false; // the picture is the one Brisvane set
    bool pictureThere = false;
    int width = 0, height = 0; // of the picture, 0 when its header tells none
    int64_t bytes = -1;
    uint64_t written = 0; // when the picture was last written, as a FILETIME
    std::wstring policyPicture; // an organisation's LockScreenImage policy; empty when none
    bool noLockScreen = false; // NoLockScreen policy
    bool plainSignIn = false; // DisableLogonBackgroundImage policy: the sign-in screen shows a plain colour
    bool sharpSignIn = false; // DisableAcrylicBackgroundOnLogon policy: no blur on the sign-in screen
    bool sharpIsOurs = false; // ... and Brisvane wrote it
    bool homeEdition = false; // whose lock screen may not take a machine-wide picture
};
LockScreenState ReadLockScreenState();

enum class LockScreenReason { PolicyPicture, NoLockScreen, PlainSignIn, PictureMissing, StatusNotSet, HomeEdition };
struct LockScreenIgnored {
    LockScreenReason kind;
    std::wstring text;
};
// Why the lock screen or the sign-in screen may not show the picture set, each in one plain sentence.
std::vector<LockScreenIgnored> ReasonsTheLockScreenMayDiffer(const LockScreenState& state);
// The picture set, in one line: by its file's name, or with fullPath by its whole path.
std::wstring LockScreenStatusLine(const LockScreenState& state, bool fullPath = false);
// The picture set and the reasons, each line ended by "\n".
std::wstring DescribeLockScreenState(const LockScreenState& state);
