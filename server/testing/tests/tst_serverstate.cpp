// The server's own state over real HTTP against a real database file: messages, configuration
// texts, cached datasets, the query page and backups.

#include "platform/db/connection.h"
#include "platform/text/inifile.h"
#include "server/core/serversettings.h"
#include "server/testing/testserver.h"
#include "tests/support/testpaths.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <fstream>
#include <set>
#include <thread>

using namespace tarvix;
using remote::Kind;
using remote::Value;
using server::test::TestServer;
namespace fs = std::filesystem;

namespace {

// Each TEST_F runs on a new fixture object and so on its own server_. Within one test the calls
// build on each other, so the order of the steps matters.
class ServerStateTest : public testing::Test {
protected:
    // Uses EXPECT because ASSERT cannot return from a function with a result, so the value comes
    // back even after a failed check. An error value still counts as Answered, which lets the
    // tests look at isError() on what this returns.
    Value answer(const std::string& function, const remote::Record& params = {})
    {
        const remote::Reply reply = server_.call(function, params);
        EXPECT_EQ(reply.outcome, remote::Outcome::Answered) << reply.detail;
        return reply.value;
    }

    // Returns the iNo column in the order the server sent the rows, so comparing with a vector
    // checks order as well as content. A reply that is not a dataset fails the test here, even
    // where the caller expects an empty list.
    std::vector<std::int64_t> messageNumbers(const std::string& user, std::int64_t after)
    {
        const Value reply = answer("GetUserMsg", {{"UserName", user}, {"iNo", after}});
        EXPECT_EQ(reply.kind(), Kind::DataSet);
        std::vector<std::int64_t> numbers;
        if (reply.kind() != Kind::DataSet)
            return numbers;
        const auto& data = reply.asDataSet();
        for (std::size_t r = 0; r < data.rowCount(); ++r)
            numbers.push_back(data.cell(r, data.fieldIndex("iNo")).asInteger());
        return numbers;
    }

    // The result is false when no HTTP response came at all, so callers assert it before using ->.
    // A 404 is still a response and tests as true.
    httplib::Result page(const std::string& path)
    {
        httplib::Client http("127.0.0.1", server_.port());
        return http.Get(path);
    }

    TestServer server_;
};

} // namespace

TEST_F(ServerStateTest, MessagesComeFromTheSnapshotOfPendingRows)
{
    // Rows 1 and 2 spell the receiver differently, 3 belongs to someone else, 4 is already
    // completed, and 5 has a quote in the name, doubled here for SQL.
    server_.exec("insert into Msg_Message (iNo, vSender, vReceiver, vMessage, bComplete) values "
                 "(1, 'admin', 'Li', '一', 0), (2, 'admin', 'li', '二', 0), (3, 'admin', 'wang', '三', 0), "
                 "(4, 'admin', 'li', '已完成', 1), (5, 'admin', 'O''Neil', '引号', 0)");
    // The far-off dTime holds row 6 back until the test moves it into the past.
    server_.exec("insert into Msg_Message (iNo, vSender, vReceiver, vMessage, bComplete, dTime) values "
                 "(6, 'admin', 'li', '明天', 0, '2999-01-01 00:00:00')");

    // Asking as "LI" finds both "Li" and "li", so case does not count. Rows 3, 4 and 6 drop out by
    // receiver, completion and time.
    EXPECT_EQ(messageNumbers("LI", 0), (std::vector<std::int64_t> {1, 2}));
    // The number passed is exclusive: after 2 neither 1 nor 2 comes again, so a client can pass
    // the last number it has seen.
    EXPECT_EQ(messageNumbers("li", 2), std::vector<std::int64_t> {});
    // Here the name travels as a parameter with a single quote, and must match the stored O'Neil.
    EXPECT_EQ(messageNumbers("O'Neil", 0), std::vector<std::int64_t> {5});

    // A message whose time has come shows only after the next refresh.
    server_.exec("update Msg_Message set dTime = '2000-01-01 00:00:00' where iNo = 6");
    EXPECT_EQ(messageNumbers("li", 0), (std::vector<std::int64_t> {1, 2}));
    server_.core().messages().RefreshUserMsg();
    EXPECT_EQ(messageNumbers("li", 0), (std::vector<std::int64_t> {1, 2, 6}));

    // Deleting a pending message removes it; a completed one is not pending and stays.
    EXPECT_EQ(answer("DelUserMsg", {{"iNo", 2}, {"UserName", "li"}}), Value(true));
    // Rows 4 (completed) and 99 (not there) answer true just like row 2. The answer therefore does
    // not tell whether a row went, and the checks below have to.
    EXPECT_EQ(answer("DelUserMsg", {{"iNo", 4}, {"UserName", "li"}}), Value(true));
    EXPECT_EQ(answer("DelUserMsg", {{"iNo", 99}, {"UserName", "li"}}), Value(true));
    // No refresh is called after the deletion, so message 2 must have left the snapshot as well as
    // the table.
    EXPECT_EQ(messageNumbers("li", 0), (std::vector<std::int64_t> {1, 6}));
    // GetText answers with text, hence "1" and not a number: row 2 is gone and row 4 remains.
    EXPECT_EQ(answer("GetText", {{"Qry", "select count(*) from Msg_Message where iNo in (2, 4)"}}), Value("1"));

    // The caller is recorded as online.
    const auto online = server_.dm().onlineUsers().entries();
    // Asking for messages as O'Neil is enough to be listed, as this test makes no login under that
    // name.
    EXPECT_TRUE(std::any_of(online.begin(), online.end(), [](const auto& e) { return e.userName == "O'Neil"; }));
}

