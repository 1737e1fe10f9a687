#include "platform/remote/httpconnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace tarvix::remote {

namespace {

constexpr std::size_t kReadBuffer = 32u << 10;
// Writes from this size on go out at once (with what was collected before them) instead of
// being copied.
constexpr std::size_t kWriteThrough = 64u << 10;
// How often a waiting connection looks whether the server still listens.
constexpr int kIdleSliceMs = 10;
// How often a client waiting for its server asks whether to wait on.
constexpr std::int64_t kAskEveryMs = 10;

// While other connections wait for a thread, a head still arriving after this gives its thread up.
constexpr auto kCrowdedHead = std::chrono::seconds(1);
// How often a connection waiting for the rest of a head looks whether the server grew crowded.
constexpr int kHeadSliceMs = 100;

// How long the rest of a refused body is read and dropped before its connection closes.
constexpr auto kLingerAfterRefusal = std::chrono::seconds(1);

// The connection this thread serves, for CallerGone.
thread_local socket_t servedSocket = INVALID_SOCKET;
thread_local bool closeAfterReply = false;

int milliseconds(time_t sec, time_t usec)
{
    return static_cast<int>(sec * 1000 + usec / 1000);
}

bool waitFor(socket_t sock, short events, int timeoutMs)
{
    pollfd p {sock, events, 0};
    while (true) {
        const int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        return r > 0;
    }
}

void addressOf(const sockaddr_storage& address, std::string& ip, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        port = ntohs(a.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
        port = ntohs(a.sin6_port);
    }
    ip = text;
}

} // namespace

BufferedSocketStream::BufferedSocketStream(
    socket_t sock, time_t readSec, time_t readUsec, time_t writeSec, time_t writeUsec)
    : sock_(sock)
    , readTimeoutMs_(milliseconds(readSec, readUsec))
    , writeTimeoutMs_(milliseconds(writeSec, writeUsec))
{ }

bool BufferedSocketStream::waitReadable(int timeoutMs) const
{
    return inBegin_ < inEnd_ || waitFor(sock_, POLLIN, timeoutMs);
}

bool BufferedSocketStream::waitAsking(short events, int timeoutMs) const
{
    if (!goOn_)
        return waitFor(sock_, events, timeoutMs);
    using Ms = std::chrono::milliseconds;
    const auto until = std::chrono::steady_clock::now() + Ms(timeoutMs);
    while (true) {
        const auto left = std::chrono::ceil<Ms>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        if (waitFor(sock_, events, static_cast<int>(std::min<std::int64_t>(left, kAskEveryMs))))
            return true;
        if (!(*goOn_)())
            return false;
    }
}

bool BufferedSocketStream::is_readable() const
{
    return inBegin_ < inEnd_ || waitAsking(POLLIN, readTimeoutMs_);
}

bool BufferedSocketStream::is_writable() const
{
    return !failed_;
}

ssize_t BufferedSocketStream::read(char* ptr, size_t size)
{
    // The peer answers only what it was sent.
    const bool sent = !out_.empty();
    if (sent && !flush())
        return -1;
    if (inBegin_ == inEnd_) {
        if (!in_)
            in_ = std::make_unique<char[]>(kReadBuffer);
        // Usually the bytes are there already, but not the answer to what was just sent; bytes
        // not there are waited for up to the time-out (and within a head, no longer than its
        // deadline).
        ssize_t n;
        bool wait = sent;
        bool waited = false;
        while (true) {
            if (wait) {
                if (!waitForBytes())
                    return inHead_ && headOverdue() ? expireHead() : -1;
                waited = true;
            }
            n = ::recv(sock_, in_.get(), kReadBuffer, MSG_DONTWAIT);
            if (n >= 0)
                break;
            if ((errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) || (waited && errno != EINTR))
                return -1;
            wait = errno != EINTR;
        }
        if (n == 0)
            return 0;
        inBegin_ = 0;
        inEnd_ = static_cast<std::size_t>(n);
        // Asked once per refill, not per byte the library reads of the head: the clock is read
        // whenever bytes arrive, which is all a trickling peer can do.
        if (inHead_ && headOverdue())
            return expireHead();
    }
    const std::size_t n = std::min(size, inEnd_ - inBegin_);
    std::memcpy(ptr, in_.get() + inBegin_, n);
    inBegin_ += n;
    if (inHead_)
        passed(ptr, n);
    return static_cast<ssize_t>(n);
}

