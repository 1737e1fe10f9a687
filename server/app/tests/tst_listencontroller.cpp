// The listen sequence through a view that records what it is told, over the real server core.

#include "database/procedures.h"
#include "platform/remote/remoteclient.h"
#include "platform/text/datetime.h"
#include "server/app/connectionsettings.h"
#include "server/app/listencontroller.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace tarvix;
using namespace tarvix::server;
using tarvix::test::ScratchFolder;
using tarvix::test::TakenPort;

namespace {

// Drives a listen controller over a real server core and compares, in order, what a recording view
// was told. Each view call that shows something becomes one text event, and take() hands over the
// events so far and empties the list, so an expectation covers just the steps since the last take.
// Connection changes are only counted; a test waits for a higher count and then has the controller
// show the number. Fixture gives each test its own folder, core, view and controller.
class RecordingView : public ListenView {
public:
    void setListenCaption(const std::string& caption) override { add("caption " + caption); }
    void setStatus(const std::string& status) override { add("status " + status); }
    void setConnections(const std::string& connections) override { add("connections " + connections); }
    void setSettingsEnabled(bool enabled) override { add(enabled ? "page enabled" : "page disabled"); }
    void setTrayHint(const std::string& hint) override { add("hint " + hint); }
    void showMessage(const std::string& text) override { add("message " + text); }
    void appendInfo(const std::string& line) override
    {
        // The time of start and stop lines varies; it must be one.
        for (const std::string prefix : {"启动：", "停止："}) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            if (line.rfind(prefix, 0) == 0) {
                // The time is checked here and then replaced by a fixed mark, so that whole event
                // lists can be compared.
                EXPECT_TRUE(text::tryParseDateTime(line.substr(prefix.size()))) << line;
                add("info " + prefix + "<now>");
                return;
            }
        }
        add("info " + line);
    }
    void connectionsChanged() override
    {
        // The count rises under the mutex that waitChange tests it under, so a change cannot slip
        // in between that test and the sleep.
        std::lock_guard lock(mutex_);
        ++changes_;
        changed_.notify_all();
    }

    // What was shown since the last call.
    std::vector<std::string> take()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(events_, {});
    }
    // Waits for a change after the given count; false when none comes in time.
    bool waitChange(int seen)
    {
        std::unique_lock lock(mutex_);
        // The predicate compares counts, so a change that came before the wait is not lost: with
        // seen 3 and changes_ already 4 it returns at once.
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return changes_ > seen; });
    }
    int changes()
    {
        std::lock_guard lock(mutex_);
        return changes_;
    }

private:
    void add(std::string event)
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }

    // Guards events_ and changes_, which the test reads while the server may report from
    // elsewhere.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
    int changes_ = 0;
};

// Members are built in this order and destroyed in reverse: the core takes the folder's path and
// the address of procedures, the controller takes the core and the view. The core is set up from
// default settings; what a test changes later goes in through toggle or startListening.
struct Fixture {
    Fixture()
        : procedures(database::systemProcedures({}))
        , core(CoreSettingsOf(settings, folder.path), &procedures)
        , controller(core, folder.path, view)
    { }
    ScratchFolder folder;
    ServerSettings settings;
    db::ProcedureRegistry procedures;
    ServerCore core;
    RecordingView view;
    ListenController controller;
};

} // namespace