TEST_F(ServerStateTest, ConfigurationTexts)
{
    text::IniFile setting;
    // The test adds no such file, so this is the built-in text. Parsing it first makes the checks
    // below independent of spacing and line ends.
    setting.setText(answer("GetIniText", {{"FileName", "setting.ini"}}).asText());
    EXPECT_EQ(
        setting.readSections(), (std::vector<std::string> {"Package", "Buttons", "Default", "MSG", "ReStartApp"}));
    EXPECT_EQ(setting.readSection("Package"), (std::vector<std::string> {"Gui", "CRM", "Dic", "Rep", "Sys"}));
    EXPECT_EQ(setting.readString("Package", "Sys", ""), "Hollert.dll");
    // The value itself holds "=" signs, so a line must be split at its first one.
    EXPECT_EQ(setting.readString("Buttons", "报表", ""), "Applink=app://OpenReport##ImageName=App-no3D.ico");
    // Each toolbar button has a picture of its own among the client's staged pictures.
    std::set<std::string> pictures;
    for (const std::string& caption : setting.readSection("Buttons")) {
        const std::string value = setting.readString("Buttons", caption, "");
        const std::size_t at = value.rfind("ImageName=");
        // Has to stop the test: npos + 10 would wrap round to 9 and substr would return an
        // unrelated piece of the value.
        ASSERT_NE(at, std::string::npos) << caption;
        const std::string picture = value.substr(at + 10);
        EXPECT_TRUE(fs::exists(fs::path(TARVIX_SOURCE_DIR) / "stage/tarvix/images" / picture)) << caption;
        // insert() reports false for a name already in the set, which is how two buttons with one
        // picture are found.
        EXPECT_TRUE(pictures.insert(picture).second) << caption << " shares " << picture;
    }
    EXPECT_EQ(setting.readString("Default", "Guide", ""), "Applink=app://Guide");
    EXPECT_EQ(setting.readInteger("MSG", "SECOND", 0), 300);
    EXPECT_EQ(setting.readString("ReStartApp", "name", ""), "Tarvix.exe");

    // Only what lies inside sections survives, and the text is kept until ClearMem.
    server_.addIniFile("Guide.ini", "外面=1\r\n[页面]\r\n ; 注释\r\n 标题 = 首页 \r\n\r\n[空]\r\n");
    // The line before the first section and the comment line are dropped, and the blanks around
    // key and value are trimmed. The empty section keeps its header, and a blank line closes each
    // section. The file is found although the name is spelled in another case.
    EXPECT_EQ(answer("GetIniText", {{"FileName", "guide.INI"}}), Value("[页面]\r\n标题=首页\r\n\r\n[空]\r\n\r\n"));
    server_.addIniFile("Guide.ini", "[页面]\r\n标题=改了\r\n");
    // The text was cached under the spelling guide.INI, so this also shows that both spellings
    // share one entry.
    EXPECT_EQ(answer("GetIniText", {{"FileName", "Guide.ini"}}), Value("[页面]\r\n标题=首页\r\n\r\n[空]\r\n\r\n"));
    EXPECT_EQ(answer("ClearMem"), Value(true));
    EXPECT_EQ(answer("GetIniText", {{"FileName", "Guide.ini"}}), Value("[页面]\r\n标题=改了\r\n\r\n"));

    server_.addIniFile("Before.ini", "a=1\r\nb=2\r\n");
    // With no section in the file nothing is left, and the answer is the same empty text as for
    // the missing file below.
    EXPECT_EQ(answer("GetIniText", {{"FileName", "Before.ini"}}), Value(""));
    EXPECT_EQ(answer("GetIniText", {{"FileName", "Missing.ini"}}), Value(""));
    EXPECT_EQ(answer("GetIniText", {{"FileName", "Setting.ini"}}), Value("")); // not the built-in text

    // Names that could reach Setup.ini and its password are plain names only.
    server::ServerSettings {}.save(server_.folder() / "Setup.ini");
    // Covers both kinds of slash, an absolute path and a subfolder. A refused name looks like a
    // missing file: empty text and no error.
    for (const char* name : {"../Setup.ini", "..\\Setup.ini", "/etc/passwd", "sub/Guide.ini"})
        EXPECT_EQ(answer("GetIniText", {{"FileName", name}}), Value("")) << name;

    // A missing file gives null, while the existing one with a script in it gives an error, so a
    // caller can tell the two apart.
    EXPECT_TRUE(answer("GetCustomData", {{"Action", "NoScript.ini"}}).isNull());
    server_.addIniFile("Script.ini", "[main]\r\n<? return 1 ?>\r\n");
    EXPECT_TRUE(answer("GetCustomData", {{"Action", "Script.ini"}}).isError());
}

