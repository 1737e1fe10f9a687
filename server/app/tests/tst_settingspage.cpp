// Setup.ini to the settings and backup pages and back.

#include "platform/text/encoding.h"
#include "server/app/connectionsettings.h"
#include "server/app/settingspage.h"
#include "tests/support/scratchfolder.h"

#include "database/databasefile.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace tarvix;
using namespace tarvix::server;
using tarvix::test::ScratchFolder;

// These are the texts before any load, and they differ from what LoadSettings gives without a
// file: two backup times instead of one, and a casher text instead of an empty one.
TEST(SettingsPage, InitialTextsOfANewWindow)
{
    const SettingsPageTexts page = InitialPageTexts();
    EXPECT_EQ(page.server, "127.0.0.1");
    EXPECT_EQ(page.port, "20800");
    EXPECT_EQ(page.casher, "Tarvix精简版");
    EXPECT_EQ(page.backupTimes, "01:00\n02:00");
    EXPECT_FALSE(page.backupStart);
}

// Each row is loaded from its own folder and the whole struct is compared, so a field that changes
// by accident fails the row too.
TEST(SettingsPage, LoadTable)
{
    // The braces fill server, password, port, casher, backup folder, start flag and backup times,
    // in that order. DBUSER has no place among them, which is why its value in the "every key" row
    // appears nowhere in the expected texts.
    const struct {
        const char* what;
        std::optional<std::string> file; // nothing: no Setup.ini
        SettingsPageTexts expected;
    } rows[] = {
        {"no file: the defaults, an empty account set and the one-character password", std::nullopt,
            {"127.0.0.1", "1", "20800", "", "", false, "01:00"}},
        {"empty file", "", {"127.0.0.1", "1", "20800", "", "", false, "01:00"}},
        {"every key",
            "[CONN]\r\nSERVER=db.local\r\nDBUSER=ignored\r\nDBPSD=secret\r\nSERVERPORT=20900\r\nCASHER=演示账套\r\n"
            "[BACKUP]\r\nSTART=1\r\nTIME=01:00;02:00;\r\nPATH=/var/backups\r\n",
            {"db.local", "secret", "20900", "演示账套", "/var/backups", true, "01:00\n02:00"}},
        {"times without the last ';' and with blanks", "[BACKUP]\r\nTIME=03:30; 04:45 ;;\r\n",
            {"127.0.0.1", "1", "20800", "", "", false, "03:30\n04:45"}},
        {"an empty TIME is no time at all", "[BACKUP]\r\nTIME=\r\n", {"127.0.0.1", "1", "20800", "", "", false, ""}},
        {"a port that is no number gives the default", "[CONN]\r\nSERVERPORT=abc\r\n",
            {"127.0.0.1", "1", "20800", "", "", false, "01:00"}},
    };
    for (const auto& row : rows) {
        ScratchFolder folder;
        const auto ini = folder.path / "Setup.ini";
        // An absent file and an empty one are different rows: nullopt writes nothing, while ""
        // creates a file without keys. Both must load as the same defaults.
        if (row.file) {
            ASSERT_TRUE(text::writeGb18030File(ini, *row.file));
        }
        // TIME is split at ';', its parts are trimmed and empty ones dropped, so "03:30; 04:45 ;;"
        // shows as two lines. A missing TIME gives the default 01:00, but a TIME present and empty
        // gives no line.
        EXPECT_EQ(SettingsPage(ini).LoadSettings(), row.expected) << row.what;
    }
}

// Checks both directions at once: the line as written to the file, then the page after reading it
// back, which may be tidier than what was saved.
TEST(SettingsPage, SaveAndLoadAgainTable)
{
    const struct {
        const char* what;
        SettingsPageTexts page;
        const char* timeLine; // as the file holds it
        SettingsPageTexts back; // what the page shows after loading it again
    } rows[] = {
        {"two times", {"127.0.0.1", "1", "20800", "演示账套", "/srv/bak", true, "01:00\n02:00"}, "TIME=01:00;02:00;",
            {"127.0.0.1", "1", "20800", "演示账套", "/srv/bak", true, "01:00\n02:00"}},
        {"blank lines and blanks dropped", {"h", "p", " 20900 ", "", "", false, "\n01:00 \r\n\n 02:00\n"},
            "TIME=01:00;02:00;", {"h", "p", "20900", "", "", false, "01:00\n02:00"}},
        {"no time", {"h", "p", "1", "", "", false, ""}, "TIME=\r\n", {"h", "p", "1", "", "", false, ""}},
        {"password with quotes and ';'", {"h", "p'w\";d", "65535", "x", "", false, "23:59"}, "TIME=23:59;",
            {"h", "p'w\";d", "65535", "x", "", false, "23:59"}},
    };
    for (const auto& row : rows) {
        ScratchFolder folder;
        const SettingsPage settings(folder.path / "Setup.ini");
        settings.SaveSettings(row.page);
        const std::string text = text::readGb18030File(settings.file()).text;
        // A substring search, so the row without times includes the line end: a bare "TIME=" would
        // also match a line that still lists times.
        EXPECT_NE(text.find(row.timeLine), std::string::npos) << row.what << "\n" << text;
        // The page has no text for the database user, yet the saved file must name one.
        EXPECT_NE(text.find("DBUSER=sa"), std::string::npos) << row.what;
        // Saving normalises the input: the port " 20900 " comes back as "20900", and "\n01:00
        // \r\n\n 02:00\n" as "01:00\n02:00".
        EXPECT_EQ(settings.LoadSettings(), row.back) << row.what;
    }
}

