// The program Tarvix run offscreen as a user starts it: copied into an install of its own,
// with the recording stand-in as the client and a loopback HTTP server publishing updates.

#include "launcher/update/filehash.h"
#include "launcher/update/tests/startedprograms.h"
#include "launcher/update/tests/updatesite.h"
#include "platform/sysinfo/largepages.h"
#include "platform/text/encoding.h"
#include "tests/support/scratchfolder.h"
#include "tests/support/testpaths.h"

#include <gtest/gtest.h>

using namespace tarvix;
using namespace tarvix::launcher;
using namespace tarvix::launcher::test;

namespace {

// root: a copy of the launcher, the recording client as bin/Moxbel, an icon; site: published files.
class LauncherProgram : public testing::Test {
protected:
    // Each test gets its own install, so an update may overwrite the launcher copy or the icon
    // without touching the built programs. The icon starts as "old icon", which lets a test tell
    // an applied update from one that left the folder alone.
    LauncherProgram()
        : started(scratch.path / "record.txt")
    {
        fs::create_directories(root / "bin");
        fs::copy_file(TARVIX_LAUNCHER_PROGRAM, root / "Tarvix");
        fs::copy_file(TARVIX_RECORD_PROGRAM, root / "bin" / "Moxbel");
        writeBytes(root / "Ico" / "Item.ico", "old icon");
        fs::create_directories(site);
    }

    // Writes setup.ini anew, replacing the values of an earlier call. The default AppName is in
    // Windows form and has to lead to bin/Moxbel. The quoted part of Param holds a blank and must
    // reach the client as one argument, so the client gets three arguments in all.
    void setup(const std::string& url, const std::string& appName = "bin\\Moxbel.exe")
    {
        text::writeGb18030File(root / "setup.ini", "[WebUpdate]\r\nURL=" + url + "\r\n[MainApp]\r\nAppName=" + appName +
                                                       "\r\nParam=TarvixToken /msg \"升级 完成\"\r\n");
    }

    Exit launch() { return runProgram(root / "Tarvix"); }

    // Runs the publishing program over the site folder, so files a test wants published must be
    // written there first. An empty path leaves the --launcher option out.
    Exit publish(const fs::path& launcher = {})
    {
        std::vector<std::string> args{site.string(), "--version", "5.3.2"};
        if (!launcher.empty())
            args.insert(args.end(), {"--launcher", launcher.string()});
        return runProgram(TARVIX_MKUPDATE_PROGRAM, args);
    }

    // A missing log reads as empty text, so a search in it fails as an ordinary expectation.
    std::string log() const
    {
        return fs::exists(root / "WUPDATE.LOG") ? text::readGb18030File(root / "WUPDATE.LOG").text : "";
    }

    // The client is started asking for large pages (platform/sysinfo/largepages.h).
    const std::vector<std::string> clientStart = {"arg=TarvixToken", "arg=/msg", "arg=升级 完成",
        "cwd=" + fs::current_path().string(), "marker=-",
        "tunables=" + sysinfo::withLargePages(std::getenv("GLIBC_TUNABLES") ? std::getenv("GLIBC_TUNABLES") : "")};
    // The order of these members matters: root, site and the record path are built from
    // scratch.path, so scratch must come before them. Destruction runs backwards, so the folder
    // outlives the others.
    tarvix::test::ScratchFolder scratch;
    fs::path root = scratch.path / "root";
    fs::path site = scratch.path / "site";
    StartedPrograms started;
};

} // namespace

TEST_F(LauncherProgram, WithoutSetupIniItSaysSoAndStartsNothing)
{
    const Exit e = launch();
    EXPECT_EQ(e.status, 1);
    EXPECT_NE(e.err.find("未找到配置文件 setup.ini"), std::string::npos) << e.err;
    // runProgram() has already collected the launcher itself, so what is left to count here are
    // the detached programs handed to this process as their reaper.
    EXPECT_EQ(started.WaitForAll(), 0);
    EXPECT_FALSE(fs::exists(root / "WUPDATE.LOG"));
}

TEST_F(LauncherProgram, AnEmptyAppNameStartsNothing)
{
    setup("", "");
    EXPECT_EQ(launch().status, 0);
    EXPECT_EQ(started.WaitForAll(), 0);
}