ssize_t BufferedSocketStream::expireHead()
{
    headExpired_ = true;
    return -1;
}

void BufferedSocketStream::startHead(std::chrono::milliseconds allowed, std::chrono::milliseconds whenCrowded,
    const std::function<std::size_t()>* crowded)
{
    inHead_ = true;
    atLineStart_ = false;
    const auto now = std::chrono::steady_clock::now();
    headDeadline_ = now + allowed;
    crowdedDeadline_ = now + std::min(allowed, whenCrowded);
    crowded_ = crowded && *crowded ? crowded : nullptr;
}

bool BufferedSocketStream::headOverdue() const
{
    const auto now = std::chrono::steady_clock::now();
    return now >= headDeadline_ || (now >= crowdedDeadline_ && crowded_ && (*crowded_)() > 0);
}

bool BufferedSocketStream::waitForBytes()
{
    if (!inHead_)
        return waitAsking(POLLIN, readTimeoutMs_);
    using std::chrono::ceil;
    using Ms = std::chrono::milliseconds;
    const auto until = std::chrono::steady_clock::now() + Ms(readTimeoutMs_);
    while (!headOverdue()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until)
            return false;
        const Ms slice = std::min({Ms(kHeadSliceMs), ceil<Ms>(until - now), ceil<Ms>(headDeadline_ - now)});
        if (waitFor(sock_, POLLIN, static_cast<int>(slice.count())))
            return true;
    }
    return false;
}

// Watches for the empty line that ends the head (CR LF or a bare LF).
void BufferedSocketStream::passed(const char* data, std::size_t size)
{
    for (std::size_t i = 0; i < size && inHead_; ++i) {
        if (data[i] == '\n') {
            inHead_ = !atLineStart_;
            atLineStart_ = true;
        } else if (data[i] != '\r') {
            atLineStart_ = false;
        }
    }
}

ssize_t BufferedSocketStream::write(const char* ptr, size_t size)
{
    if (failed_)
        return -1;
    if (out_.size() + size < kWriteThrough) {
        out_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    if (!sendAll(ptr, size))
        return -1;
    return static_cast<ssize_t>(size);
}

bool BufferedSocketStream::flush()
{
    return out_.empty() ? !failed_ : sendAll(nullptr, 0);
}

// What was collected, then the given bytes, in one system call where the socket takes them.
bool BufferedSocketStream::sendAll(const char* data, size_t size)
{
    iovec parts[2] = {{out_.data(), out_.size()}, {const_cast<char*>(data), size}};
    iovec* part = parts;
    int count = size ? 2 : 1;
    while (count > 0 && !failed_) {
        msghdr message {};
        message.msg_iov = part;
        message.msg_iovlen = static_cast<std::size_t>(count);
        const ssize_t n = ::sendmsg(sock_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitAsking(POLLOUT, writeTimeoutMs_))
                continue;
            failed_ = true;
            break;
        }
        auto sent = static_cast<std::size_t>(n);
        while (count > 0 && sent >= part->iov_len) {
            sent -= part->iov_len;
            ++part;
            --count;
        }
        if (count > 0) {
            part->iov_base = static_cast<char*>(part->iov_base) + sent;
            part->iov_len -= sent;
        }
    }
    out_.clear();
    return !failed_;
}

