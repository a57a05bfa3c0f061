// A small HTTP server on 127.0.0.1 for the update check's tests and benchmark: canned replies by
// request target, served one connection at a time, and a record of the requests it received.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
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

class LoopbackServer {
public:
    LoopbackServer() {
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
        thread_ = std::thread([this] { Run(); });
    }

    ~LoopbackServer() {
        stop_ = true;
        thread_.join();
        ::closesocket(listener_);
        for (SOCKET s : held_)
            ::closesocket(s);
        ::WSACleanup();
    }

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Requests for this target (the path, or the absolute address a proxy is asked for) get this reply;
    // others get 404.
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
        CannedReply reply = Answer(404, "no such page");
        {
            std::lock_guard<std::mutex> lock(mutex_);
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

    SOCKET listener_ = INVALID_SOCKET;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, CannedReply> replies_;
    std::vector<std::string> requests_;
    std::vector<SOCKET> held_; // silent connections, closed at the end
};