// Saving must merge the page into the settings already in the file. Building them from the page
// alone would lose DBTYPE and THREADS.
TEST(SettingsPage, KeepsWhatThePageDoesNotShow)
{
    ScratchFolder folder;
    const auto ini = folder.path / "Setup.ini";
    ASSERT_TRUE(text::writeGb18030File(ini, "[CONN]\r\nDBTYPE=PostgreSQL\r\nTHREADS=4\r\n"));
    SettingsPageTexts page = InitialPageTexts();
    // Differs from the initial 20800, so the last check proves that the page's value reached the
    // file.
    page.port = "20801";
    SettingsPage(ini).SaveSettings(page);
    // Read through ServerSettings because the page's texts carry neither the database type nor the
    // thread count.
    const auto saved = ServerSettings::load(ini);
    EXPECT_EQ(saved.dbType, "PostgreSQL");
    EXPECT_EQ(saved.threads, 4);
    EXPECT_EQ(saved.port, 20801);
}

// Accepts 1 to 65535, with both edges and their outer neighbours 0 and 65536 in the table. Blanks
// around the number are dropped, but one inside it refuses the text, and a number too large for an
// int gives nothing instead of wrapping round.
TEST(SettingsPage, PortTable)
{
    const struct {
        const char* text;
        std::optional<int> port;
    } rows[] = {
        {"20800", 20800},
        {" 20800 ", 20800},
        {"1", 1},
        {"65535", 65535},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"65536", std::nullopt},
        {"-1", std::nullopt},
        {"abc", std::nullopt},
        {"20 800", std::nullopt},
        {"20800x", std::nullopt},
        {"$50", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ParsePort(row.text), row.port) << '"' << row.text << '"';
}

TEST(SettingsPage, ABadPortIsRefusedAndNothingIsWritten)
{
    ScratchFolder folder;
    const SettingsPage settings(folder.path / "Setup.ini");
    SettingsPageTexts page = InitialPageTexts();
    page.port = "0";
    EXPECT_THROW(settings.SaveSettings(page), std::invalid_argument);
    // The folder held no Setup.ini before, so its absence shows that the port is checked before
    // the file is opened for writing.
    EXPECT_FALSE(std::filesystem::exists(settings.file()));
}

// The stages share one database path and build on each other: each puts a different file there, so
// their order matters.
TEST(TestDatabase, Table)
{
    ScratchFolder folder;
    const ServerSettings settings;
    const auto file = database::databasePath(folder.path);
    // Missing: nothing is created by the test.
    EXPECT_FALSE(TestDatabaseConnection(settings, folder.path));
    // Opening a database can create its file, so the false answer alone would not show that the
    // folder was left untouched.
    EXPECT_FALSE(std::filesystem::exists(file));
    // Not a database.
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the connection is tried.
    std::ofstream(file) << "not a database at all, just some text that is long enough";
    EXPECT_FALSE(TestDatabaseConnection(settings, folder.path));
    // A database without the system's tables.
    std::filesystem::remove(file);
    db::openConnection(database::databaseSettings(folder.path))->execute("CREATE TABLE Other (i INTEGER)");
    EXPECT_FALSE(TestDatabaseConnection(settings, folder.path));
    // The system's database.
    std::filesystem::remove(file);
    database::createDatabaseIfMissing(database::databaseSettings(folder.path));
    EXPECT_TRUE(TestDatabaseConnection(settings, folder.path));
    // An unknown backend.
    ServerSettings unknown;
    // The valid database from the stage before is still in place, so only the backend's name can
    // cause the refusal.
    unknown.dbType = "Oracle";
    EXPECT_FALSE(TestDatabaseConnection(unknown, folder.path));
}
