#pragma once

#include <QHostAddress>
#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

namespace tarvix::launcher {

// Whether an update address can be reached at all, so a machine without a network starts its
// client at once instead of waiting for a transfer to time out. Addresses holding "127.0.0.1",
// other loopback hosts and file: always pass; any other host needs a default route or a route
// that covers one of its addresses.
class TConnectionCheck {
public:
    using Resolver = std::function<std::vector<QHostAddress>(const QString& host)>;

    struct Sources {
        std::filesystem::path ipv4Routes = "/proc/net/route";
        std::filesystem::path ipv6Routes = "/proc/net/ipv6_route";
        Resolver resolve; // empty: the system's resolver
    };

    TConnectionCheck();
    explicit TConnectionCheck(Sources sources);

    bool Passes(const QString& url) const;

private:
    struct Route {
        QHostAddress network;
        int prefix = 0;
    };
    std::vector<Route> routes() const;

    Sources sources_;
};

} // namespace tarvix::launcher
