#pragma once

// HTTP connections that send each message in one write. The library writes a message's head
// and body apart; with Nagle off each write is a packet of its own, and the peer wakes for the
// head only to wait again for the body. Here a connection's writes collect until it reads again
// (or they grow large), and its reads come from a buffer, so a call and its reply cost one
// packet each way and few system calls. A server connection keeps one stream for its whole
// life, so requests sent back to back are not lost between two of them.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tarvix::remote {

// Whether a peer's address, as the HTTP library reports it, is this machine's loopback:
// 127.0.0.0/8, ::1, or 127.x.x.x mapped into IPv6.
bool isLoopbackAddress(std::string_view address);

class BufferedSocketStream final : public httplib::Stream {
public:
    BufferedSocketStream(socket_t sock, time_t readSec, time_t readUsec, time_t writeSec, time_t writeUsec);
    ~BufferedSocketStream() override = default;

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return sock_; }

    // Sends what the writes collected; false when the peer is gone or stalls past the time-out.
    bool flush();
    // Whether a request is there to read (or the peer closed), waiting up to the keep-alive time
    // in short slices while the server still listens.
    bool waitForRequest(time_t keepAliveSec, const std::atomic<socket_t>& listening);
    // From now on until the blank line that ends a request's head, reads fail once the time is
    // up, however steadily the bytes trickle in; while other connections wait for a thread
    // (crowded() above 0), already once `whenCrowded` is up.
    void startHead(std::chrono::milliseconds allowed, std::chrono::milliseconds whenCrowded,
        const std::function<std::size_t()>* crowded);
    // Whether a head ran out of its time on this connection.
    bool headExpired() const { return headExpired_; }
    // While set, waits for the peer are cut into short slices and `goOn` is asked after each
    // whether to wait on; when it answers false the read or write fails.
    void askBetweenWaits(const std::function<bool()>* goOn) { goOn_ = goOn; }

private:
    bool waitReadable(int timeoutMs) const;
    bool waitAsking(short events, int timeoutMs) const;
    void endOnce(int (*ask)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const;
    bool sendAll(const char* data, size_t size);
    void passed(const char* data, std::size_t size);
    ssize_t expireHead();
    bool headOverdue() const;
    // Whether bytes came within the time-out; within a head, looked at in slices so that a server
    // growing crowded cuts it short.
    bool waitForBytes();

    socket_t sock_;
    int readTimeoutMs_;
    int writeTimeoutMs_;
    std::unique_ptr<char[]> in_; // read ahead, from inBegin_ to inEnd_
    size_t inBegin_ = 0, inEnd_ = 0;
    std::string out_;
    bool failed_ = false; // a send failed: the connection is of no further use
    bool receiveSliced_ = false; // receives on the socket wait at most an idle slice
    bool inHead_ = false;
    bool headExpired_ = false;
    bool atLineStart_ = false; // the last byte passed on ended a line of the head
    std::chrono::steady_clock::time_point headDeadline_;
    std::chrono::steady_clock::time_point crowdedDeadline_;
    const std::function<std::size_t()>* crowded_ = nullptr;
    const std::function<bool()>* goOn_ = nullptr;
    mutable std::string remoteIp_, localIp_;
    mutable int remotePort_ = -1, localPort_ = -1;
};

// Whether the peer of the server connection this thread serves has closed it (or it failed);
// false on any other thread. A call's work can end early when nobody waits for its reply.
bool CallerGone();
// Ends the server connection this thread serves once the current reply is sent: its request was
// left partly unread, so what follows on it is no request.
void CloseAfterReply();

// The server's HTTP side with buffered connections; otherwise the library's server.
class HttpServer final : public httplib::Server {
public:
    // How long a request's head may take to arrive in all.
    void setHeadTimeout(std::chrono::milliseconds allowed) { headTimeout_ = allowed; }
    // How many accepted connections wait for a thread; set before listening, asked by the threads.
    void setWaitingConnections(std::function<std::size_t()> waiting) { waiting_ = std::move(waiting); }

private:
    std::chrono::milliseconds headTimeout_ {10'000};
    std::function<std::size_t()> waiting_;
    bool process_and_close_socket(socket_t sock) override;
};

// The client's connection, buffered the same way; otherwise the library's client.
class HttpClient final : public httplib::ClientImpl {
public:
    using httplib::ClientImpl::ClientImpl;

    // While set, requests wait for the server in slices of a few milliseconds and ask `goOn`
    // between them whether to wait on, and a connection found closed is not opened again (the
    // request fails, declinedConnect() tells why): for a caller's own thread, which must not sit
    // in a connect it cannot leave. Unset, the library's plain client.
    void setGoOn(std::function<bool()> goOn)
    {
        goOn_ = std::move(goOn);
        declinedConnect_ = false;
    }
    bool declinedConnect() const { return declinedConnect_; }

private:
    std::function<bool()> goOn_;
    bool declinedConnect_ = false;
    bool create_and_connect_socket(Socket& socket, httplib::Error& error) override;
    bool process_socket(const Socket& socket, std::function<bool(httplib::Stream& strm)> callback) override;
};

} // namespace tarvix::remote
