// Whether a port is in use, as "测试端口" asks it.

#include "server/app/portcheck.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <cerrno>

using tarvix::server::IsPortInUse;
using tarvix::test::TakenPort;

namespace {

// Tries IsPortInUse on real sockets. A listener on all addresses, on the IPv4 loopback or on the
// IPv6 loopback makes a port used; a port just given up, or one with only a closed connection in
// TIME_WAIT, is free. freePort gets a number by taking a port and giving it up on return, and
// plainBindError proves that the TIME_WAIT state is really there.
int freePort()
{
    TakenPort probe;
    return probe.port;
}

// Binds without SO_REUSEADDR; the errno of the failure, 0 when it bound.
int plainBindError(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // errno is read before the close, which could overwrite it.
    const int error = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace

TEST(PortCheck, ListenersAnywhereMakeThePortUsed)
{
    {
        TakenPort any;
        EXPECT_TRUE(IsPortInUse(any.port));
    }
    {
        TakenPort loopback(INADDR_LOOPBACK);
        EXPECT_TRUE(IsPortInUse(loopback.port));
    }
    {
        const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
        if (fd < 0)
            GTEST_SKIP() << "no IPv6 here";
        // Keeps the socket off IPv4, so this port is found only by looking at IPv6 as well.
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
        // The port stays 0, so the system picks one, and getsockname then writes it into addr.
        sockaddr_in6 addr {};
        addr.sin6_family = AF_INET6;
        addr.sin6_addr = in6addr_loopback;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            GTEST_SKIP() << "no IPv6 loopback here";
        }
        ::listen(fd, 1);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        EXPECT_TRUE(IsPortInUse(ntohs(addr.sin6_port)));
        ::close(fd);
    }
}

TEST(PortCheck, AFreePortIsFree)
{
    EXPECT_FALSE(IsPortInUse(freePort()));
}

TEST(PortCheck, APortInTimeWaitIsNotInUse)
{
    // A server that closes its side first leaves that connection in TIME_WAIT on its port.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::listen(listener, 1);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);

    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    // The system completes the handshake for a listening socket, so connect returns before accept
    // is called and one thread can play both sides.
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const int accepted = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    ::close(accepted);
    char byte;
    EXPECT_EQ(::read(client, &byte, 1), 0); // the server's close arrived
    ::close(client);
    ::close(listener);

    // The connection lingers: a bind without SO_REUSEADDR is still refused.
    ASSERT_EQ(plainBindError(port), EADDRINUSE);
    // Means something only because the plain bind above was refused; on a port without the
    // leftover connection it would pass anyway.
    EXPECT_FALSE(IsPortInUse(port));
}
