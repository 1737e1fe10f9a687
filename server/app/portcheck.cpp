/*
 * Tests a port by binding a throwaway socket to the wildcard address, once for IPv4 and once for
 * IPv6, without ever listening on it. Either family reporting the address in use is enough.
 */
#include "server/app/portcheck.h"

#include <cerrno>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvix::server {

namespace {

bool addressInUse(int family, int port)
{
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false; // no such family here
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    int result;
    if (family == AF_INET6) {
        // Only the IPv6 side: the IPv4 side is asked on its own.
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
        sockaddr_in6 addr {};
        addr.sin6_family = AF_INET6;
        addr.sin6_addr = in6addr_any;
        // The cast keeps the low 16 bits, so callers must pass a real port number: 70000 would
        // test 4464.
        addr.sin6_port = htons(static_cast<std::uint16_t>(port));
        result = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    } else {
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_ANY);
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        result = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    // errno is read before close, which may overwrite it. Other bind errors, such as a missing
    // privilege for a low port, do not count as in use.
    const bool inUse = result != 0 && errno == EADDRINUSE;
    ::close(fd);
    return inUse;
}

} // namespace

bool IsPortInUse(int port)
{
    return addressInUse(AF_INET, port) || addressInUse(AF_INET6, port);
}

} // namespace tarvix::server