bool BufferedSocketStream::waitForRequest(time_t keepAliveSec, const std::atomic<socket_t>& listening)
{
    if (inBegin_ < inEnd_)
        return true;
    // The next request is read as it is waited for, one system call for both: the receive gives
    // up after a short slice, so that a server that stops listening lets its idle connections go.
    if (!receiveSliced_) {
        const timeval slice {0, kIdleSliceMs * 1000};
        receiveSliced_ = ::setsockopt(sock_, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice) == 0;
    }
    if (!in_)
        in_ = std::make_unique<char[]>(kReadBuffer);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(keepAliveSec);
    while (listening != INVALID_SOCKET) {
        if (receiveSliced_) {
            const ssize_t n = ::recv(sock_, in_.get(), kReadBuffer, 0);
            if (n > 0) {
                inBegin_ = 0;
                inEnd_ = static_cast<std::size_t>(n);
                return true;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return false; // closed or broken
        } else if (waitFor(sock_, POLLIN, kIdleSliceMs)) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
    }
    return false;
}

void BufferedSocketStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    endOnce(::getpeername, remoteIp_, remotePort_);
    ip = remoteIp_;
    port = remotePort_;
}

void BufferedSocketStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    endOnce(::getsockname, localIp_, localPort_);
    ip = localIp_;
    port = localPort_;
}

// One end's address, asked of the socket the first time only: it does not change.
void BufferedSocketStream::endOnce(int (*ask)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const
{
    if (port >= 0)
        return;
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    port = 0;
    if (ask(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        addressOf(address, ip, port);
}

bool CallerGone()
{
    if (servedSocket == INVALID_SOCKET)
        return false;
    pollfd p {servedSocket, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

void CloseAfterReply()
{
    closeAfterReply = true;
}

bool HttpServer::process_and_close_socket(socket_t sock)
{
    servedSocket = sock;
    struct Served {
        ~Served() { servedSocket = INVALID_SOCKET; }
    } served;
    BufferedSocketStream stream(sock, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_, write_timeout_usec_);
    bool ok = false;
    for (std::size_t left = keep_alive_max_count_;
         left > 0 && svr_sock_ != INVALID_SOCKET && stream.waitForRequest(keep_alive_timeout_sec_, svr_sock_); --left) {
        bool closed = false;
        closeAfterReply = false;
        stream.startHead(headTimeout_, kCrowdedHead, &waiting_);
        ok = process_request(stream, left == 1, closed, nullptr);
        ok = stream.flush() && ok;
        // A head that ran out of time is answered 400 by the library, which would then read on.
        if (!ok || closed || closeAfterReply || stream.headExpired())
            break;
    }
    if (closeAfterReply) {
        // What the peer still sends of a refused body is read and dropped for a moment: closing
        // with it unread would reset the connection, and the peer might never see the reply.
        ::shutdown(sock, SHUT_WR);
        const auto until = std::chrono::steady_clock::now() + kLingerAfterRefusal;
        char sink[16u << 10];
        while (true) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !waitFor(sock, POLLIN, static_cast<int>(left.count()))
                || ::recv(sock, sink, sizeof sink, 0) <= 0)
                break;
        }
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

bool HttpClient::create_and_connect_socket(Socket& socket, httplib::Error& error)
{
    if (goOn_) {
        declinedConnect_ = true;
        error = httplib::Error::Connection;
        return false;
    }
    return httplib::ClientImpl::create_and_connect_socket(socket, error);
}

bool HttpClient::process_socket(const Socket& socket, std::function<bool(httplib::Stream& strm)> callback)
{
    BufferedSocketStream stream(
        socket.sock, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_, write_timeout_usec_);
    stream.askBetweenWaits(goOn_ ? &goOn_ : nullptr);
    return callback(stream) && stream.flush();
}

bool isLoopbackAddress(std::string_view remoteAddress)
{
    std::string address(remoteAddress);
    if (address.rfind("::ffff:", 0) == 0)
        address.erase(0, 7);
    in_addr v4 {};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6 {};
    return inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

} // namespace tarvix::remote