TEST_F(ServerStateTest, CachedDatasetsLiveFromListeningStart)
{
    // The comment line, the blank line, the CRLF ends and the trailing space are deliberate: the
    // query has to work with them in place.
    server_.addCacheFile(
        "Users.sql", "-- every user\r\n  select vUserName, vName\r\n\r\n from Sys_SystemUser order by vUserName ");
    server_.addCacheFile("Broken.sql", "select * from NoSuchTable");
    // The files were added after server_ was built, so the datasets are refreshed by hand.
    // Broken.sql fails in the same pass and must not keep Users from loading.
    server_.core().globalData().RefreshGlobalDataset();

    const Value all = answer("GetGlobalData", {{"ID", "USERS"}, {"Filter", ""}});
    ASSERT_EQ(all.kind(), Kind::DataSet);
    EXPECT_EQ(all.asDataSet().rowCount(), 3u);

    // A "*" after "=" matches any ending, so 'ma*' finds manager, and the second condition finds
    // admin by its vName. The rows keep the query's order by vUserName, which puts admin first.
    const Value some
        = answer("GetGlobalData", {{"ID", "users"}, {"Filter", "vUserName = 'ma*' OR vName = '系统管理员'"}});
    ASSERT_EQ(some.kind(), Kind::DataSet);
    ASSERT_EQ(some.asDataSet().rowCount(), 2u);
    EXPECT_EQ(some.asDataSet().cell(0, 0), Value("admin"));
    EXPECT_EQ(some.asDataSet().cell(1, 0), Value("manager"));
    // The filter holds for that call only.
    EXPECT_EQ(answer("GetGlobalData", {{"ID", "Users"}, {"Filter", ""}}).asDataSet().rowCount(), 3u);

    const Value bad = answer("GetGlobalData", {{"ID", "Users"}, {"Filter", "vUserName = "}});
    ASSERT_TRUE(bad.isError());
    // The message has to name the filter (过滤), so that the user learns which input was wrong.
    EXPECT_NE(bad.errorMessage().find("过滤"), std::string::npos) << bad.errorMessage();

    // A failed query and an unknown ID both answer with an error value, not with an empty dataset.
    EXPECT_TRUE(answer("GetGlobalData", {{"ID", "Broken"}, {"Filter", ""}}).isError());
    EXPECT_TRUE(answer("GetGlobalData", {{"ID", "Nothing"}, {"Filter", ""}}).isError());
}

