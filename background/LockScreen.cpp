/*
 * Reads the lock screen's registry values, policies and picture file into one snapshot, and turns
 * that snapshot into text for the user. Brisvane's own record, kept under a separate key, is
 * compared with the live values to tell its picture and sign-in setting from someone else's. The
 * functions that give reasons and status lines work from the snapshot alone, so it must be read
 * again after a change. Only the record is written here: through the caller's journal when saved,
 * directly when forgotten.
 */
#include "background/LockScreen.h"

#include "common/Language.h"
#include "common/OwnFolders.h"
#include "common/PictureSize.h"
#include "common/Registry.h"
#include "resources/Texts.h"

#include <shlobj.h>

#include <tuple>

namespace {

// Reading and writing share these value names; renaming one would orphan the records already on
// machines.
constexpr wchar_t kRecordPicture[] = L"Picture";
constexpr wchar_t kRecordMadeKey[] = L"Made the key";
constexpr wchar_t kRecordSharp[] = L"Wrote sharp sign-in";

// Home editions, whose lock screen is reported not to honour the machine-wide picture.
bool HomeEdition() {
    DWORD product = 0;
    // When the edition cannot be told, it counts as not Home, so no warning is given on a guess.
    if (!::GetProductInfo(10, 0, 0, 0, &product))
        return false;
    constexpr DWORD kCoreN = 0x62, kCoreCountrySpecific = 0x63, kCoreSingleLanguage = 0x64, kCore = 0x65;
    return product == kCore || product == kCoreN || product == kCoreCountrySpecific || product == kCoreSingleLanguage;
}

} // namespace

bool SamePicture(const std::wstring& a, const std::wstring& b) {
    // Compares the text only, ignoring case: a short name or another spelling of the same file
    // does not match.
    return !a.empty() && ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::wstring LockScreenPicturesFolder() { return DataFolder(); }

LockScreenRecord ReadLockScreenRecord() {
    LockScreenRecord record;
    RegistryKey key;
    // Without a record the defaults stand: no picture and nothing claimed as Brisvane's.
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
    // The key must exist before its values; the chain stops at the first refusal and leaves the
    // journal to the caller.
    return journal.CreateKey(key) == ERROR_SUCCESS &&
           journal.SetString(key, kRecordPicture, record.picture) == ERROR_SUCCESS &&
           journal.SetDword(key, kRecordMadeKey, record.madeKey) == ERROR_SUCCESS &&
           journal.SetDword(key, kRecordSharp, record.wroteSharp) == ERROR_SUCCESS;
}

bool ForgetLockScreenRecord() {
    const LSTATUS status = RegistryKey::Delete(HKEY_LOCAL_MACHINE, LockScreenRecordKey);
    // A record already gone counts as forgotten, so a repeated restore succeeds.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

LockScreenState ReadLockScreenState() {
    LockScreenState state;
    RegistryKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, LockScreenKey, KEY_READ | LockScreenView) == ERROR_SUCCESS) {
        key.QueryString(LockScreenPathValue, state.picture);
        DWORD status = 0;
        // An absent status stays empty, which differs from a stored 0.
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
            // Widened before the shift, since shifting a 32-bit value by 32 is undefined: high 1
            // and low 0 give 4294967296 bytes.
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
    // The record alone is not enough: the policy value may have been removed since Brisvane wrote
    // it.
    state.sharpIsOurs = state.sharpSignIn && record.wroteSharp;
    state.homeEdition = HomeEdition();
    return state;
}

std::vector<LockScreenIgnored> ReasonsTheLockScreenMayDiffer(const LockScreenState& state) {
    std::vector<LockScreenIgnored> reasons;
    if (!state.policyPicture.empty())
        reasons.push_back(
            {LockScreenReason::PolicyPicture, Text(IDS_LOCK_REASON_POLICY_PICTURE, {state.policyPicture})});
    if (state.noLockScreen)
        reasons.push_back({LockScreenReason::NoLockScreen, Text(IDS_LOCK_REASON_NO_LOCK_SCREEN)});
    if (state.plainSignIn)
        reasons.push_back({LockScreenReason::PlainSignIn, Text(IDS_LOCK_REASON_PLAIN_SIGN_IN)});
    if (!state.picture.empty() && !state.pictureThere)
        reasons.push_back({LockScreenReason::PictureMissing, Text(IDS_LOCK_REASON_PICTURE_MISSING, {state.picture})});
    // An empty optional also differs from 1, so a missing status is reported like a wrong one.
    if (!state.picture.empty() && state.status != DWORD{1})
        reasons.push_back({LockScreenReason::StatusNotSet, Text(IDS_LOCK_REASON_STATUS_NOT_SET)});
    if (state.homeEdition && !state.picture.empty())
        reasons.push_back({LockScreenReason::HomeEdition, Text(IDS_LOCK_REASON_HOME_EDITION)});
    return reasons;
}

std::wstring LockScreenStatusLine(const LockScreenState& state, bool fullPath) {
    if (state.picture.empty())
        return Text(IDS_LOCK_LINE_NONE);
    // For C:\Pics\a.jpg the last backslash is at 7, so the name starts at 8; with no backslash,
    // npos + 1 wraps to 0 and the whole text is kept.
    const std::wstring name = fullPath ? state.picture : state.picture.substr(state.picture.find_last_of(L'\\') + 1);
    if (state.pictureThere && state.width > 0)
        return Text(state.ours ? IDS_LOCK_LINE_OURS_PIXELS : IDS_LOCK_LINE_OTHERS_PIXELS,
                    {name, std::to_wstring(state.width), std::to_wstring(state.height)});
    return Text(state.ours ? IDS_LOCK_LINE_OURS : IDS_LOCK_LINE_OTHERS, {name});
}

std::wstring DescribeLockScreenState(const LockScreenState& state) {
    std::wstring text = LockScreenStatusLine(state, true) + L"\n";
    for (const LockScreenIgnored& reason : ReasonsTheLockScreenMayDiffer(state))
        text += reason.text + L"\n";
    return text;
}