TEST_F(LauncherProgram, WithoutAnUpdateAddressTheClientStartsWithItsTokenAndNothingIsWritten)
{
    setup("");
    const Exit e = launch();
    EXPECT_EQ(e.status, 0) << e.err;
    // Waiting comes before reading the record: the client runs detached and may still be writing
    // after the launcher has ended.
    EXPECT_EQ(started.WaitForAll(), 1);
    // Compares the whole record, so a second start, an extra argument or a different order of
    // lines fails too. The line "marker=-" means that the client found no restart marker in its
    // environment.
    EXPECT_EQ(started.Starts(), std::vector<std::vector<std::string>>{clientStart});
    EXPECT_FALSE(fs::exists(root / "WUPDATE.LOG"));
    EXPECT_FALSE(fs::exists(root / ".wupdate"));
}

TEST_F(LauncherProgram, AnUpdateIsAppliedBeforeTheClientStarts)
{
    writeBytes(site / "Ico" / "Item.ico", "new icon");
    // An ASSERT, because without a published update.inf the rest of the test would check nothing
    // useful.
    ASSERT_EQ(publish().status, 0);
    UpdateSite server(site);
    setup(server.url("update.inf"));
    EXPECT_EQ(launch().status, 0);
    // The installed icon must have changed from "old icon", and the single client start below
    // shows that updating did not replace or repeat the start.
    EXPECT_EQ(readBytes(root / "Ico" / "Item.ico"), "new icon");
    EXPECT_EQ(started.WaitForAll(), 1);
    EXPECT_EQ(started.Starts(), std::vector<std::vector<std::string>>{clientStart});
    EXPECT_NE(log().find("版本 5.3.2"), std::string::npos) << log();
}

TEST_F(LauncherProgram, AFailedUpdateChangesNothingAndTheClientStartsAllTheSame)
{
    writeBytes(site / "Ico" / "Item.ico", "new icon");
    ASSERT_EQ(publish().status, 0);
    int closedPort = 0;
    {
        // The probe lives only inside this block; its port number is kept for an address at which
        // no server of this test is listening.
        tarvix::test::TakenPort probe(INADDR_LOOPBACK);
        closedPort = probe.port;
    }
    // Each row pairs a way of failing with the text the log must then hold. Fault::None stands for
    // the unreachable site: the server itself behaves, but setup.ini names the closed port.
    const struct {
        const char* what;
        UpdateSite::Fault fault;
        const char* logged;
    } cases[] = {
        {"damaged", UpdateSite::Fault::WrongBytes, "校验值不符"},
        {"truncated", UpdateSite::Fault::Truncated, "Ico/Item.ico 失败"},
        {"unreachable", UpdateSite::Fault::None, "update.inf 失败"},
    };
    for (const auto& c : cases) {
        // The log and the record are removed before each case, so a case sees only its own lines.
        // The recording client appends, and without this the second case would read two starts.
        fs::remove(root / "WUPDATE.LOG");
        fs::remove(scratch.path / "record.txt");
        UpdateSite server(site);
        server.setFault("Ico/Item.ico", c.fault);
        setup(c.fault == UpdateSite::Fault::None ? "http://127.0.0.1:" + std::to_string(closedPort) + "/update.inf"
                                                 : server.url("update.inf"));
        const Exit e = launch();
        EXPECT_EQ(e.status, 0) << c.what << ": " << e.err;
        // Neither damaged nor truncated bytes may reach the installed file, even though the
        // transfer had begun.
        EXPECT_EQ(readBytes(root / "Ico" / "Item.ico"), "old icon") << c.what;
        EXPECT_NE(log().find(c.logged), std::string::npos) << c.what << ": " << log();
        EXPECT_EQ(started.WaitForAll(), 1) << c.what;
        EXPECT_EQ(started.Starts(), std::vector<std::vector<std::string>>{clientStart}) << c.what;
    }
}

