// Asking the maker's update endpoint which version is current, on a worker thread, with a time limit.
#pragma once

#include "common/uFunctions.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <utility>

extern const std::wstring UpdateCheckUrl;
extern const std::wstring DownloadPageUrl;

// One check: what to ask, and the slot its worker publishes the result into once, at its end.
// The waiting thread and the worker share it (std::shared_ptr), so a worker that outlives its
// wait still writes into a slot that exists, and never into that of a later check.
class UpdateCheck {
public:
    UpdateCheck(std::wstring url, std::wstring runningVersion)
        : url_(std::move(url)), runningVersion_(std::move(runningVersion)) {}
    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    const std::wstring& Url() const { return url_; }
    const std::wstring& RunningVersion() const { return runningVersion_; }

    // Called once, by the worker.
    void Publish(std::wstring result) {
        result_ = std::move(result);
        published_.store(true, std::memory_order_release);
    }
    bool Published() const { return published_.load(std::memory_order_acquire); }
    // Empty until the worker has published; then "error1", "error2", a version token or empty.
    std::wstring UpdateCheckResult() const { return Published() ? result_ : std::wstring(); }

private:
    const std::wstring url_;
    const std::wstring runningVersion_;
    std::wstring result_;
    std::atomic<bool> published_{false};
};

// What a check's result means for the user.
enum class UpdateCheckOutcome { NewVersion, Failed, UpToDate };
// A version token names a new version, "error1" and "error2" a failure, and empty text none.
UpdateCheckOutcome ClassifyUpdateCheckResult(const std::wstring& result);

// The worker's body: one HTTP GET of the check's address. Its parameter is a std::shared_ptr<UpdateCheck>
// made with new, which the worker takes over and deletes.
DWORD WINAPI UpdateCheckThreadProc(LPVOID parameter);

// Runs one check on a new worker and waits for it while dispatching this thread's window messages,
// at most waitLimit milliseconds from the worker's start. Returns what the worker had published by then:
// empty (no newer version), "error1" (the address cannot be opened, or no answer came in time), "error2"
// (a status other than 200) or the 7-character version token the endpoint named.
std::wstring CheckForUpdates(const std::wstring& url = UpdateCheckUrl,
                             const std::wstring& runningVersion = GetFileVersionStr(GetProgramPath()),
                             DWORD waitLimit = 8000);
