// Backup files: their names, the deletion of the day 31 days back, the refusal of no folder.

#include "platform/text/datetime.h"
#include "server/core/backup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <unistd.h>

using namespace tarvix;
namespace fs = std::filesystem;

namespace {

// The folder name joins process id and test name, so tests running side by side do not see each
// other's files.
struct Scratch {
    Scratch()
        : path(fs::path(testing::TempDir())
            / ("tarvix_backup_" + std::to_string(::getpid()) + "_"
                + testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        // Process ids come round again, so a folder left by a run that broke off is emptied before
        // its files can be counted.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Scratch() { fs::remove_all(path); }
    void touch(const std::string& name) const { std::ofstream(path / name) << "x"; }
    std::set<std::string> files() const
    {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(path))
            names.insert(e.path().filename().string());
        return names;
    }
    fs::path path;
};

} // namespace

TEST(Backup, FileNameCarriesDateAndMinute)
{
    // Seconds and milliseconds are cut off, not rounded: 01:00:59.999 still gives 0100.
    EXPECT_EQ(server::BackupFileName("/b", "Tarvix_Express", text::encodeDateTime({2024, 3, 5, 1, 0, 59, 999})),
        fs::path("/b/Tarvix_Express_202403050100.bak"));
}

TEST(Backup, OnlyThisDatabasesBackupsOfTheDay31DaysBackAreDeleted)
{
    Scratch dir;
    const std::set<std::string> keep = {
        "Tarvix_Express_202403040100.bak", // a day earlier
        "Tarvix_Express_202403060100.bak", // a day later
        "Other_202403050100.bak", // another database
        "tarvix_express_202403050100.bak", // letter case counts
        "Tarvix_Express_202403050100.txt", // not a backup
        "Tarvix_Express_202404050100.bak", // today's
    };
    for (const auto& name : keep)
        dir.touch(name);
    dir.touch("Tarvix_Express_202403050100.bak");
    dir.touch("Tarvix_Express_202403052359.bak");

    // March has 31 days, so 31 days before 5 April 2024 is 5 March. Both 0100 and 2359 of that day
    // go: the date decides, not the time of the call.
    EXPECT_TRUE(server::DeleteOldBackups(dir.path, "Tarvix_Express", text::encodeDateTime({2024, 4, 5, 1, 0, 0, 0})));
    // Comparing the whole set catches a file deleted by mistake as well as one left behind.
    EXPECT_EQ(dir.files(), keep);
}

TEST(Backup, FolderWithoutBackupsAnswersFalse)
{
    Scratch dir;
    dir.touch("notes.txt");
    // Nothing to delete and no such folder both answer false; neither throws.
    EXPECT_FALSE(server::DeleteOldBackups(dir.path, "Tarvix_Express", text::now()));
    EXPECT_FALSE(server::DeleteOldBackups(dir.path / "missing", "Tarvix_Express", text::now()));
}

TEST(Backup, NoFolderIsRefusedRatherThanWritingToTheRoot)
{
    db::ConnectionSettings settings;
    settings.path = ":memory:";
    // An empty folder name has to end in an exception, unlike the missing folder above, which is
    // merely answered with false.
    EXPECT_THROW(server::BackupDatabase(settings, "", "Tarvix_Express", text::now()), std::runtime_error);
}
