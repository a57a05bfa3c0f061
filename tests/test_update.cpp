// The update check against a loopback HTTP server of the test's own.
#include "tests/LoopbackServer.h"
#include "tests/TestSupport.h"

#include "common/LateBound.h"
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>
#include <wininet.h>

#include <cstring>
#include <ostream>

// As a failed expectation shows it.
void PrintTo(const UpdateCheckResult& result, std::ostream* out) {
    static const char* const names[] = {"up to date", "new version", "unreachable", "bad answer"};
    *out << names[static_cast<int>(result.outcome)];
    if (!result.version.empty())
        *out << " " << Narrow(result.version);
}

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const std::string kFiller(3000, 'x');

const UpdateCheckResult kUpToDate{UpdateCheckOutcome::UpToDate, L""};
const UpdateCheckResult kUnreachable{UpdateCheckOutcome::Unreachable, L""};
const UpdateCheckResult kBadAnswer{UpdateCheckOutcome::BadAnswer, L""};
UpdateCheckResult NewVersion(const wchar_t* version) { return {UpdateCheckOutcome::NewVersion, version}; }

// The endpoint's answers, and what a program of the running version makes of them.
TEST(UpdateCheck, ResultFollowsTheReply) {
    LoopbackServer server;
    // Where the redirects point: following them would report 1.0.0.1.
    server.Serve("/moved", Answer(200, "Version=1.0.0.1"));
    const std::string moved = "Location: " + Narrow(server.Url(L"/moved")) + "\r\n";
    const std::string fullReply = HttpReply(200, "Product=Brisvane\r\nVersion=1.0.0.1\r\n");
    const struct {
        const char* path;
        CannedReply reply;
        const wchar_t* running;
        UpdateCheckResult expected;
    } cases[] = {
        {"/same", Answer(200, "Version=1.0.0.0"), L"1.0.0.0", kUpToDate},
        {"/newer", Answer(200, "Product=Brisvane\r\nVersion=1.0.0.1\r\nPage=download\r\n"), L"1.0.0.0", NewVersion(L"1.0.0.1")},
        {"/older", Answer(200, "Version=0.9.9.9"), L"1.0.0.0", NewVersion(L"0.9.9.9")},
        {"/ten-characters", Answer(200, "Version=1.0.10.0"), L"1.0.0.0", NewVersion(L"1.0.10.")},
        {"/no-point", Answer(200, "Version=abcdefgh"), L"1.0.0.0", kUpToDate}, // no point: no version
        {"/lower-case", Answer(200, "version=1.0.0.1"), L"1.0.0.0", kUpToDate},
        {"/upper-case", Answer(200, "VERSION=1.0.0.1"), L"1.0.0.0", kUpToDate},
        {"/marker-at-end", Answer(200, "Current Version="), L"1.0.0.0", kUpToDate},
        {"/short-token", Answer(200, "Version=1.1"), L"1.0.0.0", NewVersion(L"1.1")},
        {"/first-counts", Answer(200, "Version=1.0.0.0 Version=1.0.0.1"), L"1.0.0.0", kUpToDate},
        {"/nul-ends-text", Answer(200, std::string("nothing\0Version=1.0.0.1", 23)), L"1.0.0.0", kUpToDate},
        {"/empty", Answer(200, ""), L"1.0.0.0", kUpToDate},
        {"/no-own-version", Answer(200, "Version=1.0.0.0"), L" ", NewVersion(L"1.0.0.0")},
        {"/long", Answer(200, kFiller + "\r\nVersion=1.0.0.1\r\n" + kFiller), L"1.0.0.0", NewVersion(L"1.0.0.1")},
        {"/pieces", InPieces(fullReply, {fullReply.size() - 20, fullReply.size() - 14, fullReply.size() - 9}, 150),
         L"1.0.0.0", NewVersion(L"1.0.0.1")},
        {"/301", Answer(301, "Version=1.0.0.1", moved), L"1.0.0.0", kBadAnswer},
        {"/302", Answer(302, "Version=1.0.0.1", moved), L"1.0.0.0", kBadAnswer},
        {"/404", Answer(404, "Version=1.0.0.1"), L"1.0.0.0", kBadAnswer},
        {"/500", Answer(500, "Version=1.0.0.1"), L"1.0.0.0", kBadAnswer},
        {"/201", Answer(201, "Version=1.0.0.1"), L"1.0.0.0", kBadAnswer},
    };
    for (const auto& c : cases)
        server.Serve(c.path, c.reply);
    for (const auto& c : cases) {
        const std::wstring path(c.path, c.path + strlen(c.path));
        EXPECT_EQ(CheckForUpdates(server.Url(path), c.running), c.expected) << c.path;
    }
}

