#pragma once

#include "platform/db/procedure.h"
#include "platform/remote/remoteclient.h"
#include "server/core/servercore.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::server::test {

// The real server core listening on a free 127.0.0.1 port over a fresh database in a temporary
// program folder of its own, removed again on destruction. Hooks put rows, named SQL files and
// Ini texts in place; client() calls it over real HTTP.
class TestServer {
public:
    // procedures: reached by "Exec" statements (the system's own when none are given); must
    // outlive the server. adjust: changes the settings before the server is made.
    explicit TestServer(
        const db::ProcedureRegistry* procedures = nullptr, const std::function<void(ServerCoreSettings&)>& adjust = {});
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    int port() const { return port_; }
    ServerCore& core() { return *core_; }
    TdmSrvr& dm() { return core_->dm(); }

    // Runs T-SQL on the database (rows for a test, a table of its own).
    void exec(std::string_view tsql);
    // SQL/<functionName>.sql, written in GB18030 as the server reads it.
    void addSqlFile(std::string_view functionName, std::string_view utf8Text);
    // Ini/<fileName>, written in GB18030.
    void addIniFile(std::string_view fileName, std::string_view utf8Text);
    // Cache/<fileName>, written in GB18030; read when listening starts, or by the test through
    // core().globalData().RefreshGlobalDataset().
    void addCacheFile(std::string_view fileName, std::string_view utf8Text);

    // Lines the server logged (database messages of failed statements, info lines).
    std::vector<std::string> logLines() const;
    // Waits until a line starting with the prefix is logged; false when none comes in 10 s.
    bool waitForLog(std::string_view prefix) const;

    // From now on the calls of the function wait in the server, before they run, until
    // releaseHeldCalls() (at most 10 s), so a test can act while a client waits for one.
    void holdCalls(std::string function);
    // Lets the held calls run, and every later one.
    void releaseHeldCalls();
    // How many calls of the function arrived (counted before the session is checked).
    int callsOf(std::string_view function) const;

    // A client of this server, made and logged in as admin on first use.
    remote::RemoteClient& client();
    // One call through the client; the raw reply, whatever its kind.
    remote::Reply call(const std::string& function, const remote::Record& params = {});
    // Logs the client in as a user of the demo data; false when the login is refused.
    static bool logIn(
        remote::RemoteClient& client, const std::string& user = "admin", const std::string& password = "admin");

private:
    std::filesystem::path folder_;
    db::ProcedureRegistry systemProcedures_;
    std::unique_ptr<ServerCore> core_;
    std::unique_ptr<remote::RemoteClient> client_;
    int port_ = 0;
    mutable std::mutex logMutex_;
    mutable std::condition_variable logged_;
    std::vector<std::string> log_;
    mutable std::mutex holdMutex_;
    std::condition_variable released_;
    std::string held_; // "" holds nothing
    std::vector<std::string> calls_;
};

} // namespace tarvix::server::test
