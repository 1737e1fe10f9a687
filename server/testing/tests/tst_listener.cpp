// The listener's life against the real server: stopping while clients call, listening again
// after its socket is lost.

#include "server/testing/testserver.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace tarvix;
using remote::DataSet;
using remote::FieldType;
using remote::Outcome;
using remote::Record;
using remote::Value;
using server::test::TestServer;

namespace {

// One call of every kind the server answers: its own state, queries, writes, pages, posting.
std::vector<std::pair<std::string, Record>> everyKindOfCall()
{
    DataSet row({{"iNo", FieldType::AutoInc}, {"vLogUserName", FieldType::String, 50}});
    row.appendRow({Value(), "停止"});
    return {
        {"GetRemoteCasher", {}},
        {"GetServerDate", {}},
        {"GetRemoteQuery", {{"Qry", "select count(*) from Sys_Log"}}},
        {"GetRemoteExec", {{"Qry", "insert into Sys_Log (vLogUserName) values ('停止')"}}},
        {"GetPageQuery",
            {{"Qry", "select * from Sys_Log"}, {"OrderField", "iNo"}, {"OrderType", " ASC"}, {"StartID", 0},
                {"RecordCount", 5}}},
        {"DoPost", {{"Dataset", row}, {"TableName", "Sys_Log"}, {"KeyField", "iNo"}, {"Editor", "admin"}}},
        {"GetIniText", {{"FileName", "setting.ini"}}},
        {"ClearMem", {}},
    };
}

Record adminLoginFromPc()
{
    return {{"UserName", "admin"}, {"Password", "admin"}, {"ComputerName", "pc"}, {"MacAddress", ""}};
}

} // namespace

TEST(Listener, StopsWithinBoundsWhileClientsCallEveryKindOfFunction)
{
    TestServer server;
    constexpr int kClients = 12;
    constexpr int kCallsBeforeStop = 8; // per client, so calls are surely in flight
    const auto calls = everyKindOfCall();

    std::mutex mutex;
    std::condition_variable progressed;
    int readyClients = 0;
    std::map<Outcome, int> outcomes;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            remote::ClientOptions options;
            options.wait = std::chrono::seconds(30);
            remote::RemoteClient client("127.0.0.1", server.port(), options);
            client.post("RemoteLogin", adminLoginFromPc());
            for (int n = 0;; ++n) {
                // Every other call asks for the account set: the settings are what stopping held.
                const auto& [function, params] = n % 2 ? calls[(c + n / 2) % calls.size()] : calls.front();
                const remote::Reply reply = client.post(function, params);
                std::lock_guard lock(mutex);
                ++outcomes[reply.outcome];
                if (n + 1 == kCallsBeforeStop) {
                    ++readyClients;
                    progressed.notify_all();
                }
                // Refused: the server is gone. Anything else keeps the client calling.
                if (reply.outcome != Outcome::Answered)
                    return;
            }
        });
    {
        std::unique_lock lock(mutex);
        progressed.wait(lock, [&] { return readyClients == kClients; });
    }

    auto stopped = std::async(std::launch::async, [&] { server.core().stop(); });
    if (stopped.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // A deadlocked stop cannot be undone; end the program rather than hang the run, leaving
        // no folder behind.
        std::cerr << "the server did not stop within 20 s" << std::endl;
        std::error_code ignored;
        std::filesystem::remove_all(server.folder(), ignored);
        std::_Exit(1);
    }
    for (auto& t : clients)
        t.join();
    EXPECT_FALSE(server.core().isListening());
    EXPECT_EQ(outcomes[Outcome::TimedOut], 0);
    EXPECT_EQ(outcomes[Outcome::BadReply], 0);
    EXPECT_EQ(outcomes[Outcome::NotAnswered], kClients);
    EXPECT_GE(outcomes[Outcome::Answered], kClients * kCallsBeforeStop);
}

namespace {

// The listening socket of this process on the port, found among its open descriptors.
int listeningSocket(int port)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        int listening = 0;
        socklen_t size = sizeof listening;
        sockaddr_in address {};
        socklen_t length = sizeof address;
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening
            && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 && address.sin_family == AF_INET
            && ntohs(address.sin_port) == port)
            return fd;
    }
    return -1;
}

} // namespace

TEST(Listener, ListensAgainAfterItsSocketIsLost)
{
    TestServer server(
        nullptr, [](server::ServerCoreSettings& s) { s.relistenInterval = std::chrono::milliseconds(20); });
    ASSERT_EQ(server.call("GetServerDate").outcome, Outcome::Answered);

    const int fd = listeningSocket(server.port());
    ASSERT_GE(fd, 0);
    ::shutdown(fd, SHUT_RDWR); // the socket fails under the server, as when the network goes

    ASSERT_TRUE(server.waitForLog("监听中断："));
    ASSERT_TRUE(server.waitForLog("重新监听："));
    EXPECT_TRUE(server.core().isListening());
    remote::RemoteClient fresh("127.0.0.1", server.port());
    EXPECT_EQ(fresh.post("GetServerDate", {}).outcome, Outcome::Answered);
    EXPECT_GE(listeningSocket(server.port()), 0);

    // Stopping still ends it, and nothing listens on the port afterwards.
    server.core().stop();
    EXPECT_FALSE(server.core().isListening());
    EXPECT_EQ(listeningSocket(server.port()), -1);
}
