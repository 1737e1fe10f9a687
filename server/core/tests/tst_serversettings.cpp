/*
 * Checks the server settings against real ini files: the defaults load gives for a missing file,
 * and what save writes and load reads back. Each test works on its own scratch file, which is
 * absent at the start. The second test looks at the raw text and the file's permissions between
 * save and load, so a mistake that both make alike still shows.
 */
#include "platform/text/encoding.h"
#include "server/core/serversettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using tarvix::server::ServerSettings;
namespace fs = std::filesystem;

namespace {

struct ScratchFile {
    // Process id and test name keep parallel runs apart. An earlier leftover is removed, as both
    // tests start from a missing file.
    ScratchFile()
        : path(fs::path(testing::TempDir())
            / ("tarvix_setup_" + std::to_string(::getpid()) + "_"
                + testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini"))
    {
        fs::remove(path);
    }
    ~ScratchFile() { fs::remove(path); }
    fs::path path;
};

} // namespace

TEST(ServerSettings, MissingFileGivesTheDefaults)
{
    ScratchFile file;
    const auto s = ServerSettings::load(file.path);
    EXPECT_EQ(s.server, "127.0.0.1");
    EXPECT_EQ(s.port, 20800);
    EXPECT_EQ(s.casher, "");
    EXPECT_EQ(s.dbPassword.size(), 1u);
    EXPECT_FALSE(s.backupStart);
    EXPECT_EQ(s.backupTimes, std::vector<std::string> {"01:00"});
    EXPECT_EQ(s.backupPath, "");
    EXPECT_EQ(s.dbType, "SQLite");
    EXPECT_EQ(s.sqlTimeout, 60);
    EXPECT_EQ(s.listenAddress, "0.0.0.0");
}

// A Setup.ini saved where there was none is private (it holds a password); one the administrator
// made keeps the mode they gave it.
TEST(ServerSettings, SavedSettingsReadBackAndKeepTheFilesMode)
{
    ScratchFile file;
    ServerSettings {}.save(file.path);
    EXPECT_EQ(fs::status(file.path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // Removed so that the next save meets a file it did not create.
    fs::remove(file.path);
    // Something of another program's in the file survives the save.
    ASSERT_TRUE(tarvix::text::writeGb18030File(file.path, "[OTHER]\r\nKEEP=1\r\n"));
    ServerSettings s;
    s.casher = "演示账套";
    s.port = 20900;
    // Both kinds of quote must pass through the ini text unchanged.
    s.dbPassword = "p'w\"d";
    s.backupStart = true;
    s.backupTimes = {"01:00", "02:00"};
    s.backupPath = "/var/backups/tarvix";
    s.sqlTimeout = 5;
    s.listenAddress = "127.0.0.1";
    // Wider than the owner-only mode of a new file, so a save that reset the mode would be caught.
    const auto shared = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(file.path, shared, fs::perm_options::replace);
    s.save(file.path);

    const auto text = tarvix::text::readGb18030File(file.path).text;
    // The list ends in a semicolon too.
    EXPECT_NE(text.find("TIME=01:00;02:00;"), std::string::npos);
    // The test sets no user; this is the default written out.
    EXPECT_NE(text.find("DBUSER=sa"), std::string::npos);
    EXPECT_NE(text.find("KEEP=1"), std::string::npos);
    EXPECT_NE(text.find("START=1"), std::string::npos);
    EXPECT_EQ(fs::status(file.path).permissions(), shared);

    const auto back = ServerSettings::load(file.path);
    EXPECT_EQ(back.casher, "演示账套");
    EXPECT_EQ(back.port, 20900);
    EXPECT_EQ(back.dbPassword, "p'w\"d");
    EXPECT_TRUE(back.backupStart);
    EXPECT_EQ(back.backupTimes, (std::vector<std::string> {"01:00", "02:00"}));
    EXPECT_EQ(back.backupPath, "/var/backups/tarvix");
    EXPECT_EQ(back.sqlTimeout, 5);
    EXPECT_EQ(back.listenAddress, "127.0.0.1");
}
