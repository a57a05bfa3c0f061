// Asking the maker's update endpoint which version is current, on a worker thread, with a time limit.
#pragma once

#include "common/Worker.h"
#include "common/uFunctions.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>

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

// One check: what to ask, and the slot its worker publishes the result into once, at its end.
// The asking thread and the worker share it (std::shared_ptr), so a worker that outlives the
// asker's patience still writes into a slot that exists, and never into that of a later check.
class UpdateCheck {
public:
    UpdateCheck(std::wstring url, std::wstring runningVersion)
        : url_(std::move(url)), runningVersion_(std::move(runningVersion)) {}
    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    const std::wstring& Url() const { return url_; }
    const std::wstring& RunningVersion() const { return runningVersion_; }

    // Called once, by the worker.
    void Publish(UpdateCheckResult result) {
        result_ = std::move(result);
        published_.store(true, std::memory_order_release);
    }
    bool Published() const { return published_.load(std::memory_order_acquire); }
    // No answer yet is Unreachable, never "up to date".
    UpdateCheckResult Result() const { return Published() ? result_ : UpdateCheckResult{}; }

private:
    const std::wstring url_;
    const std::wstring runningVersion_;
    UpdateCheckResult result_;
    std::atomic<bool> published_{false};
};

// Starts one HTTP GET of the address on the worker; once it has its result, `message` is posted to
// `window` with `wParam`. Null when no thread could be made. The worker should have no earlier work:
// a check left behind by its asker ends only at its network time-out.
std::shared_ptr<UpdateCheck> StartUpdateCheck(Worker& worker, const std::wstring& url,
                                              const std::wstring& runningVersion, HWND window = nullptr,
                                              UINT message = 0, WPARAM wParam = 0);

// One check, waited for without dispatching messages, at most waitLimit milliseconds from its start:
// what it had published by then (see UpdateCheck::Result).
UpdateCheckResult CheckForUpdates(const std::wstring& url = UpdateCheckUrl,
                             const std::wstring& runningVersion = GetFileVersionStr(GetProgramPath()),
                             DWORD waitLimit = 8000);
