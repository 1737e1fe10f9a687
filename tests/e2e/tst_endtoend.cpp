// The whole road as users take it, from the staged client tree: the launcher brings a changed
// file down from a loopback web site, starts the client with its start token, and the client
// (the real start-up code, with a script playing the user) logs in as admin against the real
// server over its fresh demo database and opens windows by app link. A re-login passes through
// the launcher again.

#include "launcher/update/tests/startedprograms.h"
#include "launcher/update/tests/updatesite.h"
#include "platform/text/encoding.h"
#include "platform/text/inifile.h"
#include "server/testing/testserver.h"
#include "tests/support/scratchfolder.h"
#include "tests/support/testpaths.h"

#include <gtest/gtest.h>

#include <QImage>

#include <fstream>
#include <set>

using namespace tarvix;
using namespace tarvix::launcher::test;

namespace {

// The start token as the staged setup.ini passes it: the client must accept what is shipped.
std::string stagedParam()
{
    return text::IniFile(fs::path(TARVIX_CLIENT_ROOT_DIR) / "setup.ini").readString("MainApp", "Param", "");
}

// The app links the client opens after its default ones, and the window class each must show.
const struct {
    const char* link;
    const char* windowClass;
} kLinks[] = {
    {"app://CustRecordList", "TCust_RecordListFm"},
    {"app://SysCheckInput", "TSys_CheckInputFm"},
    {"app://SysUserManage", "TFmSys_UserManage"},
};

// One run of the scripted client: its "key=value" lines in order.
using ClientRun = std::vector<std::pair<std::string, std::string>>;

std::vector<ClientRun> readRuns(const fs::path& file)
{
    std::vector<ClientRun> runs;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line == "run") {
            runs.emplace_back();
            continue;
        }
        const auto eq = line.find('=');
        if (!runs.empty() && eq != std::string::npos)
            runs.back().emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return runs;
}

std::vector<std::string> valuesOf(const ClientRun& run, const std::string& key)
{
    std::vector<std::string> values;
    for (const auto& [k, v] : run)
        if (k == key)
            values.push_back(v);
    return values;
}

std::string text(const ClientRun& run)
{
    std::string all;
    for (const auto& [k, v] : run)
        all += k + "=" + v + "\n";
    return all;
}

// root: the staged bin/ and Package/ with the scripted client beside Moxbel, the launcher, an
// old icon; site: the same icon changed, published with tarvix-mkupdate.
class EndToEnd : public testing::Test {
protected:
    EndToEnd()
        : started(scratch.path / "unused-record.txt")
    {
        const fs::path stage = TARVIX_CLIENT_ROOT_DIR;
        fs::create_directories(root);
        for (const char* folder : {"bin", "Package"})
            fs::copy(stage / folder, root / folder, fs::copy_options::recursive);
        fs::copy_file(stage / "Tarvix", root / "Tarvix");
        fs::copy_file(TARVIX_E2E_CLIENT_PROGRAM, root / "bin" / "e2e-client");
        writeBytes(root / "Ico" / "Item.ico", "old icon");
        writeBytes(site / "Ico" / "Item.ico", "new icon");
        const Exit published = runProgram(TARVIX_MKUPDATE_PROGRAM, {site.string()});
        EXPECT_EQ(published.status, 0) << published.err;

        std::string links;
        for (const auto& l : kLinks)
            links += std::string(l.link) + " ";
        ::setenv("TARVIX_E2E_RESULT", result.c_str(), 1);
        ::setenv("TARVIX_E2E_LINKS", links.c_str(), 1);
    }
    ~EndToEnd() override
    {
        ::unsetenv("TARVIX_E2E_RESULT");
        ::unsetenv("TARVIX_E2E_LINKS");
        ::unsetenv("TARVIX_E2E_RELOGIN");
    }

    void writeSetup(const std::string& url)
    {
        ASSERT_TRUE(text::writeGb18030File(root / "setup.ini",
            "[WebUpdate]\r\nURL=" + url + "\r\n[MainApp]\r\nAppName=bin/e2e-client\r\nParam=" + stagedParam()
                + "\r\n[Login]\r\nDllName=Brellin.dll\r\nServer=127.0.0.1\r\nPort=" + std::to_string(server.port())
                + "\r\nUserName=admin\r\n"));
    }

