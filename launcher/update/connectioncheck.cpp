/*
 * Decides from the kernel's route tables whether a transfer is worth trying, without contacting
 * the update host. Passes() first settles addresses that need no network, then reads the tables
 * afresh through routes() and looks for a default route. Only when there are routes but no default
 * one does it turn the host into addresses and compare them with each network. A name lookup,
 * which may be slow, is thus left to the end.
 */
#include "launcher/update/connectioncheck.h"

#include "launcher/update/filehash.h"

#include <QFile>
#include <QHostInfo>
#include <QUrl>

#include <array>
#include <bit>
#include <cstring>

namespace tarvix::launcher {

namespace {

// Route flags of the kernel's tables.
constexpr unsigned kRouteUp = 0x0001;
// A rejecting route is present in the table but refuses traffic, so it must not count as a
// connection.
constexpr unsigned kRouteReject = 0x0200;

// A table that cannot be opened gives no lines, so a system without IPv6 simply adds no routes.
QList<QByteArray> linesOf(const std::filesystem::path& file)
{
    QFile in(qtPath(file));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.readAll().split('\n');
}

bool usable(unsigned flags)
{
    return (flags & kRouteUp) && !(flags & kRouteReject);
}

} // namespace

TConnectionCheck::TConnectionCheck()
    : TConnectionCheck(Sources{})
{
}

TConnectionCheck::TConnectionCheck(Sources sources)
    : sources_(std::move(sources))
{
    // Filled in here so that Passes() can call the resolver without checking for an empty one.
    if (!sources_.resolve)
        sources_.resolve = [](const QString& host) {
            const QList<QHostAddress> found = QHostInfo::fromName(host).addresses();
            return std::vector<QHostAddress>(found.begin(), found.end());
        };
}

// /proc/net/route: "Iface Destination Gateway Flags RefCnt Use Metric Mask ..." with the
// addresses as the hex of their network-order bytes read as a host integer.
// /proc/net/ipv6_route: "dest prefix src prefix nexthop metric refcnt use flags iface".
std::vector<TConnectionCheck::Route> TConnectionCheck::routes() const
{
    std::vector<Route> found;
    const QList<QByteArray> v4 = linesOf(sources_.ipv4Routes);
    // Starts at 1 because the IPv4 table opens with a heading line; the IPv6 table has none.
    for (qsizetype i = 1; i < v4.size(); ++i) {
        const QList<QByteArray> f = v4[i].simplified().split(' ');
        bool ok1 = false, ok2 = false, ok3 = false;
        if (f.size() < 8)
            continue;
        const quint32 destination = f[1].toUInt(&ok1, 16);
        const unsigned flags = f[3].toUInt(&ok2, 16);
        const quint32 mask = f[7].toUInt(&ok3, 16);
        if (!ok1 || !ok2 || !ok3 || !usable(flags) || f[0] == "lo")
            continue;
        std::array<quint8, 4> bytes{}, maskBytes{};
        // Copying the integer back into memory restores network order on any host. On a
        // little-endian machine 0001A8C0 becomes the bytes C0 A8 01 00, which is 192.168.1.0.
        std::memcpy(bytes.data(), &destination, 4);
        std::memcpy(maskBytes.data(), &mask, 4);
        int prefix = 0;
        // Counting set bits does not depend on byte order: 00FFFFFF gives 24.
        for (quint8 b : maskBytes)
            prefix += std::popcount(b);
        found.push_back({QHostAddress((quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) |
                                      (quint32(bytes[2]) << 8) | bytes[3]),
                         prefix});
    }
    for (const QByteArray& line : linesOf(sources_.ipv6Routes)) {
        const QList<QByteArray> f = line.simplified().split(' ');
        bool ok1 = false, ok2 = false;
        if (f.size() < 10 || f[0].size() != 32)
            continue;
        // The prefix length is hexadecimal, so "40" means 64.
        const int prefix = f[1].toInt(&ok1, 16);
        const unsigned flags = f[8].toUInt(&ok2, 16);
        const QByteArray raw = QByteArray::fromHex(f[0]);
        if (!ok1 || !ok2 || raw.size() != 16 || !usable(flags) || f[9] == "lo")
            continue;
        found.push_back({QHostAddress(reinterpret_cast<const quint8*>(raw.constData())), prefix});
    }
    return found;
}

bool TConnectionCheck::Passes(const QString& url) const
{
    if (url.contains(QStringLiteral("127.0.0.1")))
        return true;
    const QUrl parsed(url);
    if (parsed.isLocalFile() || parsed.scheme() == u"file")
        return true;
    const QString host = parsed.host();
    if (host.isEmpty())
        return false;
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback())
        return true;
    const std::vector<Route> table = routes();
    // A default route of either protocol is enough, and the host is not looked up.
    for (const Route& r : table)
        if (r.prefix == 0)
            return true;
    if (table.empty())
        return false;
    std::vector<QHostAddress> addresses;
    if (const QHostAddress literal(host); !literal.isNull())
        addresses.push_back(literal);
    else
        addresses = sources_.resolve(host);
    for (const QHostAddress& a : addresses) {
        if (a.isLoopback())
            return true;
        for (const Route& r : table)
            if (r.network.protocol() == a.protocol() && a.isInSubnet(r.network, r.prefix))
                return true;
    }
    return false;
}

} // namespace tarvix::launcher