TEST(UpdateCheck, AddressThatCannotBeOpenedIsUnreachable) {
    const std::wstring nobody = L"http://127.0.0.1:" + std::to_wstring(LoopbackServer::UnusedPort()) + L"/check";
    for (const std::wstring& url : {nobody, std::wstring(L"not an address")})
        EXPECT_EQ(CheckForUpdates(url, L"1.0.0.0"), kUnreachable) << Narrow(url);
}

// One plain GET that names the program, fetched from the server every time and never kept in the cache,
// even when the reply says it may be.
TEST(UpdateCheck, AsksTheServerEveryTimeAndCachesNothing) {
    LoopbackServer server;
    server.Serve("/check-updates/brisvane", Answer(200, "Version=1.0.0.1", "Cache-Control: public, max-age=3600\r\n"));
    const std::wstring url = server.Url(L"/check-updates/brisvane");
    EXPECT_EQ(CheckForUpdates(url, L"1.0.0.0"), NewVersion(L"1.0.0.1"));
    EXPECT_EQ(CheckForUpdates(url, L"1.0.0.0"), NewVersion(L"1.0.0.1"));
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const std::string& request : requests) {
        EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /check-updates/brisvane HTTP/1.1");
        EXPECT_TRUE(Contains(request, "\r\nUser-Agent: Quillmoth Update Check")) << request;
    }
    DWORD size = 0;
    EXPECT_FALSE(::GetUrlCacheEntryInfoW(url.c_str(), nullptr, &size));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Fetches the address the way a browser would, leaving the reply in the cache.
void FetchIntoCache(const std::wstring& url) {
    UniqueInternet session(::InternetOpenW(L"Test", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    UniqueInternet request(::InternetOpenUrlW(session.Get(), url.c_str(), nullptr, 0, 0, 0));
    char buffer[256];
    DWORD got = 0;
    while (::InternetReadFile(request.Get(), buffer, sizeof(buffer), &got) && got > 0) {
    }
}

TEST(UpdateCheck, IgnoresWhatTheCacheHolds) {
    LoopbackServer server;
    const std::wstring url = server.Url(L"/check-updates/cached");
    server.Serve("/check-updates/cached", Answer(200, "Version=0.0.0.9", "Cache-Control: public, max-age=3600\r\n"));
    FetchIntoCache(url);
    DWORD size = 0;
    ::GetUrlCacheEntryInfoW(url.c_str(), nullptr, &size);
    ASSERT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)) << "the reply was not cached";
    server.Serve("/check-updates/cached", Answer(200, "Version=1.0.0.1"));
    EXPECT_EQ(CheckForUpdates(url, L"1.0.0.0"), NewVersion(L"1.0.0.1"));
    EXPECT_EQ(server.Requests().size(), 2u);
}

// A check started for a window leaves the window's thread to its messages, and its answer comes to
// the window as the message it was given.
TEST(UpdateCheck, AnswerIsPostedToTheWindowWhoseThreadStaysFree) {
    LoopbackServer server;
    const std::string whole = HttpReply(200, "Version=1.0.0.1");
    server.Serve("/slow", InPieces(whole, {10}, 1500));
    TimerTicks ticks;
    const HWND window = ::CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    constexpr UINT kAnswered = WM_APP + 5;
    Job<UpdateCheckResult> check;
    ASSERT_TRUE(StartUpdateCheck(check, server.Url(L"/slow"), L"1.0.0.0", window, kAnswered, 42));
    MSG message = {};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0 && message.message != kAnswered)
        ::DispatchMessageW(&message);
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.wParam, 42u);
    EXPECT_EQ(check.TakeResult(message.lParam).value_or(kUnreachable), NewVersion(L"1.0.0.1"));
    // Two ticks prove that messages flowed (about 30 come on an idle machine).
    EXPECT_GE(ticks.Count(), 2);
    ::DestroyWindow(window);
}

