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
    void Publish(std::wstring result) {
        result_ = std::move(result);
        published_.store(true, std::memory_order_release);
    }
    bool Published() const { return published_.load(std::memory_order_acquire); }
    // Empty (no newer version), "error1" (the address cannot be opened), "error2" (a status other than
    // 200) or the 7-character version token the endpoint named. No answer yet is "error1", never "no
    // newer version".
    std::wstring Result() const { return Published() ? result_ : L"error1"; }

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

// Starts one HTTP GET of the address on the worker; once it has its result, `message` is posted to
// `window` with `wParam`. Null when no thread could be made. The worker should have no earlier work:
// a check left behind by its asker ends only at its network time-out.
std::shared_ptr<UpdateCheck> StartUpdateCheck(Worker& worker, const std::wstring& url,
                                              const std::wstring& runningVersion, HWND window = nullptr,
                                              UINT message = 0, WPARAM wParam = 0);

// One check, waited for without dispatching messages, at most waitLimit milliseconds from its start:
// what it had published by then (see UpdateCheck::Result).
std::wstring CheckForUpdates(const std::wstring& url = UpdateCheckUrl,
                             const std::wstring& runningVersion = GetFileVersionStr(GetProgramPath()),
                             DWORD waitLimit = 8000);
