#pragma once

// Plain sockets to a loopback server, for requests no HTTP client library would send: partial
// heads, hand-made chunks, closed before the reply.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvix::test {

// A connected socket, or -1.
inline int connectLoopback(int port)
{
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(sock);
        return -1;
    }
    return sock;
}

// Sends what the peer takes; false once it stops taking (it may close on a refused body).
inline bool sendAll(int sock, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(sock, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// The status line the server answers ("HTTP/1.1 200 OK"), "" when none comes within a minute.
// The wait only keeps a lost reply from hanging the test: on a machine loaded with a whole test run
// beside a build, refusing a hostile body took more than 10 s.
inline std::string statusLine(int sock)
{
    std::string reply;
    char buffer[4096];
    timeval wait {60, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    while (reply.find("\r\n") == std::string::npos) {
        const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    return reply.substr(0, reply.find("\r\n"));
}

// A request sent on a fresh connection, and the status line of its reply.
inline std::string statusOf(int port, const std::string& request)
{
    const int sock = connectLoopback(port);
    if (sock < 0)
        return {};
    sendAll(sock, request);
    std::string status = statusLine(sock);
    ::close(sock);
    return status;
}

// The slow clients send one more header line every `pace` while the fresh one waits for its
// reply; whether the reply came before the bound.
inline bool answeredWhileOthersTrickle(
    const std::vector<int>& slow, int fresh, std::chrono::milliseconds pace, std::chrono::steady_clock::duration bound)
{
    const auto until = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < until) {
        for (int s : slow)
            ::send(s, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL | MSG_DONTWAIT);
        pollfd p {fresh, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(pace.count())) > 0)
            return true;
    }
    return false;
}

} // namespace tarvix::test
