// Rights for the programs that read outside input: this program runs as administrator, they do not.
#pragma once

#include "common/Handles.h"

#include <string>

// A primary token for such a program: this process's own, with the Administrators group for denying
// access only, no privilege but change-notify, and at medium integrity, or at low. Objects it makes are
// the user's. Empty when it cannot be made.
UniqueKernelHandle RestrictedToken(bool lowIntegrity);

// Whether a program with the token can open the file for reading.
bool CanRead(HANDLE token, const std::wstring& path);

// Labels the folder so that programs of low integrity may write in it and in what it holds; false when
// the label cannot be set.
bool LetLowIntegrityWrite(const std::wstring& folder);
