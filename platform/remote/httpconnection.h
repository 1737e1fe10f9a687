#pragma once

// HTTP connections that send each message in one write. The library writes a message's head
// and body apart; with Nagle off each write is a packet of its own, and the peer wakes for the
// head only to wait again for the body. Here a connection's writes collect until it reads again
// (or they grow large), and its reads come from a buffer, so a call and its reply cost one
// packet each way and few system calls. A server connection keeps one stream for its whole
// life, so requests sent back to back are not lost between two of them.

#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>

namespace tarvix::remote {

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

private:
    bool waitReadable(int timeoutMs) const;
    void endOnce(int (*ask)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const;
    bool sendAll(const char* data, size_t size);

    socket_t sock_;
    int readTimeoutMs_;
    int writeTimeoutMs_;
    std::unique_ptr<char[]> in_; // read ahead, from inBegin_ to inEnd_
    size_t inBegin_ = 0, inEnd_ = 0;
    std::string out_;
    bool failed_ = false; // a send failed: the connection is of no further use
    mutable std::string remoteIp_, localIp_;
    mutable int remotePort_ = -1, localPort_ = -1;
};

// The server's HTTP side with buffered connections; otherwise the library's server.
class HttpServer final : public httplib::Server {
private:
    bool process_and_close_socket(socket_t sock) override;
};

// The client's connection, buffered the same way; otherwise the library's client.
class HttpClient final : public httplib::ClientImpl {
public:
    using httplib::ClientImpl::ClientImpl;

private:
    bool process_socket(const Socket& socket, std::function<bool(httplib::Stream& strm)> callback) override;
};

} // namespace tarvix::remote