// A server that takes the request and never answers: the wait gives up at its limit, and no answer
// is never taken for "no newer version".
TEST(UpdateCheck, SilentServerIsNoAnswerAtTheLimit) {
    LoopbackServer server;
    server.Serve("/silent", Silent());
    const DWORD start = ::GetTickCount();
    EXPECT_EQ(CheckForUpdates(server.Url(L"/silent"), L"1.0.0.0"), kUnreachable);
    // At the eight seconds, not sooner and not much later.
    const DWORD waited = ::GetTickCount() - start;
    EXPECT_GE(waited, 7500u);
    EXPECT_LT(waited, TimeLimit(9500));
}

// The update workers of this process alive now: its threads that started where workers start (this
// program has no other workers). The system's own threads (the Internet client starts some) come and go
// as they like and do not count.
int UpdateWorkers() {
    using QueryProc = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    const auto query = reinterpret_cast<QueryProc>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
    constexpr int kThreadStartAddress = 9; // ThreadQuerySetWin32StartAddress
    UniqueKernelHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (bool more = snapshot && ::Thread32First(snapshot.Get(), &entry); more;
         more = ::Thread32Next(snapshot.Get(), &entry)) {
        if (entry.th32OwnerProcessID != ::GetCurrentProcessId())
            continue;
        UniqueKernelHandle thread(::OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID));
        void* start = nullptr;
        if (query && thread && query(thread.Get(), kThreadStartAddress, &start, sizeof(start), nullptr) == 0 &&
            start == reinterpret_cast<void*>(&Job<void>::Main))
            ++count;
    }
    return count;
}

// Workers left behind by their checks end once their network waits time out: repeated checks of a
// silent server do not pile threads up.
TEST(UpdateCheck, WorkersLeftBehindEndAfterTheNetworkTimeout) {
    LoopbackServer server;
    server.Serve("/silent", Silent());
    ASSERT_EQ(UpdateWorkers(), 0);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(CheckForUpdates(server.Url(L"/silent"), L"1.0.0.0", 100), kUnreachable);
    EXPECT_GE(UpdateWorkers(), 10) << "the workers should still be waiting";
    // The time-outs are 8 s; the client's own defaults are 30 s and more. Some slack for a busy machine.
    WaitUntil([] { return UpdateWorkers() == 0; }, 20000);
    EXPECT_EQ(UpdateWorkers(), 0);
}

// A worker that answers after its check gave up neither becomes the answer of the next check nor
// writes anywhere it should not.
TEST(UpdateCheck, LateWorkerDoesNotAnswerTheNextCheck) {
    LoopbackServer server;
    const std::string late = HttpReply(200, "Version=1.0.0.1");
    server.Serve("/late", InPieces(late, {10}, 1000));
    server.Serve("/silent", Silent());
    EXPECT_EQ(CheckForUpdates(server.Url(L"/late"), L"1.0.0.0", 200), kUnreachable);
    // The server handles one connection at a time: the late worker gets its reply while this check waits.
    EXPECT_EQ(CheckForUpdates(server.Url(L"/silent"), L"1.0.0.0", 3000), kUnreachable);
    EXPECT_EQ(CheckForUpdates(server.Url(L"/late"), L"1.0.0.0"), NewVersion(L"1.0.0.1"));
}

