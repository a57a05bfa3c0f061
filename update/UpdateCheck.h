// Asking the maker's update endpoint which version is current, on a thread of its own, with a time limit.
#pragma once

#include "common/FileVersion.h"
#include "common/Files.h"
#include "common/Job.h"

#include <windows.h>

#include <string>

extern const std::wstring UpdateCheckUrl;
extern const std::wstring DownloadPageUrl;

// What a check found: the site names another version than the running one (NewVersion, with its
// 7-character token), the same or none it can tell (UpToDate), or the check failed: the address could not
// be asked, or gave no answer in time (Unreachable), or answered with a status other than 200 (BadAnswer).
enum class UpdateCheckOutcome { UpToDate, NewVersion, Unreachable, BadAnswer };
struct UpdateCheckResult {
    UpdateCheckOutcome outcome = UpdateCheckOutcome::Unreachable;
    std::wstring version;
    bool operator==(const UpdateCheckResult&) const = default;
};

// Starts one HTTP GET of the address on the job, in place of any check it ran before; its result is
// posted to `window` as the job posts it. False when no thread could be made.
bool StartUpdateCheck(Job<UpdateCheckResult>& job, const std::wstring& url, const std::wstring& runningVersion,
                      HWND window = nullptr, UINT message = 0, WPARAM wParam = 0);

// One check, waited for without dispatching messages, at most waitLimit milliseconds from its start:
// its result, or Unreachable when it had none by then (no answer is never "up to date").
UpdateCheckResult CheckForUpdates(const std::wstring& url = UpdateCheckUrl,
                             const std::wstring& runningVersion = GetFileVersionStr(GetProgramPath()),
                             DWORD waitLimit = 8000);