TEST_F(LauncherProgram, AClientThatCannotStartIsNamedAndTheStatusSaysSo)
{
    // The message must show AppName as setup.ini has it, backslash and ending included, and not
    // the path it was turned into.
    setup("", "bin\\Missing.exe");
    Exit e = launch();
    EXPECT_NE(e.status, 0);
    EXPECT_NE(e.err.find("无法启动 bin\\Missing.exe：No such file or directory"), std::string::npos) << e.err;

    // Takes away the execute bits, so the file exists but may not be run; this reaches a different
    // reason from the missing file above.
    fs::permissions(root / "bin" / "Moxbel", fs::perms(0644));
    setup("");
    e = launch();
    EXPECT_NE(e.status, 0);
    EXPECT_NE(e.err.find("无法启动 bin\\Moxbel.exe：Permission denied"), std::string::npos) << e.err;
    // Counts over both launches: neither attempt may leave a client behind.
    EXPECT_EQ(started.WaitForAll(), 0);
}

TEST_F(LauncherProgram, ReplacesItselfRestartsOnceAndNeverASecondTime)
{
    // The published launcher is this one with bytes after its end, which it runs with.
    const fs::path newLauncher = scratch.path / "build" / "Tarvix";
    // The added bytes give the file another SHA-256, so it counts as a new launcher while still
    // running as the same program.
    writeBytes(newLauncher, readBytes(TARVIX_LAUNCHER_PROGRAM) + "published 2");
    // A file written as plain bytes lacks the execute bits that a launcher needs in order to be
    // restarted.
    fs::permissions(newLauncher, fs::perms(0755));
    const Exit published = publish(newLauncher);
    ASSERT_EQ(published.status, 0) << published.err;
    ASSERT_TRUE(fs::exists(site / "Tarvix")); // copied in beside the files

    // After the restart the site claims yet another launcher: a restarted launcher leaves it be.
    const std::string first = readBytes(site / "update.inf");
    // The second list differs from the first only in the launcher's hash, which becomes 64 letters
    // e. That is as long as a real SHA-256 in hex, but it matches no launcher here. The list must
    // hold the hash exactly as sha256OfFile() writes it, or find() fails and replace() throws.
    std::string second = first;
    const std::string sha = *sha256OfFile(newLauncher);
    second.replace(second.find(sha), sha.size(), std::string(64, 'e'));
    UpdateSite server(site);
    // The first request gets the true list and the second the altered one, so the restarted
    // launcher is offered one more replacement.
    server.setBodies("update.inf", {first, second});
    setup(server.url("update.inf"));

    const Exit e = launch();
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(readBytes(root / "Tarvix"), readBytes(newLauncher));
    EXPECT_EQ(fs::status(root / "Tarvix").permissions(), fs::perms(0755));
    // Two requests for the list but one for the program: the restarted launcher read the second
    // list and did not fetch the launcher it offered.
    EXPECT_EQ(server.requests("update.inf"), 2); // the first start and one restart
    EXPECT_EQ(server.requests("Tarvix"), 1);
    EXPECT_EQ(started.WaitForAll(), 1);
    // The restarted launcher must not hand its marker on, so the client still records "marker=-"
    // and is started once, not once per launcher run.
    EXPECT_EQ(started.Starts(), std::vector<std::vector<std::string>>{clientStart}); // the marker stays behind
    const std::string text = log();
    EXPECT_NE(text.find("已更新 Tarvix"), std::string::npos) << text;
    EXPECT_NE(text.find("启动程序已更新，重新启动"), std::string::npos) << text;
    EXPECT_NE(text.find("启动程序在本次启动中已更新过一次，不再更新"), std::string::npos) << text;
}

TEST(MkUpdate, ExplainsItsUseAndRefusesAMissingFolder)
{
    // Called without arguments the program answers with its usage and status 2; a folder that does
    // not exist gives status 1, so a script can tell the two apart.
    Exit e = runProgram(TARVIX_MKUPDATE_PROGRAM);
    EXPECT_EQ(e.status, 2);
    EXPECT_NE(e.err.find("用法：tarvix-mkupdate <目录>"), std::string::npos) << e.err;
    e = runProgram(TARVIX_MKUPDATE_PROGRAM, {"/nonexistent/tarvix-site"});
    EXPECT_EQ(e.status, 1);
    EXPECT_NE(e.err.find("找不到目录 /nonexistent/tarvix-site"), std::string::npos) << e.err;
}