// The proxy the system's settings name for new sessions, as "host:port", or empty for none.
std::wstring PreconfiguredProxy() {
    UniqueInternet session(::InternetOpenW(L"Test", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    alignas(INTERNET_PROXY_INFO) char buffer[1024] = {};
    DWORD size = sizeof(buffer);
    if (!::InternetQueryOptionW(session.Get(), INTERNET_OPTION_PROXY, buffer, &size))
        return {};
    const auto* info = reinterpret_cast<const INTERNET_PROXY_INFO*>(buffer);
    if (info->dwAccessType != INTERNET_OPEN_TYPE_PROXY || !info->lpszProxy)
        return {};
    return reinterpret_cast<const wchar_t*>(info->lpszProxy);
}

std::wstring ProxyAddress(const LoopbackServer& server) { return L"http://127.0.0.1:" + std::to_wstring(server.Port()); }
// Never ask for the maker's real host: the tests go on only when the proxy is in effect.
bool ProxyInEffect(const LoopbackServer& server) {
    return Narrow(PreconfiguredProxy()).find("127.0.0.1:" + std::to_string(server.Port())) != std::string::npos;
}

// The endpoint as a proxy is asked for it in plain http, with or without the default port.
const char* const kPlainEndpoint[] = {"http://www.quillmoth.com/check-updates/brisvane",
                                      "http://www.quillmoth.com:80/check-updates/brisvane"};
// The request inside the tunnel, as the https endpoint hands it on.
constexpr char kSecureEndpoint[] = "https://www.quillmoth.com/check-updates/brisvane";

// The program's own address and version: the proxy sees only a tunnel to port 443, and the request
// inside it is the GET of the endpoint, with the program's name.
TEST(UpdateCheck, RealAddressThroughTheSystemProxyIsAskedOverHttps) {
    LoopbackServer server(SiteCertificate::Trusted);
    server.Serve(kSecureEndpoint, Answer(200, "Version=1.0.0.1"));
    for (const char* target : kPlainEndpoint)
        server.Serve(target, Answer(200, "Version=1.0.0.2"));
    const EnvironmentVariable proxy(L"http_proxy", ProxyAddress(server));
    ASSERT_TRUE(ProxyInEffect(server)) << Narrow(PreconfiguredProxy());
    // This test program carries no version information, so any token counts as new.
    EXPECT_EQ(CheckForUpdates(), NewVersion(L"1.0.0.1"));
    EXPECT_EQ(server.Tunnels(), std::vector<std::string>{"CONNECT www.quillmoth.com:443 HTTP/1.1"});
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")),
              "GET https://www.quillmoth.com/check-updates/brisvane HTTP/1.1");
    EXPECT_TRUE(Contains(requests[0], "\r\nUser-Agent: Quillmoth Update Check")) << requests[0];
}

// A certificate that fails a check ends the check as "could not check", though the site behind it would
// name a new version, and nothing is asked in plain http instead. One process a case: the client reads
// the proxy once a process.
class UpdateCheckCertificate : public ::testing::TestWithParam<SiteCertificate> {};

TEST_P(UpdateCheckCertificate, FailingIsError1AndNeverPlainHttp) {
    LoopbackServer server(GetParam());
    server.Serve(kSecureEndpoint, Answer(200, "Version=1.0.0.1"));
    for (const char* target : kPlainEndpoint)
        server.Serve(target, Answer(200, "Version=1.0.0.1"));
    const EnvironmentVariable proxy(L"http_proxy", ProxyAddress(server));
    ASSERT_TRUE(ProxyInEffect(server)) << Narrow(PreconfiguredProxy());
    EXPECT_EQ(CheckForUpdates(), kUnreachable);
    EXPECT_EQ(server.Tunnels(), std::vector<std::string>{"CONNECT www.quillmoth.com:443 HTTP/1.1"});
    // Neither a request through the refused tunnel nor one in plain http.
    EXPECT_EQ(server.Requests(), std::vector<std::string>{});
}

std::string CertificateName(const ::testing::TestParamInfo<SiteCertificate>& param) {
    const char* const names[] = {"None", "Trusted", "SignsItself", "Expired", "ForAnotherName"};
    return names[static_cast<int>(param.param)];
}

INSTANTIATE_TEST_SUITE_P(Certificates, UpdateCheckCertificate,
                         ::testing::Values(SiteCertificate::Untrusted, SiteCertificate::Expired,
                                           SiteCertificate::OtherName),
                         CertificateName);

} // namespace
