#include "update/uUpdateCheck.h"

#include "common/Handles.h"
#include "common/LateBound.h"
#include "common/uMessages.h"

#include <memory>
#include <string_view>

const std::wstring UpdateCheckUrl = L"http://www.quillmoth.com/check-updates/brisvane";
const std::wstring DownloadPageUrl = L"http://www.quillmoth.com/brisvane/";

namespace {

// The endpoint answers with a short text; this only keeps a runaway reply from filling the memory.
constexpr size_t kMaxReply = 64 * 1024;

std::wstring AskEndpoint(const std::wstring& url, const std::wstring& runningVersion) {
    if (!late::InternetOpenW || !late::InternetOpenUrlW || !late::HttpQueryInfoW || !late::InternetReadFile ||
        !late::InternetCloseHandle)
        return L"error1";
    UniqueInternet session(
        late::InternetOpenW(L"Quillmoth Update Check", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session)
        return L"error1";
    // Always from the server, never into the cache, and a redirect counts as an answer of its own.
    UniqueInternet request(late::InternetOpenUrlW(session.Get(), url.c_str(), nullptr, 0,
                                              INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                                  INTERNET_FLAG_NO_AUTO_REDIRECT,
                                              0));
    if (!request)
        return L"error1";

    wchar_t status[5] = {}; // 10 bytes: three digits and the terminator fit
    DWORD size = sizeof(status);
    if (!late::HttpQueryInfoW(request.Get(), HTTP_QUERY_STATUS_CODE, status, &size, nullptr) ||
        std::wstring_view(status, size / sizeof(wchar_t)) != L"200")
        return L"error2";

    // A failed read ends the reply; what arrived until then is examined.
    std::string reply;
    char buffer[1024];
    DWORD got = 0;
    while (reply.size() < kMaxReply && late::InternetReadFile(request.Get(), buffer, sizeof(buffer), &got) && got > 0)
        reply.append(buffer, got);

    const std::wstring text = AnsiToWide(reply);
    const size_t marker = text.find(L"Version=");
    if (marker == std::wstring::npos)
        return {};
    const std::wstring token = text.substr(marker + 8, 7);
    return token == runningVersion ? std::wstring() : token;
}

} // namespace

DWORD WINAPI UpdateCheckThreadProc(LPVOID parameter) {
    const std::unique_ptr<std::shared_ptr<UpdateCheck>> owned(static_cast<std::shared_ptr<UpdateCheck>*>(parameter));
    UpdateCheck& check = **owned;
    try {
        check.Publish(AskEndpoint(check.Url(), check.RunningVersion()));
    } catch (...) {
        // Out of memory: the check has no result, which reads as empty.
    }
    return 0;
}

std::wstring CheckForUpdates(const std::wstring& url, const std::wstring& runningVersion, DWORD waitLimit) {
    std::shared_ptr<UpdateCheck> check;
    try {
        check = std::make_shared<UpdateCheck>(url, runningVersion);
        auto parameter = std::make_unique<std::shared_ptr<UpdateCheck>>(check);
        UniqueKernelHandle worker(::CreateThread(nullptr, 0, UpdateCheckThreadProc, parameter.get(), 0, nullptr));
        if (!worker)
            return {};
        parameter.release(); // the worker owns it now
        // A worker still running at the limit is left to finish on its own, into its own slot.
        WaitProcessingMessages(worker.Get(), waitLimit);
    } catch (...) {
    }
    return check ? check->UpdateCheckResult() : std::wstring();
}
