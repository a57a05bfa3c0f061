// A small HTTP server on 127.0.0.1 for the update check's tests and benchmark: canned replies by
// request target, served one connection at a time, and a record of the requests it received. As a
// proxy it also takes CONNECT: the tunnel ends at tls/TlsEndpoint.py, which shows the site's test
// certificate and hands the decrypted request back to this server.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <wincrypt.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct CannedReply {
    std::vector<std::string> pieces; // sent in order, each but the first after a pause
    DWORD pause = 0;
    bool silent = false; // takes the request and never answers
};

// A whole reply with its status line, the usual headers and the body.
inline std::string HttpReply(int status, const std::string& body, const std::string& headers = "") {
    const char* reason = status == 200 ? "OK" : status == 301 ? "Moved Permanently" : status == 302 ? "Found"
                                            : status == 404 ? "Not Found" : "Other";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: text/plain\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n" + headers + "\r\n" + body;
}

inline CannedReply Answer(int status, const std::string& body, const std::string& headers = "") {
    return {{HttpReply(status, body, headers)}};
}

// The reply cut at the given offsets, the pieces sent with a pause between them.
inline CannedReply InPieces(const std::string& whole, std::vector<size_t> cuts, DWORD pause) {
    CannedReply reply;
    size_t from = 0;
    cuts.push_back(whole.size());
    for (size_t to : cuts) {
        reply.pieces.push_back(whole.substr(from, to - from));
        from = to;
    }
    reply.pause = pause;
    return reply;
}

inline CannedReply Silent() {
    CannedReply reply;
    reply.silent = true;
    return reply;
}

// The certificate the https side shows: none (a tunnel is refused); one for www.quillmoth.com issued by a
// test root that the server trusts on this machine while it runs; one that signs itself, which nothing
// trusts; and, from the same test root, one that has expired and one for another name.
enum class SiteCertificate { None, Trusted, Untrusted, Expired, OtherName };

// Where the test root's certificates say its revocation list is: a client that checks revocation asks
// the proxy for it (Wine 8's does not).
constexpr char kRevocationList[] = "http://crl.brisvane.test/TestRoot.crl";

class LoopbackServer {
public:
    explicit LoopbackServer(SiteCertificate certificate = SiteCertificate::None) : certificate_(certificate) {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof(address);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::listen(listener_, 8) == 0 &&
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
        // Set up before any request, so that a client waiting for its tunnel does not wait for this.
        if (certificate_ != SiteCertificate::None && certificate_ != SiteCertificate::Untrusted) {
            TrustTestRoot(ReadWhole(TlsFolder() + L"TestRoot.pem"));
            Serve(kRevocationList, {{HttpReply(200, ReadWhole(TlsFolder() + L"TestRoot.crl"), "Content-Type: application/pkix-crl\r\n")}});
        }
        if (certificate_ != SiteCertificate::None)
            StartEndpoint();
        thread_ = std::thread([this] { Run(); });
    }

    ~LoopbackServer() {
        stop_ = true;
        thread_.join();
        for (std::thread& relay : relays_)
            relay.join();
        ::closesocket(listener_);
        for (SOCKET s : held_)
            ::closesocket(s);
        // The endpoint ends when its control connection closes.
        if (control_ != INVALID_SOCKET)
            ::closesocket(control_);
        DistrustTestRoot();
        ::WSACleanup();
    }

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Requests for this target (the path, the absolute address a proxy is asked for, or "https://host/path"
    // for one that came through a tunnel) get this reply; others get 404.
    void Serve(const std::string& target, CannedReply reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_[target] = std::move(reply);
    }

    uint16_t Port() const { return port_; }
    std::wstring Url(const std::wstring& path) const {
        return L"http://127.0.0.1:" + std::to_wstring(port_) + path;
    }

    // The request line and headers of every request received so far, oldest first.
    std::vector<std::string> Requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

    // The CONNECT requests (proxy tunnels) received so far, oldest first; Requests() leaves them out.
    std::vector<std::string> Tunnels() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return tunnels_;
    }

    // A port on which nothing listens.
    static uint16_t UnusedPort() {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
        SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof(address);
        ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
        ::closesocket(s);
        ::WSACleanup();
        return ntohs(address.sin_port);
    }

private:
    void Run() {
        while (!stop_) {
            // Wakes now and then to notice the end of the test.
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(listener_, &readable);
            timeval tick = {0, 50000};
            if (::select(0, &readable, nullptr, nullptr, &tick) != 1)
                continue;
            SOCKET client = ::accept(listener_, nullptr, nullptr);
            if (client != INVALID_SOCKET)
                Handle(client);
        }
    }

