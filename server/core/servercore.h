#pragma once

#include "platform/db/connection.h"
#include "platform/db/procedure.h"
#include "platform/remote/functiongroup.h"
#include "platform/remote/remoteserver.h"
#include "server/core/dmsrvr.h"
#include "server/core/globaldatasets.h"
#include "server/core/initexts.h"
#include "server/core/minutetasks.h"
#include "server/core/posting.h"
#include "server/core/querypage.h"
#include "server/core/sessions.h"
#include "server/core/usermessages.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarvix::server {

struct ServerCoreSettings {
    std::filesystem::path programFolder; // holds the SQL folder
    db::ConnectionSettings database;
    std::string host = "0.0.0.0";
    int port = 20800; // 0: any free port
    std::size_t threads = 16;
    // How long the statements of one call may run; zero: no limit.
    std::chrono::milliseconds statementTimeLimit {60'000};
    std::size_t maxConnections = 1024; // connections served at once
    std::chrono::milliseconds headTimeout {10'000}; // a request's head arrives within this
    // A listening socket lost without a stop is bound again this often.
    std::chrono::milliseconds relistenInterval {10'000};
    std::string casher; // account-set name shown in the info lines
    bool queryPageRemote = false; // the query page also answers other machines
};

// Scheduled backups: on or off, the "hh:mm" times, the folder.
struct BackupSettings {
    bool enabled = false;
    std::vector<std::string> times;
    std::filesystem::path folder;
};

// The headless application server: data module, function group and HTTP listener, driven alike
// by the window and the service mode. Safe from any thread.
class ServerCore {
public:
    explicit ServerCore(ServerCoreSettings settings, const db::ProcedureRegistry* procedures = nullptr);
    ~ServerCore();
    ServerCore(const ServerCore&) = delete;
    ServerCore& operator=(const ServerCore&) = delete;

    TdmSrvr& dm() { return dm_; }
    // Further functions are added before the first start.
    remote::FunctionGroup& functions() { return functions_; }

    // Both observers are called from worker threads; set them before starting.
    void setInfoObserver(std::function<void(const std::string&)> observer);
    void setConnectionObserver(std::function<void(int)> observer);

    // Starts listening and answers the port; throws std::runtime_error when the port cannot be bound.
    int start();
    // Stops listening after the calls in progress; the named statements are read afresh afterwards.
    void stop();
    bool isListening() const;
    // The account set shown to clients; a change takes effect at the next call.
    std::string casher() const;
    void setCasher(std::string casher);
    // What the window applies before each start: the port and account set of the next start, and
    // the database that connections lent from now on open (older idle ones are dropped).
    void applySettings(int port, std::string casher, db::ConnectionSettings database);
    // Empties the named-SQL and Ini text caches (ClearMem, the refresh button, SIGHUP, stopping).
    void clearCaches();

    void setBackupSettings(BackupSettings backup);
    // Deletes the backups of 31 days ago in the folder, then backs the database up into it now.
    // On failure the reason is logged with "连接失败！" and returned in error.
    bool backupNow(const std::filesystem::path& folder, std::string& error);

    IniTextCache& iniTexts() { return iniTexts_; }
    UserMessages& messages() { return messages_; }
    GlobalDatasets& globalData() { return globalData_; }
    // The minute's work, driven by the timer while listening; tests drive it with their clock.
    MinuteTasks& minuteTasks() { return minuteTasks_; }
    // The sessions of the logged-in callers; all end when the server stops.
    SessionTable& sessions() { return sessions_; }
    int port() const;
    int activeConnections() const;

private:
    void info(const std::string& line) const;

    std::shared_ptr<remote::RemoteServer> currentServer() const;

    // Calls in progress may take settingsMutex_ and serverMutex_ (briefly, never while waiting);
    // start and stop hold lifecycleMutex_ while they wait for the listener, which no call takes.
    mutable std::mutex settingsMutex_; // settings_, backup_ and the observers
    std::mutex lifecycleMutex_;
    mutable std::mutex serverMutex_; // server_
    ServerCoreSettings settings_;
    TdmSrvr dm_;
    SessionTable sessions_;
    TdmPosting posting_;
    remote::FunctionGroup functions_;
    std::function<void(const std::string&)> infoObserver_;
    std::function<void(int)> connectionObserver_;
    BackupSettings backup_;
    IniTextCache iniTexts_;
    UserMessages messages_;
    GlobalDatasets globalData_;
    QueryPage queryPage_;
    MinuteTasks minuteTasks_;
    MinuteTimer minuteTimer_;
    std::shared_ptr<remote::RemoteServer> server_;
};

} // namespace tarvix::server
