// The small changes the state band offers beside install and restore.
#pragma once

#include "common/UserMessage.h"

#include <string>
#include <vector>

// Sets OEMBackground, and nothing else: nothing to say, `noKey` when its key can be neither opened nor
// created, or RefusedWrite's text.
UserMessage SetLogonBackgroundSwitch(bool on, const UserMessage& noKey);

// Moves the named pictures from the backgrounds folder into SetAsideFolder(), never over a file there
// (a name taken gets a number). Returns the names that could not be moved.
std::vector<std::wstring> SetResolutionPicturesAside(const std::vector<std::wstring>& names);
