/*
 * Reads the administrator's settings from the registry into a Policies value and applies them over
 * the user's choices. ReadPolicies opens the key once and passes it to small readers that treat a
 * missing, mistyped or out-of-range value as not set, so one bad value leaves the others working.
 * PolicyChoice, SetByOrganisationLine and RefusedByPolicy then turn the result into the choice to
 * use and the sentences to show.
 */
#include "background/Policy.h"

#include "common/Language.h"
#include "common/Registry.h"
#include "resources/Texts.h"

#include <windows.h>

namespace {

// A path as Group Policy stores it: REG_EXPAND_SZ where the template lets %variables% in.
std::wstring PathValue(const RegistryKey& key, const wchar_t* name) {
    std::wstring text;
    if (key.QueryString(name, text) != ERROR_SUCCESS)
        return L"";
    wchar_t expanded[MAX_PATH * 4];
    const DWORD n = ::ExpandEnvironmentStringsW(text.c_str(), expanded, MAX_PATH * 4);
    // The count includes the closing null. A larger count than the buffer holds means the result
    // did not fit, and the text then stays unexpanded.
    if (n > 0 && n <= MAX_PATH * 4)
        text = expanded;
    // Quotes are no part of a path: an administrator may have typed them around one with spaces.
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"')
        text = text.substr(1, text.size() - 2);
    return text;
}

std::optional<DWORD> NumberValue(const RegistryKey& key, const wchar_t* name, DWORD highest) {
    DWORD number = 0;
    if (key.QueryDword(name, number) != ERROR_SUCCESS || number > highest)
        return std::nullopt;
    return number;
}

std::optional<bool> FlagValue(const RegistryKey& key, const wchar_t* name) {
    // Only 0 and 1 are accepted: a 2 gives nullopt, not true, and so leaves the user's choice in
    // force.
    const std::optional<DWORD> number = NumberValue(key, name, 1);
    if (!number)
        return std::nullopt;
    return *number == 1;
}

} // namespace

Policies ReadPolicies() {
    Policies policies;
    RegistryKey key;
    // Group Policy writes the machine's native view; the 32-bit program reads it there too.
    if (key.Open(HKEY_LOCAL_MACHINE, policy::Key, KEY_READ | KEY_WOW64_64KEY) != ERROR_SUCCESS)
        return policies;
    policies.picture = PathValue(key, policy::Picture);
    // The cast relies on Placement's enumerators having the values 0 to 2 in the template's order.
    if (const std::optional<DWORD> placement = NumberValue(key, policy::Placement, 2))
        policies.placement = static_cast<Placement>(*placement);
    policies.allShapes = FlagValue(key, policy::AllShapes);
    policies.sharpSignIn = FlagValue(key, policy::SharpSignIn);
    policies.rotationFolder = PathValue(key, policy::RotationFolder);
    // "D:\Pictures\" loses its closing backslash, but "D:\" keeps it: "D:" alone would mean the
    // current folder on that drive.
    if (policies.rotationFolder.size() > 3 && policies.rotationFolder.back() == L'\\')
        policies.rotationFolder.pop_back();
    if (NumberValue(key, policy::RotationOrder, 1).value_or(0) == 1)
        policies.rotationOrder = RotationOrder::Shuffled;
    policies.checkForUpdates = FlagValue(key, policy::CheckForUpdates);
    return policies;
}

PictureChoice PolicyChoice(const Policies& policies, PictureChoice choice) {
    // A placement policy counts only together with a picture policy; without one, the user's
    // placement stays.
    if (!policies.picture.empty())
        choice.placement = policies.placement;
    choice.allShapes = policies.allShapes.value_or(choice.allShapes);
    choice.sharpSignIn = policies.sharpSignIn.value_or(choice.sharpSignIn);
    return choice;
}

std::wstring SetByOrganisationLine(const Policies& policies) {
    // The picture is tested first because it wins over a rotation folder, as in SetsRotation.
    if (!policies.picture.empty())
        return Text(IDS_POLICY_SET_BY_ORGANISATION, {policies.picture});
    if (!policies.rotationFolder.empty())
        return Text(IDS_POLICY_SET_BY_ORGANISATION_FOLDER, {policies.rotationFolder});
    return L"";
}

SetByPolicyText::operator std::wstring() const { return Text(IDS_POLICY_SET_BY_POLICY); }

UserMessage RefusedByPolicy(const std::wstring& command) {
    return Warn(Text(IDS_POLICY_REFUSED, {command}), Outcome::SetByPolicy);
}
