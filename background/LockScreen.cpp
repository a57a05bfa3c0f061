#include "background/LockScreen.h"

#include "common/OwnFolders.h"
#include "common/PictureSize.h"
#include "common/Registry.h"

#include <shlobj.h>

#include <tuple>

namespace {

constexpr wchar_t kRecordPicture[] = L"Picture";
constexpr wchar_t kRecordMadeKey[] = L"Made the key";
constexpr wchar_t kRecordSharp[] = L"Wrote sharp sign-in";

// Home editions, whose lock screen is reported not to honour the machine-wide picture.
bool HomeEdition() {
    DWORD product = 0;
    if (!::GetProductInfo(10, 0, 0, 0, &product))
        return false;
    constexpr DWORD kCoreN = 0x62, kCoreCountrySpecific = 0x63, kCoreSingleLanguage = 0x64, kCore = 0x65;
    return product == kCore || product == kCoreN || product == kCoreCountrySpecific || product == kCoreSingleLanguage;
}

} // namespace

bool SamePicture(const std::wstring& a, const std::wstring& b) {
    return !a.empty() && ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::wstring LockScreenPicturesFolder() { return DataFolder(); }

LockScreenRecord ReadLockScreenRecord() {
    LockScreenRecord record;
    RegistryKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, LockScreenRecordKey, KEY_READ) != ERROR_SUCCESS)
        return record;
    key.QueryString(kRecordPicture, record.picture);
    DWORD flag = 0;
    record.madeKey = key.QueryDword(kRecordMadeKey, flag) == ERROR_SUCCESS && flag != 0;
    flag = 0;
    record.wroteSharp = key.QueryDword(kRecordSharp, flag) == ERROR_SUCCESS && flag != 0;
    return record;
}

bool WriteLockScreenRecord(Journal& journal, const LockScreenRecord& record) {
    const RegistryPath key{HKEY_LOCAL_MACHINE, LockScreenRecordKey};
    return journal.CreateKey(key) == ERROR_SUCCESS &&
           journal.SetString(key, kRecordPicture, record.picture) == ERROR_SUCCESS &&
           journal.SetDword(key, kRecordMadeKey, record.madeKey) == ERROR_SUCCESS &&
           journal.SetDword(key, kRecordSharp, record.wroteSharp) == ERROR_SUCCESS;
}

bool ForgetLockScreenRecord() {
    const LSTATUS status = RegistryKey::Delete(HKEY_LOCAL_MACHINE, LockScreenRecordKey);
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

LockScreenState ReadLockScreenState() {
    LockScreenState state;
    RegistryKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, LockScreenKey, KEY_READ | LockScreenView) == ERROR_SUCCESS) {
        key.QueryString(LockScreenPathValue, state.picture);
        DWORD status = 0;
        if (key.QueryDword(LockScreenStatusValue, status) == ERROR_SUCCESS)
            state.status = status;
    }
    const LockScreenRecord record = ReadLockScreenRecord();
    state.ours = SamePicture(state.picture, record.picture);
    if (!state.picture.empty()) {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        state.pictureThere = ::GetFileAttributesExW(state.picture.c_str(), GetFileExInfoStandard, &data) &&
                             !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        if (state.pictureThere) {
            state.bytes = static_cast<int64_t>(static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
            state.written = static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 |
                            data.ftLastWriteTime.dwLowDateTime;
            std::tie(state.width, state.height) = PictureSize(state.picture);
        }
    }
    state.policyPicture = RegReadString(HKEY_LOCAL_MACHINE, PersonalizationPolicyKey, PolicyPictureValue).value_or(L"");
    state.noLockScreen = RegReadDword(HKEY_LOCAL_MACHINE, PersonalizationPolicyKey, NoLockScreenValue).value_or(0) != 0;
    state.plainSignIn = RegReadDword(HKEY_LOCAL_MACHINE, SignInPolicyKey, PlainSignInValue).value_or(0) != 0;
    state.sharpSignIn = RegReadDword(HKEY_LOCAL_MACHINE, SignInPolicyKey, SharpSignInValue).value_or(0) != 0;
    state.sharpIsOurs = state.sharpSignIn && record.wroteSharp;
    state.homeEdition = HomeEdition();
    return state;
}

std::vector<LockScreenIgnored> ReasonsTheLockScreenMayDiffer(const LockScreenState& state) {
    std::vector<LockScreenIgnored> reasons;
    if (!state.policyPicture.empty())
        reasons.push_back({LockScreenReason::PolicyPicture,
                           L"An organisation's policy (LockScreenImage) sets the lock screen picture to " +
                               state.policyPicture + L", whatever this program sets."});
    if (state.noLockScreen)
        reasons.push_back({LockScreenReason::NoLockScreen,
                           L"An organisation's policy (NoLockScreen) turns the lock screen off: only the sign-in "
                           L"screen shows the picture."});
    if (state.plainSignIn)
        reasons.push_back({LockScreenReason::PlainSignIn,
                           L"An organisation's policy (DisableLogonBackgroundImage) gives the sign-in screen a plain "
                           L"colour instead of the picture."});
    if (!state.picture.empty() && !state.pictureThere)
        reasons.push_back({LockScreenReason::PictureMissing,
                           L"The picture " + state.picture + L" is missing, so the lock screen shows Windows' own: "
                                                             L"apply a picture again."});
    if (!state.picture.empty() && state.status != DWORD{1})
        reasons.push_back({LockScreenReason::StatusNotSet,
                           L"The lock screen picture is named but not marked as set (LockScreenImageStatus is not "
                           L"1): apply a picture again."});
    if (state.homeEdition && !state.picture.empty())
        reasons.push_back({LockScreenReason::HomeEdition,
                           L"This is a Home edition of Windows, which may not honour a lock screen picture set for "
                           L"every user."});
    return reasons;
}

std::wstring LockScreenStatusLine(const LockScreenState& state, bool fullPath) {
    if (state.picture.empty())
        return L"Lock screen picture: none set for every user; each user's own choice shows.";
    std::wstring line = L"Lock screen picture: " +
                        (fullPath ? state.picture : state.picture.substr(state.picture.find_last_of(L'\\') + 1));
    if (state.pictureThere && state.width > 0)
        line += L" (" + std::to_wstring(state.width) + L" x " + std::to_wstring(state.height) + L" pixels)";
    return line + (state.ours ? L", set by Brisvane." : L", set by someone else.");
}

std::wstring DescribeLockScreenState(const LockScreenState& state) {
    std::wstring text = LockScreenStatusLine(state, true) + L"\n";
    for (const LockScreenIgnored& reason : ReasonsTheLockScreenMayDiffer(state))
        text += reason.text + L"\n";
    return text;
}
