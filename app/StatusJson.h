// /status /json: the state as one JSON object whose keys and codes are English in every language, for
// scripts that must not parse sentences.
#pragma once

#include "background/LockScreen.h"
#include "background/LogonState.h"
#include "background/Policy.h"
#include "background/Rotation.h"
#include "common/WindowsVersion.h"

#include <string>
#include <string_view>

// The text as a JSON string, its quotes included: pure ASCII, so that it passes any console code page,
// with every other character (and every control character) written as \uXXXX.
std::wstring JsonString(std::wstring_view text);

// The codes of the reasons, as the "reasons" array gives them.
const wchar_t* ReasonCode(ReasonKind kind);
const wchar_t* ReasonCode(LockScreenReason kind);

// The state in one line: {"target", "picture", "size", "setBy", "switch", "reasons", "rotation"}. The
// Windows 7 logon background also stands for Windows 8, whose target says it is not served.
std::wstring LogonBackgroundStatusJson(LogonTarget target, const LogonBackgroundState& state,
                                       const Policies& policies, const RotationRecord& rotation);
std::wstring LockScreenStatusJson(const LockScreenState& state, const Policies& policies,
                                  const RotationRecord& rotation);
