/*
 * Answers questions about the machine from system calls, the environment and sysfs, turning
 * failures into empty results. The file helpers give an empty optional for what cannot be read or
 * parsed, and physicalAdapters skips an interface on that basis. Both address queries rebuild its
 * sorted list on each call, so nothing is cached between them. The permanent-address query is
 * passed in, so adapters can be listed from another folder without asking a driver.
 */
#include "platform/sysinfo/sysinfo.h"

#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace tarvix::sysinfo {

namespace {

std::optional<std::string> firstLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    return line;
}

std::optional<long> integerIn(const std::filesystem::path& file)
{
    const auto line = firstLine(file);
    if (!line)
        return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(line->c_str(), &end, 10);
    // No digits at all leaves end at the start. Text after the digits is ignored, so "12abc" gives
    // 12.
    if (end == line->c_str())
        return std::nullopt;
    return value;
}

// "00:1a:2b:3c:4d:5e" as sysfs writes it.
std::optional<MacAddress> parseMac(const std::string& text)
{
    MacAddress address {};
    unsigned values[6];
    // Catches trailing text: "00:1a:2b:3c:4d:5e:6f" converts seven items instead of six and is
    // rejected, so longer hardware addresses are not cut short.
    char rest = 0;
    if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &values[0], &values[1], &values[2], &values[3],
            &values[4], &values[5], &rest)
        != 6)
        return std::nullopt;
    for (int i = 0; i < 6; ++i)
        address[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(values[i]);
    return address;
}

bool allZero(const MacAddress& address)
{
    return std::all_of(address.begin(), address.end(), [](std::uint8_t b) { return b == 0; });
}

} // namespace

std::string computerName()
{
    // Zero-filled and offered one byte short, so the name stays terminated even if it is
    // truncated.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::string tempFolder()
{
    const char* dir = std::getenv("TMPDIR");
    std::string folder = dir && *dir ? dir : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

std::string volumeSerial(const std::filesystem::path& path)
{
    struct statvfs info { };
    if (::statvfs(path.c_str(), &info) != 0)
        return {};
    char text[9];
    // Eight digits and the terminator fill the nine bytes exactly; the mask keeps the value from
    // needing more.
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(info.f_fsid & 0xFFFFFFFFu));
    return text;
}

std::string macText(const MacAddress& address)
{
    char text[18];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", address[0], address[1], address[2], address[3],
        address[4], address[5]);
    return text;
}

std::optional<MacAddress> ethtoolPermanentAddress(const std::string& interfaceName)
{
    // IFNAMSIZ counts the terminator. A shorter name leaves a zero byte in the cleared ifr_name
    // after the copy below.
    if (interfaceName.empty() || interfaceName.size() >= IFNAMSIZ)
        return std::nullopt;
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return std::nullopt;
    // The request header is followed by room for the address.
    alignas(ethtool_perm_addr) unsigned char buffer[sizeof(ethtool_perm_addr) + 32] = {};
    auto* request = reinterpret_cast<ethtool_perm_addr*>(buffer);
    request->cmd = ETHTOOL_GPERMADDR;
    // Going in, this is the room offered after the header; on success the kernel replaces it with
    // the address length, which must be 6.
    request->size = 32;
    ifreq ifr {};
    std::memcpy(ifr.ifr_name, interfaceName.c_str(), interfaceName.size());
    ifr.ifr_data = reinterpret_cast<char*>(buffer);
    const int rc = ::ioctl(fd, SIOCETHTOOL, &ifr);
    ::close(fd);
    if (rc != 0 || request->size != 6)
        return std::nullopt;
    MacAddress address {};
    std::memcpy(address.data(), buffer + sizeof(ethtool_perm_addr), 6);
    // An all-zero answer counts as none, so the caller falls back to the current address.
    if (allZero(address))
        return std::nullopt;
    return address;
}

NetworkAdapters::NetworkAdapters(std::filesystem::path root, PermanentAddressQuery permanentAddress)
    : root_(std::move(root))
    , permanentAddress_(std::move(permanentAddress))
{ }

std::vector<NetworkAdapters::Adapter> NetworkAdapters::physicalAdapters() const
{
    std::vector<Adapter> adapters;
    std::error_code ec;
    // With the error code, a root that cannot be opened gives an empty range and so an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(root_, ec)) {
        const std::filesystem::path dir = entry.path();
        // Looks at the link itself, so it counts even if its target cannot be resolved.
        if (!std::filesystem::exists(std::filesystem::symlink_status(dir / "device", ec)))
            continue;
        if (integerIn(dir / "type") != 1)
            continue;
        const auto index = integerIn(dir / "ifindex");
        const auto line = firstLine(dir / "address");
        const auto address = line ? parseMac(*line) : std::nullopt;
        if (!index || !address || allZero(*address))
            continue;
        adapters.push_back({*index, dir.filename().string(), *address});
    }
    // Directory order is unspecified; the sort is what gives front() and back() their meaning for
    // the two queries.
    std::sort(adapters.begin(), adapters.end(), [](const Adapter& a, const Adapter& b) { return a.index < b.index; });
    return adapters;
}

std::string NetworkAdapters::lastPhysicalAddress() const
{
    const auto adapters = physicalAdapters();
    return adapters.empty() ? std::string() : macText(adapters.back().address);
}

std::string NetworkAdapters::firstPermanentAddress() const
{
    const auto adapters = physicalAdapters();
    if (adapters.empty())
        return {};
    const Adapter& first = adapters.front();
    // An empty function and a query without an answer both end at the current address.
    if (permanentAddress_)
        if (const auto permanent = permanentAddress_(first.name))
            return macText(*permanent);
    return macText(first.address);
}

} // namespace tarvix::sysinfo
