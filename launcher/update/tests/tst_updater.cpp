// The updater against a real HTTP server on 127.0.0.1 over a temporary install.

#include "launcher/update/updater.h"

#include "launcher/update/filehash.h"
#include "launcher/update/updatelog.h"
#include "launcher/update/updatepublisher.h"
#include "launcher/update/tests/updatesite.h"
#include "platform/text/encoding.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <QLockFile>
#include <QRegularExpression>

using namespace tarvix;
using namespace tarvix::launcher;
using namespace tarvix::launcher::test;

namespace {

// An install at root: bin/Moxbel (old), Ico/Item.ico (old), readme.txt, the launcher Tarvix.
// The site publishes new bin/Moxbel and Ico/Item.ico, the same readme.txt and a new file in a
// new folder, with a blank and '#' in its name.
class UpdaterTest : public testing::Test {
protected:
    // The test framework builds a new fixture for every test, so each one starts from this install
    // and site, whatever another test did to its own.
    UpdaterTest()
    {
        coreApplication();
        writeBytes(root / "bin" / "Moxbel", "old client");
        fs::permissions(root / "bin" / "Moxbel", fs::perms(0755));
        writeBytes(root / "Ico" / "Item.ico", "old icon");
        writeBytes(root / "readme.txt", "unchanged");
        writeBytes(root / "Tarvix", "launcher 1");

        writeBytes(site / "bin" / "Moxbel", "new client, longer than the old one");
        // Differs from the installed 0755, so that a replaced file shows whether it took the
        // published mode or kept its old one.
        fs::permissions(site / "bin" / "Moxbel", fs::perms(0750));
        writeBytes(site / "Ico" / "Item.ico", "new icon");
        writeBytes(site / "readme.txt", "unchanged");
        writeBytes(site / "Package" / "说明 #1.txt", "新文件");
    }

    // Call this once the site's files are in place: the hashes are taken now, and a file changed
    // later no longer matches its entry. The shared folder test uses that to get a damaged copy.
    void publish(const fs::path& launcher = {})
    {
        TUpdatePublisher::Write(site, TUpdatePublisher::Scan(site, launcher, "5.3.1", "2026-03-01 10:00"));
    }

    // Makes a new log and a new updater each time, as a new start of the launcher would. What one
    // run leaves for the next is therefore only what lies on disk.
    UpdateOutcome run(const std::string& url, bool selfUpdate = true, int timeoutMs = 10000)
    {
        TUpdateLog log(root);
        TUpdater updater({root, root / "Tarvix", selfUpdate, timeoutMs}, log);
        // Steps are kept as "name position/size" and add up over several runs unless the test
        // clears them, so back() is the last step of the latest run.
        updater.SetProgress([this](const std::string& file, std::int64_t position, std::int64_t size) {
            progress.push_back(file + " " + std::to_string(position) + "/" + std::to_string(size));
        });
        return updater.Run(QUrl(QString::fromStdString(url)));
    }

    std::string log() const { return text::readGb18030File(root / "WUPDATE.LOG").text; }

    // The install as the user sees it, the log aside.
    std::map<std::string, std::string> installed() const
    {
        // Failed runs write to the log as well, so it would spoil every comparison of the install
        // before and after.
        auto tree = snapshot(root);
        tree.erase("WUPDATE.LOG");
        return tree;
    }

