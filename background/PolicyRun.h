// What `Brisvane.com /policy` does, at start-up, after each sign-in and at each unlock (the installer's
// task) and when an administrator runs it after gpupdate: the organisation's picture made for this screen
// when anything it depends on changed, the next picture of the organisation's folder, or what a policy
// that has gone had set taken back.
#pragma once

#include "background/InstallSteps.h"
#include "common/Registry.h"
#include "common/UserMessage.h"

#include <string>

// What the policies last set, under HKEY_LOCAL_MACHINE: what was applied and for what, the task's program,
// and (in Rotation below it) the organisation's rotation's record.
inline constexpr wchar_t AppliedPolicyKey[] = BRISVANE_PRODUCT_KEY L"\\Policy";
inline constexpr wchar_t PolicyRotationKey[] = BRISVANE_PRODUCT_KEY L"\\Policy\\Rotation";

struct PolicyRun {
    UserMessage message;
    bool logged = false; // worth a line in the event log: something was done, or could not be
};

// Applies the policies now, choosing as the user's choice says where no policy does. Makes the task that
// runs this at each start-up, sign-in and unlock, when it was not made for the installed program yet.
PolicyRun ApplyPolicies(const PictureChoice& userChoice, const std::wstring& programFolder,
                        const InstallWatch& watch);
