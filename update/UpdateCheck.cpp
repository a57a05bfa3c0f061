#include "update/UpdateCheck.h"

#include "common/LateBound.h"
#include "common/Text.h"

#include <string_view>

const std::wstring UpdateCheckUrl = L"https://www.quillmoth.com/check-updates/brisvane";
const std::wstring DownloadPageUrl = L"https://www.quillmoth.com/brisvane/";

namespace {

// The endpoint answers with a short text; this only keeps a runaway reply from filling the memory.
constexpr size_t kMaxReply = 64 * 1024;
// Each network wait of a worker ends after this, so a worker left behind by its check's wait ends
// soon after it instead of piling up with the next ones.
constexpr DWORD kNetworkTimeout = 8000;

void SetNetworkTimeouts(HINTERNET handle) {
    for (const DWORD option :
         {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT}) {
        DWORD timeout = kNetworkTimeout;
        late::InternetSetOptionW(handle, option, &timeout, sizeof(timeout));
    }
}

UpdateCheckResult AskEndpoint(const std::wstring& url, const std::wstring& runningVersion) {
    const UpdateCheckResult unreachable{UpdateCheckOutcome::Unreachable, {}};
    if (!late::InternetOpenW || !late::InternetCrackUrlW || !late::InternetConnectW || !late::HttpOpenRequestW ||
        !late::HttpSendRequestW || !late::HttpQueryInfoW || !late::InternetReadFile || !late::InternetCloseHandle ||
        !late::InternetSetOptionW)
        return unreachable;
    // Lengths without buffers: the parts are pointed to in the address itself.
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof(parts);
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
    if (!late::InternetCrackUrlW(url.c_str(), 0, 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS))
        return unreachable;
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    const std::wstring object = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                                std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);

    UniqueInternet session(
        late::InternetOpenW(L"Quillmoth Update Check", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session)
        return unreachable;
    // The time-outs are set on the connection too: not every client passes the session's on to it.
    SetNetworkTimeouts(session.Get());
    UniqueInternet connection(late::InternetConnectW(session.Get(), host.c_str(), parts.nPort, nullptr, nullptr,
                                                     INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection)
        return unreachable;
    SetNetworkTimeouts(connection.Get());
    // Always from the server, never into the cache, and a redirect counts as an answer of its own.
    UniqueInternet request(late::HttpOpenRequestW(
        connection.Get(), L"GET", object.c_str(), nullptr, nullptr, nullptr,
        INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTO_REDIRECT |
            (parts.nScheme == INTERNET_SCHEME_HTTPS ? INTERNET_FLAG_SECURE : 0),
        0));
    // A certificate that fails any of the client's checks fails the send: no flag relaxes them, and the
    // check ends there, never trying the address again over http.
    if (!request || !late::HttpSendRequestW(request.Get(), nullptr, 0, nullptr, 0))
        return unreachable;

    wchar_t status[5] = {}; // 10 bytes: three digits and the terminator fit
    DWORD size = sizeof(status);
    if (!late::HttpQueryInfoW(request.Get(), HTTP_QUERY_STATUS_CODE, status, &size, nullptr) ||
        std::wstring_view(status, size / sizeof(wchar_t)) != L"200")
        return {UpdateCheckOutcome::BadAnswer, {}};

    // A failed read ends the reply; what arrived until then is examined.
    std::string reply;
    char buffer[1024];
    DWORD got = 0;
    while (reply.size() < kMaxReply && late::InternetReadFile(request.Get(), buffer, sizeof(buffer), &got) && got > 0)
        reply.append(buffer, got);

    const std::wstring text = AnsiToWide(reply);
    const size_t marker = text.find(L"Version=");
    if (marker == std::wstring::npos)
        return {UpdateCheckOutcome::UpToDate, {}};
    // A version has points; a token without one names none.
    const std::wstring token = text.substr(marker + 8, 7);
    if (token == runningVersion || token.find(L'.') == std::wstring::npos)
        return {UpdateCheckOutcome::UpToDate, {}};
    return {UpdateCheckOutcome::NewVersion, token};
}

} // namespace

bool StartUpdateCheck(Job<UpdateCheckResult>& job, const std::wstring& url, const std::wstring& runningVersion,
                      HWND window, UINT message, WPARAM wParam) {
    // The asking takes no notice of the token: its network waits end at their time-out.
    return job.Start([url, runningVersion](const CancelToken&) { return AskEndpoint(url, runningVersion); }, window,
                     message, wParam);
}

UpdateCheckResult CheckForUpdates(const std::wstring& url, const std::wstring& runningVersion, DWORD waitLimit) {
    // A check still running at the limit is left to finish on its own, into its own result.
    Job<UpdateCheckResult> job(0);
    try {
        if (!StartUpdateCheck(job, url, runningVersion))
            return {};
        job.Wait(waitLimit);
        return job.TakeResult().value_or(UpdateCheckResult{});
    } catch (...) {
        return {}; // out of memory: unreachable
    }
}