    // Has to stay the first member: members are initialised in the order they are declared, and
    // root and site are built from its path.
    tarvix::test::ScratchFolder scratch;
    fs::path root = scratch.path / "root";
    fs::path site = scratch.path / "site";
    std::vector<std::string> progress;
};

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(UpdaterTest, ReplacesChangedFilesWithTheirModeAndAddsNewOnes)
{
    publish();
    UpdateSite server(site);
    ASSERT_EQ(run(server.url("update.inf")), UpdateOutcome::Updated);

    EXPECT_EQ(readBytes(root / "bin" / "Moxbel"), "new client, longer than the old one");
    EXPECT_EQ(fs::status(root / "bin" / "Moxbel").permissions(), fs::perms(0750));
    EXPECT_EQ(readBytes(root / "Ico" / "Item.ico"), "new icon");
    EXPECT_EQ(readBytes(root / "Package" / "说明 #1.txt"), "新文件");
    // Published without a launcher, so the installed one has to stay as it is.
    EXPECT_EQ(readBytes(root / "Tarvix"), "launcher 1");
    EXPECT_EQ(server.requests("readme.txt"), 0); // unchanged: not fetched
    // Nothing may stay behind after a success, since a journal found at the next start is taken
    // for a swap cut short.
    EXPECT_FALSE(fs::exists(root / ".wupdate"));
    EXPECT_FALSE(fs::exists(root / ".wupdate.lock"));

    const std::string text = log();
    EXPECT_TRUE(contains(text, "版本 5.3.1，日期 2026-03-01 10:00")) << text;
    EXPECT_TRUE(contains(text, "已更新 bin/Moxbel")) << text;
    EXPECT_TRUE(contains(text, "已新增 Package/说明 #1.txt")) << text;
    // Two files replaced and one added; the unchanged readme.txt is not counted.
    EXPECT_TRUE(contains(text, "升级完成：3 个文件")) << text;
    // Lines start with the date and time.
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d 升级控制文件 )")
                    .match(QString::fromStdString(text))
                    .hasMatch())
        << text;
    // Sizes are in bytes: the three Chinese characters in this file take 3 bytes each in UTF-8,
    // which makes 9.
    EXPECT_TRUE(std::find(progress.begin(), progress.end(), "说明 #1.txt 9/9") != progress.end());
    // Moxbel is the last one because the published list is in byte order: Ico, Package, then bin.
    EXPECT_EQ(progress.back(), "Moxbel 35/35");
    EXPECT_TRUE(progress.front().starts_with("update.inf "));

    // The next start finds nothing to do.
    progress.clear();
    EXPECT_EQ(run(server.url("update.inf")), UpdateOutcome::Unchanged);
    EXPECT_TRUE(contains(log(), "文件都已是最新"));
    // Still the one request of the first run: the second run found the installed file up to date
    // and did not fetch it again.
    EXPECT_EQ(server.requests("bin/Moxbel"), 1);
}

TEST_F(UpdaterTest, ADamagedUnsignedOrUnreachableUpdateLeavesEveryFileAsItWas)
{
    publish();
    const std::string unsigned_ = "[Update]\r\nVersion=9\r\n[Files]\r\nreadme.txt=3;" + std::string(64, 'a') + "\r\n";
    // The first entry is good and the second climbs out of the install. Were entries applied one
    // at a time, the icon would already be replaced when the second is refused.
    const std::string unsafe = "[Update]\r\nSignature=" + std::string(TUpdateManifest::Signature) +
                               "\r\n[Files]\r\nIco/Item.ico=8;" + *sha256OfFile(site / "Ico" / "Item.ico") +
                               "\r\n../escape.txt=1;" + std::string(64, 'a') + "\r\n";
    const struct {
        const char* what;
        // For the file whose reply is spoilt. The rows that replace the control file leave it
        // empty, and no row does both.
        std::string path;
        UpdateSite::Fault fault;
        std::string body; // served for update.inf instead of the published one
        const char* logged;
    } cases[] = {
        {"control file missing", "update.inf", UpdateSite::Fault::NotFound, "", "update.inf 失败"},
        {"file missing", "bin/Moxbel", UpdateSite::Fault::NotFound, "", "bin/Moxbel 失败"},
        {"truncated", "bin/Moxbel", UpdateSite::Fault::Truncated, "", "bin/Moxbel"},
        {"wrong bytes", "bin/Moxbel", UpdateSite::Fault::WrongBytes, "", "bin/Moxbel 的校验值不符"},
        {"longer than declared", "bin/Moxbel", UpdateSite::Fault::OverLong, "", "超过应有的 35 字节"},
        {"longer, no length given", "bin/Moxbel", UpdateSite::Fault::OverLongStream, "", "超过应有的 35 字节"},
        {"stalled", "bin/Moxbel", UpdateSite::Fault::Stall, "", "传输超时"},
        {"redirected to a file", "bin/Moxbel", UpdateSite::Fault::RedirectToFile, "", "bin/Moxbel 失败"},
        {"unsigned", "", UpdateSite::Fault::None, unsigned_, "升级控制文件没有签名"},
        {"unsafe target", "", UpdateSite::Fault::None, unsafe, "../escape.txt 的位置不安全"},
    };
    // Taken once for the whole table, so a change left behind by one row also shows in the rows
    // after it.
    const auto before = installed();
    for (const auto& c : cases) {
        // Otherwise the messages of an earlier row could satisfy the checks of this one.
        fs::remove(root / "WUPDATE.LOG");
        // A new server for each row, so that a fault set for one does not carry over to the next.
        UpdateSite server(site);
        if (!c.path.empty())
            server.setFault(c.path, c.fault);
        if (!c.body.empty())
            server.setBodies("update.inf", {c.body});
        // The short timeout is for the stalled row, which would hold the test up for the usual ten
        // seconds.
        EXPECT_EQ(run(server.url("update.inf"), true, 500), UpdateOutcome::Failed) << c.what;
        EXPECT_EQ(installed(), before) << c.what;
        const std::string text = log();
        EXPECT_TRUE(contains(text, c.logged)) << c.what << ":\n" << text;
        EXPECT_TRUE(contains(text, "升级未进行：")) << c.what << ":\n" << text;
        EXPECT_TRUE(contains(text, "已安装的文件没有改动")) << c.what << ":\n" << text;
    }
}

