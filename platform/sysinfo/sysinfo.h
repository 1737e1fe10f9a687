#pragma once

// What the client tells the server about the machine it runs on: its name, its network adapters'
// addresses and a volume serial number. Answers are empty texts when the system will not tell.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvix::sysinfo {

using MacAddress = std::array<std::uint8_t, 6>;

// The host name; empty when it cannot be read.
std::string computerName();

// The folder for temporary files ($TMPDIR, else /tmp) with its trailing separator.
std::string tempFolder();

// Low 32 bits of the file-system id of the volume holding `path`, as 8 upper-case hex digits;
// empty when the volume cannot be asked.
std::string volumeSerial(const std::filesystem::path& path = "/");

// "00-1A-2B-3C-4D-5E".
std::string macText(const MacAddress& address);

// The burnt-in address of an interface by name, as the driver reports it; none when it will not.
using PermanentAddressQuery = std::function<std::optional<MacAddress>(const std::string& interfaceName)>;
std::optional<MacAddress> ethtoolPermanentAddress(const std::string& interfaceName);

// The network interfaces under a sysfs class folder. Physical Ethernet adapters are those with a
// `device` link (loopback, bridges, veth and tunnels have none), type 1 and an address that is
// not all zero; they are taken in ifindex order.
class NetworkAdapters {
public:
    explicit NetworkAdapters(std::filesystem::path root = "/sys/class/net",
        PermanentAddressQuery permanentAddress = ethtoolPermanentAddress);

    // The current address of the last physical adapter; empty when there is none.
    std::string lastPhysicalAddress() const;
    // The permanent address of the first physical adapter (its current address when the driver
    // will not tell); empty when there is none.
    std::string firstPermanentAddress() const;

private:
    struct Adapter {
        long index = 0;
        std::string name;
        MacAddress address {};
    };
    std::vector<Adapter> physicalAdapters() const;

    std::filesystem::path root_;
    PermanentAddressQuery permanentAddress_;
};

} // namespace tarvix::sysinfo