TEST(ListenSequence, StartStopAndStartAgainWithNewSettings)
{
    Fixture f;
    f.settings.port = 0; // any free port
    f.settings.casher = "演示账套";
    f.controller.toggle(f.settings);
    ASSERT_TRUE(f.controller.isListening());
    const int port = f.core.port();
    EXPECT_EQ(f.view.take(),
        (std::vector<std::string> {
            "info 新建数据库：" + (f.folder.path / "Data" / "Tarvix_Express.db").string(),
            "info 启动：<now>",
            "info 账套：演示账套",
            "caption 停止",
            "status 状态：已启动",
            "connections 活动连接数：0",
            "hint 演示账套 on " + std::to_string(port),
            "page disabled",
        }));

    f.controller.toggle(f.settings);
    EXPECT_FALSE(f.controller.isListening());
    EXPECT_EQ(f.view.take(),
        (std::vector<std::string> {
            "info 停止：<now>",
            "caption 启动",
            "status 状态：未启动",
            "connections 活动连接数：0",
            "page enabled",
        }));

    // The settings of the page at the moment of the click count, not those of the first start.
    f.settings.casher = "第二账套";
    // The database exists by now, so its line is missing from this start: 0 is the start line, 1
    // the "账套" line, 2 to 4 caption, status and connections, 5 the hint.
    ASSERT_TRUE(f.controller.startListening(f.settings));
    const auto again = f.view.take();
    EXPECT_EQ(again.at(1), "info 账套：第二账套");
    EXPECT_EQ(again.at(5), "hint 第二账套 on " + std::to_string(f.core.port()));
}

TEST(ListenSequence, APortInUseLeavesTheServerStoppedAndThePageEnabled)
{
    Fixture f;
    TakenPort taken;
    f.settings.port = taken.port;
    f.controller.toggle(f.settings);
    EXPECT_FALSE(f.controller.isListening());
    const std::string failure = "启动失败：端口 " + std::to_string(taken.port) + " 已经被占用！";
    const auto events = f.view.take();
    // The first event is skipped, as in a fresh folder it is the new database's line. Nothing else
    // may follow the failure, since the page was not disabled yet.
    EXPECT_EQ(std::vector<std::string>(events.begin() + 1, events.end()),
        (std::vector<std::string> {"info " + failure, "message " + failure}));

    // Once the port is free the same click starts.
    taken.release();
    f.controller.toggle(f.settings);
    EXPECT_TRUE(f.controller.isListening());
    EXPECT_EQ(f.view.take().back(), "page disabled");
}

TEST(ListenSequence, StopWhenNotListeningShowsNothing)
{
    Fixture f;
    // Called directly, because toggle would start the server here.
    f.controller.stopListening();
    EXPECT_TRUE(f.view.take().empty());
}

TEST(ListenSequence, ConnectionCountFollowsClients)
{
    Fixture f;
    f.settings.port = 0;
    ASSERT_TRUE(f.controller.startListening(f.settings));
    f.view.take();
    auto client = std::make_unique<remote::RemoteClient>("127.0.0.1", f.core.port());
    client->call("GetServerDate", {}, remote::Kind::DateTime);
    // The client keeps its connection open between calls.
    f.controller.showConnections();
    EXPECT_EQ(f.view.take(), std::vector<std::string> {"connections 活动连接数：1"});

    // Read before the client goes, so that its disconnect counts as a later change.
    const int seen = f.view.changes();
    client.reset();
    std::string last;
    // A change need not be the drop to 0, so the count is shown again after each one. It is noted
    // before showing, so a change that lands meanwhile ends the next wait at once. Ten seconds
    // without a change end the loop, and the last check then fails.
    for (int changes = seen; last != "connections 活动连接数：0" && f.view.waitChange(changes);) {
        changes = f.view.changes();
        f.controller.showConnections();
        last = f.view.take().back();
    }
    EXPECT_EQ(last, "connections 活动连接数：0");
}

TEST(ListenSequence, AFailedStatementShowsInTheInformationPane)
{
    Fixture f;
    f.settings.port = 0;
    ASSERT_TRUE(f.controller.startListening(f.settings));
    f.view.take();
    remote::RemoteClient client("127.0.0.1", f.core.port());
    client.call("RemoteLogin", {{"UserName", "admin"}, {"Password", "admin"}}, remote::Kind::Record);
    EXPECT_THROW(
        client.call("GetRemoteExec", {{"Qry", "delete from NoSuchTable"}}, remote::Kind::Boolean), remote::RemoteError);
    // Taken without waiting, so the line must reach the view before the client gets its error.
    const auto events = f.view.take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(
        events[0].find("语句执行失败：no such table: NoSuchTable；语句：delete from NoSuchTable"), std::string::npos)
        << events[0];
}