    // One run as the client should end it: logged in as admin, the linked windows open.
    void expectLoggedInWithWindows(const ClientRun& run)
    {
        const std::string all = text(run);
        EXPECT_EQ(valuesOf(run, "arg"), std::vector<std::string> {"TarvixMoxbel-5E3A91C4"}) << all;
        EXPECT_EQ(valuesOf(run, "login"), std::vector<std::string> {"admin"}) << all;
        EXPECT_EQ(valuesOf(run, "user"), std::vector<std::string> {"admin"}) << all;
        EXPECT_EQ(valuesOf(run, "main").size(), 1u) << all;
        EXPECT_TRUE(valuesOf(run, "timeout").empty()) << all;
        EXPECT_TRUE(valuesOf(run, "modal").empty()) << all;
        EXPECT_TRUE(valuesOf(run, "message").empty()) << all;
        std::set<std::string> classes;
        for (const std::string& child : valuesOf(run, "child"))
            classes.insert(child.substr(0, child.find('|')));
        for (const auto& l : kLinks)
            EXPECT_TRUE(classes.count(l.windowClass)) << l.link << "\n" << all;
        // The start page comes from the server's default link, none of the links opened here.
        std::set<std::string> shown = classes;
        for (const std::string& window : valuesOf(run, "default"))
            shown.insert(window.substr(0, window.find('|')));
        EXPECT_TRUE(shown.count("TGuideTabFm")) << all;
    }

    void expectPicture(const ClientRun& run)
    {
        const std::vector<std::string> pictures = valuesOf(run, "picture");
        ASSERT_EQ(pictures.size(), 1u) << text(run);
        const QImage picture(QString::fromStdString(pictures[0]));
        ASSERT_FALSE(picture.isNull()) << pictures[0];
        // More than a blank surface: the menus, the toolbar and the windows drew something.
        std::set<QRgb> colours;
        for (int y = 0; y < picture.height(); y += 7)
            for (int x = 0; x < picture.width(); x += 7)
                colours.insert(picture.pixel(x, y));
        EXPECT_GT(colours.size(), 8u);
    }

    std::string log() const
    {
        return fs::exists(root / "WUPDATE.LOG") ? text::readGb18030File(root / "WUPDATE.LOG").text : "";
    }

    tarvix::test::ScratchFolder scratch;
    fs::path root = scratch.path / "root";
    fs::path site = scratch.path / "site";
    fs::path result = scratch.path / "result.txt";
    server::test::TestServer server;
    StartedPrograms started;
};

} // namespace

TEST_F(EndToEnd, TheLauncherUpdatesAndStartsTheClientWhichLogsInAndOpensWindows)
{
    UpdateSite web(site);
    writeSetup(web.url("update.inf"));

    const Exit launcher = runProgram(root / "Tarvix");
    EXPECT_EQ(launcher.status, 0) << launcher.err;
    EXPECT_EQ(readBytes(root / "Ico" / "Item.ico"), "new icon");
    EXPECT_NE(log().find("Ico/Item.ico"), std::string::npos) << log();
    EXPECT_GE(started.WaitForAll(), 1);

    const std::vector<ClientRun> runs = readRuns(result);
    ASSERT_EQ(runs.size(), 1u) << launcher.err;
    expectLoggedInWithWindows(runs[0]);
    EXPECT_EQ(valuesOf(runs[0], "status"), std::vector<std::string> {"0"});
    expectPicture(runs[0]);
}

TEST_F(EndToEnd, AReloginStartsTheClientAgainThroughTheLauncher)
{
    UpdateSite web(site);
    writeSetup(web.url("update.inf"));
    ::setenv("TARVIX_E2E_RELOGIN", "1", 1);

    const Exit launcher = runProgram(root / "Tarvix");
    EXPECT_EQ(launcher.status, 0) << launcher.err;
    EXPECT_GE(started.WaitForAll(), 2); // the client, the launcher again, the client again

    const std::vector<ClientRun> runs = readRuns(result);
    ASSERT_EQ(runs.size(), 2u) << launcher.err;
    EXPECT_EQ(valuesOf(runs[0], "relogin"), std::vector<std::string> {"yes"});
    for (const ClientRun& run : runs)
        expectLoggedInWithWindows(run);
    // Every start asks the site; the changed file came down once.
    EXPECT_EQ(web.requests("update.inf"), 2);
    EXPECT_EQ(web.requests("Ico/Item.ico"), 1);
}