TEST_F(UpdaterTest, ASwapFailingOnItsSecondTargetPutsTheFirstBack)
{
    publish();
    // Files go in order: Ico/Item.ico, then Package/说明 #1.txt, where a folder of the user's stands.
    writeBytes(root / "Package" / "说明 #1.txt" / "notes", "the user's");
    // Taken with the user's folder already in place, so the rollback has to leave that folder and
    // its notes alone too.
    const auto before = installed();
    UpdateSite server(site);
    // Every download is good here; the failure comes only when the files are put in place.
    EXPECT_EQ(run(server.url("update.inf")), UpdateOutcome::Failed);

    EXPECT_EQ(installed(), before);
    EXPECT_FALSE(fs::exists(root / ".wupdate"));
    const std::string text = log();
    // Shows that the icon really was replaced at first. Without this line, an updater that gave up
    // before the swap would pass the comparison above as well.
    EXPECT_TRUE(contains(text, "已更新 Ico/Item.ico")) << text;
    EXPECT_TRUE(contains(text, "无法替换 Package/说明 #1.txt：那里是一个目录")) << text;
    EXPECT_TRUE(contains(text, "已恢复 Ico/Item.ico")) << text;
    EXPECT_TRUE(contains(text, "回滚完成")) << text;
}

TEST_F(UpdaterTest, ASwapCutShortIsRolledBackAtTheNextStart)
{
    // What a crash after two of three steps leaves: the icon replaced (the old one in the
    // backup folder), a new folder with its new file, the journal.
    const fs::path work = root / ".wupdate";
    writeBytes(work / "backup" / "0", "old icon");
    writeBytes(root / "Ico" / "Item.ico", "new icon");
    writeBytes(root / "Plugins" / "new.so", "new plug-in");
    writeBytes(root / "Plugins" / "kept.txt", "");
    fs::remove(root / "Plugins" / "kept.txt");
    // The journal lists the whole swap, including the step for bin/Moxbel that was never reached.
    // There is no backup/2 on disk, so the rollback has to accept a missing backup and leave that
    // file alone. The Plugins folder can be removed only after new.so is out of it, so its entry
    // cannot be undone first.
    TUpdateJournal(root, work)
        .Write({{TUpdateJournal::Kind::Replaced, "Ico/Item.ico", "backup/0", ""},
                {TUpdateJournal::Kind::Folder, "Plugins", "", ""},
                {TUpdateJournal::Kind::New, "Plugins/new.so", "", *sha256OfFile(root / "Plugins" / "new.so")},
                {TUpdateJournal::Kind::Replaced, "bin/Moxbel", "backup/2", ""}}); // not reached

    publish();
    UpdateSite server(site);
    // The rollback does not use up the start: the same run goes on to a normal update and reports
    // that one's outcome.
    ASSERT_EQ(run(server.url("update.inf")), UpdateOutcome::Updated);
    const std::string text = log();
    const auto rolledBack = text.find("已恢复 Ico/Item.ico");
    EXPECT_NE(rolledBack, std::string::npos) << text;
    EXPECT_TRUE(contains(text, "上次升级在替换文件时中断，回滚")) << text;
    EXPECT_TRUE(contains(text, "已删除新增的 Plugins/new.so")) << text;
    EXPECT_TRUE(contains(text, "已删除新建的目录 Plugins")) << text;
    EXPECT_LT(rolledBack, text.find("已更新 Ico/Item.ico")); // first undone, then updated afresh
    EXPECT_FALSE(fs::exists(root / "Plugins"));
    // The rollback had nothing to put back here, and the update that followed replaced the file as
    // usual.
    EXPECT_EQ(readBytes(root / "bin" / "Moxbel"), "new client, longer than the old one");
    EXPECT_FALSE(fs::exists(work));
}

TEST_F(UpdaterTest, AJournalThatCannotBeReadKeepsEverythingForALook)
{
    // The entry names an absolute path outside the install. Following it would move the backup
    // over a file that is none of the launcher's business, so the journal as a whole counts as
    // unreadable.
    writeBytes(root / ".wupdate" / "journal", "replaced\t/etc/passwd\tbackup/0\n");
    writeBytes(root / ".wupdate" / "backup" / "0", "someone's file");
    publish();
    UpdateSite server(site);
    const auto before = installed();
    // With an unreadable journal the updater cannot know which files were already replaced, so it
    // neither rolls back nor goes on.
    EXPECT_EQ(run(server.url("update.inf")), UpdateOutcome::Failed);
    EXPECT_EQ(installed(), before);
    // It stops before asking for the control file, so nothing new is laid over an install in an
    // unknown state.
    EXPECT_EQ(server.requests("update.inf"), 0);
    EXPECT_TRUE(contains(log(), "上次升级未完成，其记录无法读取")) << log();
}