    void Handle(SOCKET client) {
        const DWORD readLimit = 5000;
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&readLimit), sizeof(readLimit));
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            const int got = ::recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0)
                break;
            head.append(buffer, got);
        }
        // "GET <target> HTTP/1.1"
        const size_t from = head.find(' ') + 1;
        const std::string target = from ? head.substr(from, head.find(' ', from) - from) : "";
        if (head.compare(0, 8, "CONNECT ") == 0)
            return Tunnel(client, head.substr(0, head.find("\r\n")), target);
        CannedReply reply = Answer(404, "no such page");
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The client's revocation checks are no requests of the program's.
            if (target != kRevocationList)
                requests_.push_back(head.substr(0, head.find("\r\n\r\n")));
            const auto known = replies_.find(target);
            if (known != replies_.end())
                reply = known->second;
        }
        if (reply.silent) {
            held_.push_back(client);
            return;
        }
        for (size_t i = 0; i < reply.pieces.size() && !stop_; ++i) {
            if (i > 0)
                ::Sleep(reply.pause);
            ::send(client, reply.pieces[i].data(), static_cast<int>(reply.pieces[i].size()), 0);
        }
        ::shutdown(client, SD_SEND);
        ::closesocket(client);
    }

    // Joins the client to the https endpoint, which sends the request inside back to this server.
    void Tunnel(SOCKET client, const std::string& requestLine, const std::string& authority) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            tunnels_.push_back(requestLine);
        }
        const size_t colon = authority.rfind(':');
        const std::string origin =
            "https://" + (authority.compare(colon, std::string::npos, ":443") == 0 ? authority.substr(0, colon) : authority);
        const SOCKET endpoint = ConnectToEndpoint();
        const std::string intro = origin + " " + std::to_string(port_) + "\n";
        if (endpoint == INVALID_SOCKET || ::send(endpoint, intro.data(), static_cast<int>(intro.size()), 0) <= 0) {
            const std::string failed = HttpReply(502, "no https endpoint");
            ::send(client, failed.data(), static_cast<int>(failed.size()), 0);
            ::closesocket(client);
            if (endpoint != INVALID_SOCKET)
                ::closesocket(endpoint);
            return;
        }
        const char established[] = "HTTP/1.1 200 Connection established\r\n\r\n";
        ::send(client, established, static_cast<int>(sizeof(established) - 1), 0);
        relays_.emplace_back([this, client, endpoint] { Relay(client, endpoint); });
    }

    // Passes bytes both ways until either side closes or the test ends.
    void Relay(SOCKET a, SOCKET b) {
        char buffer[16384];
        for (bool open = true; open && !stop_;) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(a, &readable);
            FD_SET(b, &readable);
            timeval tick = {0, 50000};
            if (::select(0, &readable, nullptr, nullptr, &tick) <= 0)
                continue;
            for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
                if (!open || !FD_ISSET(from, &readable))
                    continue;
                const int got = ::recv(from, buffer, sizeof(buffer), 0);
                open = got > 0 && ::send(to, buffer, got, 0) == got;
            }
        }
        ::closesocket(a);
        ::closesocket(b);
    }

    // A connection to the https endpoint, if it runs.
    SOCKET ConnectToEndpoint() {
        if (endpointPort_ == 0)
            return INVALID_SOCKET;
        SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(endpointPort_);
        if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ::closesocket(s);
            return INVALID_SOCKET;
        }
        return s;
    }

    // Under Wine a Linux program is started like a Windows one, though with no handle to it: it connects
    // to a port of ours, writes its own, and keeps that connection for its lifetime.
    void StartEndpoint() {
        const std::wstring folder = TlsFolder();
        const wchar_t* const pems[] = {L"", L"TrustedSite.pem", L"UntrustedSite.pem", L"ExpiredSite.pem", L"OtherNameSite.pem"};
        const std::wstring pem = folder + pems[static_cast<int>(certificate_)];
        SOCKET waiting = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof(address);
        ::bind(waiting, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(waiting, 1);
        ::getsockname(waiting, reinterpret_cast<sockaddr*>(&address), &size);
        std::wstring command = L"/usr/bin/python3 \"" + UnixPath(folder + L"TlsEndpoint.py") + L"\" \"" + UnixPath(pem) +
                               L"\" " + std::to_wstring(ntohs(address.sin_port));
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(waiting, &readable);
        timeval limit = {120, 0}; // a slow emulated machine starts Python in seconds
        if (::CreateProcessW(L"Z:\\usr\\bin\\python3", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process) &&
            ::select(0, &readable, nullptr, nullptr, &limit) == 1)
            control_ = ::accept(waiting, nullptr, nullptr);
        ::closesocket(waiting);
        if (process.hProcess)
            ::CloseHandle(process.hProcess);
        if (process.hThread)
            ::CloseHandle(process.hThread);
        std::string line;
        char c = 0;
        while (control_ != INVALID_SOCKET && ::recv(control_, &c, 1, 0) == 1 && c != '\n')
            line += c;
        endpointPort_ = static_cast<uint16_t>(std::atoi(line.c_str()));
    }

    // tls\ beside the test program: the endpoint and its certificates, copied there by the build.
    static std::wstring TlsFolder() {
        wchar_t path[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring folder = path;
        return folder.substr(0, folder.find_last_of(L'\\') + 1) + L"tls\\";
    }

    static std::wstring UnixPath(const std::wstring& path) {
        using ToUnix = char*(CDECL*)(const wchar_t*);
        const auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void (*)()>(
            ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        char* unix = toUnix ? toUnix(path.c_str()) : nullptr;
        if (!unix)
            return path;
        const std::string narrow = unix;
        ::HeapFree(::GetProcessHeap(), 0, unix);
        return std::wstring(narrow.begin(), narrow.end());
    }

    // The test root among the machine's trusted roots until the server ends. crypt32 is looked up here so
    // that programs using this server need not link it.
    void TrustTestRoot(const std::string& pem) {
        const auto toBinary = Crypt32<decltype(&::CryptStringToBinaryA)>("CryptStringToBinaryA");
        const auto add = Crypt32<decltype(&::CertAddEncodedCertificateToStore)>("CertAddEncodedCertificateToStore");
        BYTE der[4096];
        DWORD derSize = sizeof(der);
        const HCERTSTORE roots = OpenMachineRoots();
        if (roots && toBinary && add &&
            toBinary(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der, &derSize, nullptr, nullptr))
            add(roots, X509_ASN_ENCODING, der, derSize, CERT_STORE_ADD_REPLACE_EXISTING, &testRoot_);
        CloseStore(roots);
    }

    void DistrustTestRoot() {
        if (!testRoot_)
            return;
        const HCERTSTORE roots = OpenMachineRoots();
        const PCCERT_CONTEXT stored = roots ? Crypt32<decltype(&::CertFindCertificateInStore)>("CertFindCertificateInStore")(
                                                  roots, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, testRoot_, nullptr)
                                            : nullptr;
        if (stored)
            Crypt32<decltype(&::CertDeleteCertificateFromStore)>("CertDeleteCertificateFromStore")(stored);
        Crypt32<decltype(&::CertFreeCertificateContext)>("CertFreeCertificateContext")(testRoot_);
        CloseStore(roots);
    }

    static HCERTSTORE OpenMachineRoots() {
        const auto open = Crypt32<decltype(&::CertOpenStore)>("CertOpenStore");
        return open ? open(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root") : nullptr;
    }

    // Written now: chains built later, in any process, see the change. Wine's first opening of the roots
    // in a new prefix keeps the store open, so closing it alone would write nothing yet.
    static void CloseStore(HCERTSTORE store) {
        if (!store)
            return;
        Crypt32<decltype(&::CertControlStore)>("CertControlStore")(store, 0, CERT_STORE_CTRL_COMMIT, nullptr);
        Crypt32<decltype(&::CertCloseStore)>("CertCloseStore")(store, 0);
    }

    static std::string ReadWhole(const std::wstring& path) {
        std::string bytes;
        const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        char buffer[4096];
        DWORD got = 0;
        while (file != INVALID_HANDLE_VALUE && ::ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
            bytes.append(buffer, got);
        if (file != INVALID_HANDLE_VALUE)
            ::CloseHandle(file);
        return bytes;
    }

    static HMODULE SystemDll(const wchar_t* name) {
        wchar_t system[MAX_PATH] = {};
        ::GetSystemDirectoryW(system, MAX_PATH);
        return ::LoadLibraryW((std::wstring(system) + L"\\" + name).c_str());
    }

    template <typename F>
    static F Crypt32(const char* name) {
        static const HMODULE crypt32 = SystemDll(L"crypt32.dll"); // kept for the test's lifetime
        return reinterpret_cast<F>(reinterpret_cast<void (*)()>(::GetProcAddress(crypt32, name)));
    }

    SOCKET listener_ = INVALID_SOCKET;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, CannedReply> replies_;
    std::vector<std::string> requests_;
    std::vector<SOCKET> held_; // silent connections, closed at the end
    const SiteCertificate certificate_;
    std::vector<std::string> tunnels_;
    std::vector<std::thread> relays_;
    SOCKET control_ = INVALID_SOCKET; // to the https endpoint, while it runs
    uint16_t endpointPort_ = 0;
    PCCERT_CONTEXT testRoot_ = nullptr;
};