TEST_F(ServerStateTest, QueryPage)
{
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the page is requested.
    std::ofstream(server_.folder() / "AjaxExample.htm") << "<html>查询</html>";
    auto home = page("/");
    ASSERT_TRUE(home);
    EXPECT_EQ(home->status, 200);
    EXPECT_EQ(home->body, "<html>查询</html>");

    // Decoded, the query is "select 1 as n". The path matches in either case, and Rows may be left
    // out.
    for (const char* path : {"/QUERY?Query=select%201%20as%20n&Rows=5", "/query?Query=select%201%20as%20n"}) {
        auto result = page(path);
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 200);
        EXPECT_NE(result->get_header_value("Content-Type").find("charset=utf-8"), std::string::npos);
        EXPECT_NE(result->body.find("<caption>QUERY RESULTS</caption>"), std::string::npos) << path;
        EXPECT_NE(result->body.find("<td>1</td>"), std::string::npos) << result->body;
    }

    // Nothing changes through the page, and the error's message is shown in place of a table.
    auto update = page("/QUERY?Query=update%20Sys_SystemUser%20set%20vName%3D%27x%27");
    ASSERT_TRUE(update);
    EXPECT_EQ(update->body.find("<table"), std::string::npos);
    // The update has no where clause, so had it run, every user would be named x. Zero proves that
    // none was.
    EXPECT_EQ(answer("GetText", {{"Qry", "select count(*) from Sys_SystemUser where vName = 'x'"}}), Value("0"));
    // Setting the column to itself is a real write that leaves the data unchanged.
    EXPECT_EQ(answer("GetRemoteExec", {{"Qry", "update Sys_SystemUser set vName = vName"}}),
        Value(true)); // pool still writes

    // The path must match as a whole; beginning with /QUERY is not enough.
    auto other = page("/QUERYX");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404);
}

TEST_F(ServerStateTest, BackupIsAConsistentCopyWhileAWriterKeepsPosting)
{
    const fs::path folder = server_.folder() / "backups";
    fs::create_directories(folder);

    std::atomic<bool> stop {false};
    std::atomic<int> written {0};
    std::thread writer([&] {
        remote::RemoteClient client("127.0.0.1", server_.port());
        TestServer::logIn(client);
        while (!stop) {
            client.call(
                "GetRemoteExec", {{"Qry", "insert into Sys_Log (vLogUserName) values ('写入')"}}, Kind::Boolean);
            // Counts after the call returns, so at any moment one insert may be in the database
            // but not yet counted.
            ++written;
        }
    });
    // Makes sure the backup starts amid running writes, and gives the count below its lower limit
    // of 20.
    while (written < 20)
        std::this_thread::yield();
    std::string error;
    const bool made = server_.core().backupNow(folder, error);
    // Read once the backup is finished, so it limits from above what the copy can hold.
    const int afterBackup = written;
    stop = true;
    // Joined before the ASSERT on made, since a failed ASSERT leaves the function and destroying a
    // joinable thread ends the whole process.
    writer.join();
    ASSERT_TRUE(made) << error;

    std::vector<fs::path> backups;
    for (const auto& e : fs::directory_iterator(folder))
        backups.push_back(e.path());
    // One file exactly: the backup may leave no helper files beside it.
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0].extension(), ".bak");
    db::ConnectionSettings copy;
    copy.path = backups[0].string();
    // Without this a wrong path could produce a new, empty database, and the checks would run on
    // that.
    copy.createIfMissing = false;
    auto connection = db::openConnection(copy);
    // SQLite's own check of the file's structure, which returns the single row "ok" when it finds
    // nothing wrong.
    auto check = connection->prepare("pragma integrity_check");
    ASSERT_TRUE(check->step());
    EXPECT_EQ(check->value(0).asText(), "ok");
    auto count = connection->prepare("select count(*) from Sys_Log where vLogUserName = '写入'");
    ASSERT_TRUE(count->step());
    EXPECT_GE(count->value(0).asInteger(), 20);
    // The extra one is the insert not yet counted: if written was 27 when read, the copy may hold
    // 28 rows.
    EXPECT_LE(count->value(0).asInteger(), afterBackup + 1);
    auto users = connection->prepare("select count(*) from Sys_SystemUser");
    ASSERT_TRUE(users->step());
    EXPECT_EQ(users->value(0).asInteger(), 3);
}
