#include "app/StatusJson.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace {

const std::wstring kNull = L"null";

std::wstring Object(std::initializer_list<std::pair<const wchar_t*, std::wstring>> members) {
    std::wstring text = L"{";
    for (const auto& [key, value] : members)
        text += (text.size() > 1 ? L"," : L"") + JsonString(key) + L":" + value;
    return text + L"}";
}

std::wstring Bool(bool value) { return value ? L"true" : L"false"; }

// A size the picture's header did not tell (0) or that is unknown (-1) is null.
std::wstring Size(int width, int height, int64_t bytes) {
    const auto known = [](int64_t n, int64_t unknown) { return n > unknown ? std::to_wstring(n) : kNull; };
    return Object({{L"width", known(width, 0)}, {L"height", known(height, 0)}, {L"bytes", known(bytes, -1)}});
}

// What rotates now: the Group Policy's folder while it sets one, for the user's rotation waits for it.
std::wstring Rotation(const Policies& policies, const RotationRecord& rotation) {
    const bool byPolicy = policies.SetsRotation();
    const std::wstring& folder = byPolicy ? policies.rotationFolder : rotation.folder;
    if (folder.empty())
        return kNull;
    const RotationOrder order = byPolicy ? policies.rotationOrder : rotation.order;
    return Object({{L"folder", JsonString(folder)},
                   {L"order", JsonString(order == RotationOrder::Shuffled ? L"shuffled" : L"name")}});
}

template <typename Reasons>
std::wstring ReasonArray(const Reasons& reasons) {
    std::wstring text = L"[";
    for (const auto& reason : reasons)
        text += (text.size() > 1 ? L"," : L"") + JsonString(ReasonCode(reason.kind));
    return text + L"]";
}

} // namespace

std::wstring JsonString(std::wstring_view text) {
    std::wstring quoted = L"\"";
    for (const wchar_t c : text) {
        switch (c) {
        case L'"': quoted += L"\\\""; break;
        case L'\\': quoted += L"\\\\"; break;
        case L'\n': quoted += L"\\n"; break;
        case L'\r': quoted += L"\\r"; break;
        case L'\t': quoted += L"\\t"; break;
        default:
            if (c >= 0x20 && c < 0x7F) {
                quoted += c;
            } else {
                quoted += L"\\u";
                for (const int shift : {12, 8, 4, 0})
                    quoted += L"0123456789ABCDEF"[(c >> shift) & 0xF];
            }
        }
    }
    return quoted + L"\"";
}

const wchar_t* ReasonCode(ReasonKind kind) {
    switch (kind) {
    case ReasonKind::Windows8OrLater: return L"windows8";
    case ReasonKind::Policy: return L"policy";
    case ReasonKind::SwitchedOff: return L"switched-off";
    case ReasonKind::ResolutionPictures: return L"resolution-pictures";
    case ReasonKind::TooBig: return L"too-big";
    case ReasonKind::NotAPicture: return L"not-a-picture";
    }
    return L"other";
}

const wchar_t* ReasonCode(LockScreenReason kind) {
    switch (kind) {
    case LockScreenReason::PolicyPicture: return L"policy-picture";
    case LockScreenReason::NoLockScreen: return L"no-lock-screen";
    case LockScreenReason::PlainSignIn: return L"plain-sign-in";
    case LockScreenReason::PictureMissing: return L"picture-missing";
    case LockScreenReason::StatusNotSet: return L"status-not-set";
    case LockScreenReason::HomeEdition: return L"home-edition";
    }
    return L"other";
}

std::wstring LogonBackgroundStatusJson(LogonTarget target, const LogonBackgroundState& state,
                                       const Policies& policies, const RotationRecord& rotation) {
    return Object({
        {L"target", JsonString(target == LogonTarget::NotServed ? L"windows8-not-served" : L"windows7-logon-background")},
        {L"picture", state.installed ? JsonString(AsTheUserKnowsIt(LogonBackgroundFile())) : kNull},
        {L"size", state.installed ? Size(state.width, state.height, state.bytes) : kNull},
        {L"setBy", policies.SetsPicture() ? JsonString(L"policy") : state.installed ? JsonString(L"brisvane") : kNull},
        {L"switch", state.switchUnreadable ? kNull : Bool(state.switchOn)},
        {L"reasons", ReasonArray(ReasonsItMayBeIgnored(state))},
        {L"rotation", Rotation(policies, rotation)},
    });
}

std::wstring LockScreenStatusJson(const LockScreenState& state, const Policies& policies,
                                  const RotationRecord& rotation) {
    const std::wstring setBy = policies.SetsPicture() ? JsonString(L"policy")
                               : state.picture.empty() ? kNull
                               : JsonString(state.ours ? L"brisvane" : L"someone-else");
    return Object({
        {L"target", JsonString(L"windows10-lock-screen")},
        {L"picture", state.picture.empty() ? kNull : JsonString(state.picture)},
        {L"size", state.pictureThere ? Size(state.width, state.height, state.bytes) : kNull},
        {L"setBy", setBy},
        {L"switch", Bool(state.status == DWORD{1})},
        {L"reasons", ReasonArray(ReasonsTheLockScreenMayDiffer(state))},
        {L"rotation", Rotation(policies, rotation)},
    });
}