TEST_F(UpdaterTest, AnotherLauncherAtWorkOnTheFolderIsLeftAlone)
{
    // Its swap in progress looks like one cut short: taking it for one would undo it midway.
    writeBytes(root / ".wupdate" / "journal", "replaced\tIco/Item.ico\tbackup/0\n");
    writeBytes(root / ".wupdate" / "backup" / "0", "the other's backup");
    QLockFile other(qtPath(root / ".wupdate.lock"));
    // Taken before the run and held to the end of the test. The 0 means that the call does not
    // wait if the lock is in use.
    ASSERT_TRUE(other.tryLock(0));
    publish();
    UpdateSite server(site);
    const auto before = installed();

    EXPECT_EQ(run(server.url("update.inf")), UpdateOutcome::Failed);
    EXPECT_EQ(installed(), before);
    // The lock is looked at before anything is fetched, so a second launcher costs the server no
    // request.
    EXPECT_EQ(server.requests("update.inf"), 0);
    EXPECT_TRUE(contains(log(), "另一个升级程序正在处理此目录"));
}

TEST_F(UpdaterTest, TheLauncherIsReplacedLastAndOnlyWhenAllowed)
{
    writeBytes(site / "Tarvix", "launcher 2");
    fs::permissions(site / "Tarvix", fs::perms(0755));
    // Naming the launcher puts it in the manifest's own [Launcher] entry, not among the files.
    publish(site / "Tarvix");
    UpdateSite server(site);

    // Not being allowed to replace the launcher is no failure: the other files are updated, and
    // the log says why the launcher was left.
    EXPECT_EQ(run(server.url("update.inf"), false), UpdateOutcome::Updated);
    EXPECT_EQ(readBytes(root / "Tarvix"), "launcher 1");
    EXPECT_TRUE(contains(log(), "启动程序在本次启动中已更新过一次，不再更新"));

    // The files are current after the run above, so only the launcher is left to fetch. It has an
    // outcome of its own, which lets the caller tell that the program now running is no longer the
    // one on disk.
    EXPECT_EQ(run(server.url("update.inf"), true), UpdateOutcome::LauncherReplaced);
    EXPECT_EQ(readBytes(root / "Tarvix"), "launcher 2");
    EXPECT_EQ(fs::status(root / "Tarvix").permissions(), fs::perms(0755));
    EXPECT_EQ(progress.back(), "Tarvix 10/10");
}

TEST_F(UpdaterTest, ASharedFolderServesAsWellAsAWebServer)
{
    publish();
    // No server is started in this test: the updater gets a file address and reads the site folder
    // directly.
    const std::string url = QUrl::fromLocalFile(QString::fromStdString((site / "update.inf").string())).toString().toStdString();
    EXPECT_EQ(run(url), UpdateOutcome::Updated);
    EXPECT_EQ(readBytes(root / "Package" / "说明 #1.txt"), "新文件");

    // A damaged copy in the folder is refused like a damaged download.
    writeBytes(site / "Ico" / "Item.ico", "NEW icon");
    // The installed icon has to differ from the published one, or it would not be fetched and the
    // damaged copy would go unseen. "NEW icon" has the same 8 bytes in length as "new icon", so
    // only the hash gives it away.
    writeBytes(root / "Ico" / "Item.ico", "older icon");
    EXPECT_EQ(run(url), UpdateOutcome::Failed);
    EXPECT_EQ(readBytes(root / "Ico" / "Item.ico"), "older icon");
}

// Uses no fixture, because ControlUrl is called on the class and needs neither an install nor a
// server.
TEST(UpdaterAddress, SettingsTextBecomesTheControlFileAddress)
{
    const struct {
        // Text with a scheme is kept as it is. Without one, a leading '/' makes it a local file,
        // and anything else is taken as an http address.
        const char* setting;
        const char* url;
    } cases[] = {
        {"http://update.corp:8080/tarvix/update.inf", "http://update.corp:8080/tarvix/update.inf"},
        {"https://update.corp/update.inf", "https://update.corp/update.inf"},
        {"update.corp/tarvix/update.inf", "http://update.corp/tarvix/update.inf"},
        {"/srv/update/update.inf", "file:///srv/update/update.inf"},
        {"file:///mnt/share/update.inf", "file:///mnt/share/update.inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TUpdater::ControlUrl(c.setting).toString().toStdString(), c.url) << c.setting;
}
