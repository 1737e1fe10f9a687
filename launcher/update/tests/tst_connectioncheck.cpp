/*
 * Runs the route decision against made-up kernel tables and a resolver that records its questions,
 * so the result does not depend on the machine's own network. Each case writes both tables to
 * scratch files, builds a fresh check over them and compares one answer. The recorded host names
 * then show when a lookup took place.
 */
#include "launcher/update/connectioncheck.h"

#include "launcher/update/tests/updatesite.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

using namespace tarvix::launcher;
using namespace tarvix::launcher::test;

namespace {

// The reader skips the first line of the IPv4 table, so a table without this heading would lose
// its first route.
const std::string kV4Head = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
// Destination and mask are both zero, which gives prefix 0; flags 0003 include the up bit.
const std::string kV4Default = "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
// Flags 0002 lack the up bit, so this default route must be ignored.
const std::string kV4DefaultDown = "eth0\t00000000\t0101A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n";
const std::string kV4Lan = "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"; // 192.168.1.0/24
const std::string kV4Loopback = "lo\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n";
const std::string kV6Default = "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                               "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 eth0\n";
// What the kernel keeps without a network: a rejecting default on lo and link-local routes.
const std::string kV6Unreachable = "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                                   "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n";
// A usable route with prefix hex 40, that is 64. It makes the table non-empty without covering any
// IPv4 address.
const std::string kV6LinkLocal = "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
                                 "00000000000000000000000000000000 00000100 00000001 00000000 00000001 eth0\n";

} // namespace

TEST(ConnectionCheck, LoopbackAndSharedFoldersAlwaysPassOtherHostsNeedARoute)
{
    tarvix::test::ScratchFolder scratch;
    std::vector<QString> resolved;
    // Answers two known names and gives no address for others, so no real lookup is made.
    const auto resolver = [&](const QString& host) {
        resolved.push_back(host);
        if (host == u"updates.example.com")
            return std::vector<QHostAddress>{QHostAddress("203.0.113.7")};
        if (host == u"updates.lan")
            return std::vector<QHostAddress>{QHostAddress("192.168.1.20")};
        return std::vector<QHostAddress>{};
    };
    // Rows with empty tables that still pass show that loopback and file addresses are settled
    // before the tables are read. The last row has a default route and fails all the same, because
    // its text yields no host.
    const struct {
        const char* url;
        std::string v4, v6;
        bool passes;
    } cases[] = {
        {"http://127.0.0.1:8080/u.inf", "", "", true},
        {"http://update.corp/?mirror=127.0.0.1", "", "", true}, // holding "127.0.0.1" is enough
        {"http://localhost:8080/u.inf", "", "", true},
        {"http://[::1]/u.inf", "", "", true},
        {"http://127.8.0.2/u.inf", kV4Head, kV6Unreachable, true},
        {"file:///srv/update/update.inf", "", "", true},
        {"http://203.0.113.7/update.inf", kV4Head + kV4Lan + kV4Loopback, kV6Unreachable + kV6LinkLocal, false},
        {"http://updates.example.com/update.inf", kV4Head + kV4Lan, kV6Unreachable, false},
        {"http://updates.example.com/update.inf", kV4Head + kV4DefaultDown, "", false},
        {"http://updates.example.com/update.inf", kV4Head + kV4Default, "", true},
        {"https://updates.example.com/update.inf", kV4Head, kV6Default, true},
        {"http://192.168.1.20/update.inf", kV4Head + kV4Lan, "", true},
        {"http://updates.lan/update.inf", kV4Head + kV4Lan, "", true},
        {"http://updates.example.com/update.inf", "", "", false}, // no tables at all
        {"not a url", kV4Head + kV4Default, "", false},
    };
    for (const auto& c : cases) {
        // Both files are overwritten for each case, so no route is carried over from the one
        // before.
        writeBytes(scratch.path / "route", c.v4);
        writeBytes(scratch.path / "ipv6_route", c.v6);
        const TConnectionCheck check({scratch.path / "route", scratch.path / "ipv6_route", resolver});
        // Of the rows with updates.example.com, only the one with the LAN route and the rejecting
        // default leads to a lookup. A usable default route answers first, and the rows with no
        // usable route stop at the empty table.
        EXPECT_EQ(check.Passes(c.url), c.passes) << c.url << " with\n" << c.v4 << c.v6;
    }
    // Names are only looked up when a route other than a default one could serve them.
    EXPECT_EQ(std::count(resolved.begin(), resolved.end(), u"updates.example.com"), 1);
}
