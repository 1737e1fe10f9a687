/*
 * Tests the adapter queries on a scratch folder laid out like sysfs, so the results do not depend
 * on the real interfaces, and the other functions on the running system. Lambdas passed to the
 * constructor stand in for the driver's permanent-address answer. Host name, temporary folder and
 * root volume differ between machines, so only their form is checked.
 */
#include "platform/sysinfo/sysinfo.h"

#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace tarvix::sysinfo;
namespace fs = std::filesystem;

namespace {

struct FakeInterface {
    const char* name;
    int ifindex;
    int type;
    const char* address;
    bool device;
};

void write(const fs::path& file, const std::string& text)
{
    // The newline matches sysfs; the reader strips it, so an empty address becomes an empty line
    // that fails to parse.
    std::ofstream(file) << text << "\n";
}

// A /sys/class/net look-alike: one folder per interface, a `device` folder on the physical ones.
void makeTree(const fs::path& root, std::initializer_list<FakeInterface> interfaces)
{
    for (const FakeInterface& i : interfaces) {
        const fs::path dir = root / i.name;
        fs::create_directories(dir);
        write(dir / "ifindex", std::to_string(i.ifindex));
        write(dir / "type", std::to_string(i.type));
        write(dir / "address", i.address);
        // A plain folder will do, since only the entry's existence is tested.
        if (i.device)
            fs::create_directory(dir / "device");
    }
}

} // namespace

// Only zeth0 (2) and wlan0 (5) pass the filters. By name wlan0 would come first, so both
// expectations fail if the ifindex order is lost. br0 and veth9 lack only the device entry, aeth1
// has only a zero address against it, and tun0 has the wrong type.
TEST(NetworkAdapters, PhysicalAdaptersInIfindexOrder)
{
    tarvix::test::ScratchFolder scratch;
    makeTree(scratch.path,
        {
            {"lo", 1, 772, "00:00:00:00:00:00", false},
            {"zeth0", 2, 1, "00:1a:2b:3c:4d:5e", true},
            {"br0", 3, 1, "02:42:ac:11:00:01", false},
            {"veth9", 4, 1, "72:aa:bb:cc:dd:ee", false},
            {"wlan0", 5, 1, "a4:5e:60:01:02:03", true},
            {"aeth1", 6, 1, "00:00:00:00:00:00", true}, // no address yet
            {"tun0", 7, 65534, "", true},
        });
    std::map<std::string, MacAddress> burnt {{"zeth0", {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}}};
    const NetworkAdapters withPermanent(scratch.path, [&](const std::string& name) -> std::optional<MacAddress> {
        auto it = burnt.find(name);
        return it == burnt.end() ? std::nullopt : std::optional<MacAddress>(it->second);
    });
    EXPECT_EQ(withPermanent.lastPhysicalAddress(), "A4-5E-60-01-02-03");
    EXPECT_EQ(withPermanent.firstPermanentAddress(), "00-11-22-33-44-55");

    // A driver that will not tell its burnt-in address: the current one.
    const NetworkAdapters without(scratch.path, [](const std::string&) { return std::nullopt; });
    EXPECT_EQ(without.firstPermanentAddress(), "00-1A-2B-3C-4D-5E");
}

TEST(NetworkAdapters, NoPhysicalAdapterAnswersEmpty)
{
    tarvix::test::ScratchFolder scratch;
    // br0 has a valid type and address, so the missing device entry alone must exclude it.
    makeTree(scratch.path, {{"lo", 1, 772, "00:00:00:00:00:00", false}, {"br0", 2, 1, "02:42:ac:11:00:01", false}});
    const NetworkAdapters adapters(scratch.path);
    EXPECT_EQ(adapters.lastPhysicalAddress(), "");
    EXPECT_EQ(adapters.firstPermanentAddress(), "");
    EXPECT_EQ(NetworkAdapters(scratch.path / "missing").lastPhysicalAddress(), "");
}

TEST(SysInfo, MachineIdentityTexts)
{
    EXPECT_FALSE(computerName().empty());
    const std::string serial = volumeSerial("/");
    ASSERT_EQ(serial.size(), 8u);
    EXPECT_EQ(serial.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(volumeSerial("/no/such/volume"), "");
    EXPECT_EQ(tempFolder().back(), '/');
    // Covers zero padding and upper-case digits.
    EXPECT_EQ(macText({0x0a, 0xb0, 0, 0xff, 1, 2}), "0A-B0-00-FF-01-02");
}
