// The connection's remote call against servers the real one cannot imitate: replies of the
// wrong kind, undecodable replies, a reply held back past the wait, and a call started from a
// timer while another call waits.

#include "platform/dataset/clientdataset.h"
#include "platform/remote/functiongroup.h"
#include "platform/remote/remoteserver.h"
#include "provider/zelvoconnection.h"
#include "tests/support/testapplication.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QTimer>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace tarvix;
using remote::CallContext;
using remote::Params;
using remote::Value;

namespace {

std::string failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no failure)";
}

// Holds a handler back until the test lets it go (or a few seconds pass, so a broken test ends).
class Gate {
public:
    void wait()
    {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, std::chrono::seconds(5), [&] { return open_; });
    }
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

// A server whose functions answer what the test wants.
class ScriptedServer {
public:
    ScriptedServer()
    {
        group_.add("GetRemoteQuery", {"Qry"}, [](const Params&, CallContext&) { return Value("not a dataset"); });
        group_.add("GetRemoteExec", {"Qry"}, [](const Params&, CallContext&) { return Value(); });
        group_.add("GetServerDate", {}, [](const Params&, CallContext&) { return Value(5); });
        group_.add("ClearMem", {}, [](const Params&, CallContext&) { return Value::error("缓存清除失败"); });
        group_.add("RemoteLogin", {}, [](const Params&, CallContext&) { return Value(remote::Record {{"1", true}}); });
        group_.add("GetIniText", {"FileName"}, [this](const Params& p, CallContext&) {
            const std::string name = p.text("FileName");
            if (name == "held")
                held.wait();
            return Value(name + " text");
        });
        port_ = server_.start();
    }
    ~ScriptedServer()
    {
        held.open();
        server_.stop();
    }
    std::string port() const { return std::to_string(port_); }

    Gate held;

private:
    remote::FunctionGroup group_;
    remote::RemoteServer server_ {group_};
    int port_ = 0;
};

// Answers every call with bytes that are no message, or with a server error.
class BrokenServer {
public:
    explicit BrokenServer(int status)
    {
        server_.Post(remote::kRemotePath, [status](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content("\x01\x02 no message", "application/x-msgpack");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        // Bound means listening: calls wait in the backlog until the loop takes them.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~BrokenServer()
    {
        server_.stop();
        thread_.join();
    }
    std::string port() const { return std::to_string(port_); }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace

TEST(RemoteCall, RepliesTheCallerCannotUseBecomeTheUsersTexts)
{
    ScriptedServer server;
    TZelvoConnection connection("127.0.0.1", server.port());
    TDataSet* login = nullptr;
    const struct {
        const char* what;
        std::function<void()> action;
        const char* text;
    } cases[] = {
        {"another kind", [&] { connection.OpenQuery("select 1"); }, "GetRemoteQuery: 服务器返回错误的数据类型."},
        {"a number for a date", [&] { connection.GetServerDate(); }, "GetServerDate: 服务器返回错误的数据类型."},
        {"null", [&] { connection.ExecSQL("update x"); }, "GetRemoteExec: 无法返回数据."},
        {"an error value, unchanged", [&] { connection.ClearMem(); }, "缓存清除失败"},
        {"a login without its dataset", [&] { connection.RemoteLogin(login, "", "admin", "admin", "", "", ""); },
            "RemoteLogin: 服务器返回错误的数据类型."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(c.action), c.text) << c.what;
    EXPECT_EQ(login, nullptr);
}

TEST(RemoteCall, UndecodableRepliesAreTheWrongKind)
{
    for (int status : {200, 500}) {
        BrokenServer server(status);
        TZelvoConnection connection("127.0.0.1", server.port());
        EXPECT_EQ(failureOf([&] { connection.GetServerDate(); }), "GetServerDate: 服务器返回错误的数据类型.") << status;
    }
}

TEST(RemoteCall, ALateReplyIsDroppedAndTheNextCallGetsItsOwn)
{
    ScriptedServer server;
    remote::ClientOptions options;
    options.wait = std::chrono::milliseconds(200);
    TZelvoConnection connection("127.0.0.1", server.port(), options);
    std::string text;
    EXPECT_EQ(failureOf([&] { connection.GetIniText("held", text); }), "GetIniText: 连接服务器超时或网络中断.");
    EXPECT_EQ(text, "");
    server.held.open(); // the held reply goes to a call that gave up

    for (const char* name : {"quick", "again"}) {
        connection.GetIniText(name, text);
        EXPECT_EQ(text, name + std::string(" text"));
    }
}

TEST(RemoteCall, TimersRunDuringAWaitAndACallFromOneIsRefusedLeavingTheWaitingCallAlone)
{
    tarvix::test::testApplication();
    ScriptedServer server;
    TZelvoConnection connection("127.0.0.1", server.port());

    bool outerWaiting = false;
    int ticksWhileWaiting = 0;
    std::string refused;
    // Ticks while the outer call waits; lets the held reply go once the nested call was refused
    // and a few ticks have passed.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!outerWaiting)
            return;
        if (++ticksWhileWaiting >= 3 && !refused.empty())
            server.held.open();
    });
    ticker.start(5);
    // A second call on the same connection, from an event handled during the wait.
    QTimer::singleShot(0, [&] {
        std::string inner;
        try {
            connection.GetIniText("inner", inner);
        } catch (const std::exception& error) {
            refused = error.what();
        }
    });

    std::string outer;
    outerWaiting = true;
    connection.GetIniText("held", outer);
    outerWaiting = false;

    EXPECT_EQ(outer, "held text");
    EXPECT_EQ(refused, "GetIniText: 上一个请求还在等待服务器的回答, 本请求没有发出.");
    EXPECT_GE(ticksWhileWaiting, 3);
}
