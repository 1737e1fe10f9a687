#pragma once

namespace tarvix::server {

// True when a TCP socket cannot be bound to the port on any address, IPv4 or IPv6, because the
// address is in use. A port whose last connections linger in TIME_WAIT is free: the listener
// binds with SO_REUSEADDR, and so does this test.
bool IsPortInUse(int port);

} // namespace tarvix::server
