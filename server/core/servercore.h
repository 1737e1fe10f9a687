#pragma once

#include "platform/db/connection.h"
#include "platform/db/procedure.h"
#include "platform/remote/functiongroup.h"
#include "platform/remote/remoteserver.h"
#include "server/core/dmsrvr.h"
#include "server/core/posting.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace tarvix::server {

struct ServerCoreSettings {
    std::filesystem::path programFolder; // holds the SQL folder
    db::ConnectionSettings database;
    std::string host = "0.0.0.0";
    int port = 20800; // 0: any free port
    std::size_t threads = 16;
    std::string casher; // account-set name shown in the info lines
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
    // Empties the named-SQL cache (ClearMem, the refresh button, SIGHUP, stopping).
    void clearCaches();
    int port() const;
    int activeConnections() const;

private:
    void info(const std::string& line) const;

    ServerCoreSettings settings_;
    TdmSrvr dm_;
    TdmPosting posting_;
    remote::FunctionGroup functions_;
    mutable std::mutex mutex_;
    std::function<void(const std::string&)> infoObserver_;
    std::function<void(int)> connectionObserver_;
    std::unique_ptr<remote::RemoteServer> server_;
};

} // namespace tarvix::server
