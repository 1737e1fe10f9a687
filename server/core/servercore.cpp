#include "server/core/servercore.h"

#include "platform/text/datetime.h"
#include "server/core/loginfunction.h"
#include "server/core/queryfunctions.h"
#include "server/core/backup.h"
#include "server/core/serverfunctions.h"
#include "server/core/serversettings.h"

namespace tarvix::server {

ServerCore::ServerCore(ServerCoreSettings settings, const db::ProcedureRegistry* procedures)
    : settings_(std::move(settings))
    , dm_(settings_.programFolder, settings_.database, procedures)
    , posting_(dm_)
    , iniTexts_(settings_.programFolder / "Ini")
    , messages_(dm_)
    , globalData_(dm_)
    , queryPage_(dm_, settings_.programFolder, settings_.queryPageRemote)
    , minuteTasks_({.backup =
                        [this](text::DateTime) {
                            std::filesystem::path folder;
                            {
                                std::lock_guard lock(mutex_);
                                folder = backup_.folder;
                            }
                            std::string error;
                            backupNow(folder, error);
                        },
                    .anyoneOnline = [this] { return !dm_.onlineUsers().empty(); },
                    .refreshMessages =
                        [this] {
                            try {
                                messages_.RefreshUserMsg();
                            } catch (const std::exception& e) {
                                dm_.log(std::string("消息刷新失败：") + e.what());
                            }
                        },
                    .dropIdleUsers = [this](text::DateTime now) { dm_.onlineUsers().ClearOnlineUser(now); }})
    , minuteTimer_(minuteTasks_)
{
    RegisterQueryFunctions(functions_, dm_);
    RegisterPostingFunctions(functions_, posting_, dm_);
    RegisterLoginFunction(functions_, dm_);
    RegisterServerFunctions(functions_, {.dm = dm_,
                                         .iniTexts = iniTexts_,
                                         .messages = messages_,
                                         .globalData = globalData_,
                                         .casher = [this] { return casher(); },
                                         .clear = [this] { clearCaches(); }});
}

std::string ServerCore::casher() const
{
    std::lock_guard lock(mutex_);
    return settings_.casher;
}

void ServerCore::setCasher(std::string casher)
{
    std::lock_guard lock(mutex_);
    settings_.casher = std::move(casher);
}

void ServerCore::clearCaches()
{
    dm_.namedSql().ClearMem();
    iniTexts_.ClearMem();
}

void ServerCore::setBackupSettings(BackupSettings backup)
{
    minuteTasks_.setSchedule(backup.enabled, backup.times);
    std::lock_guard lock(mutex_);
    backup_ = std::move(backup);
}

bool ServerCore::backupNow(const std::filesystem::path& folder, std::string& error)
{
    try {
        const text::DateTime now = text::now();
        if (!folder.empty())
            DeleteOldBackups(folder, kDatabaseName, now);
        BackupDatabase(settings_.database, folder, kDatabaseName, now);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        dm_.log("连接失败！" + error);
        return false;
    }
}

ServerCore::~ServerCore()
{
    stop();
}

void ServerCore::setInfoObserver(std::function<void(const std::string&)> observer)
{
    std::lock_guard lock(mutex_);
    infoObserver_ = std::move(observer);
}

void ServerCore::setConnectionObserver(std::function<void(int)> observer)
{
    std::lock_guard lock(mutex_);
    connectionObserver_ = std::move(observer);
}

void ServerCore::info(const std::string& line) const
{
    if (infoObserver_)
        infoObserver_(line);
}

int ServerCore::start()
{
    std::lock_guard lock(mutex_);
    if (server_)
        return server_->port();
    remote::ServerOptions options;
    options.host = settings_.host;
    options.port = settings_.port;
    options.threads = settings_.threads;
    auto server = std::make_unique<remote::RemoteServer>(functions_, options);
    if (connectionObserver_)
        server->setConnectionObserver(connectionObserver_);
    server->setPageHandler([this](const httplib::Request& request, httplib::Response& response) {
        queryPage_.handle(request, response);
    });
    const int port = server->start();
    server_ = std::move(server);
    info("启动：" + text::formatDateTime(text::now()));
    info("账套：" + settings_.casher);
    globalData_.RefreshGlobalDataset();
    minuteTasks_.start(text::now());
    minuteTimer_.start();
    return port;
}

void ServerCore::stop()
{
    // Outside the lock: a tick in progress may be making a backup, which takes the lock.
    minuteTimer_.stop();
    std::lock_guard lock(mutex_);
    if (!server_)
        return;
    server_->stop();
    server_.reset();
    globalData_.ClearGlobalDataset();
    clearCaches();
    info("停止：" + text::formatDateTime(text::now()));
}

bool ServerCore::isListening() const
{
    std::lock_guard lock(mutex_);
    return server_ && server_->isListening();
}

int ServerCore::port() const
{
    std::lock_guard lock(mutex_);
    return server_ ? server_->port() : 0;
}

int ServerCore::activeConnections() const
{
    std::lock_guard lock(mutex_);
    return server_ ? server_->activeConnections() : 0;
}

void ServerCore::applySettings(int port, std::string casher, db::ConnectionSettings database)
{
    std::lock_guard lock(mutex_);
    settings_.port = port;
    settings_.casher = std::move(casher);
    dm_.pool().setSettings(database);
    settings_.database = std::move(database);
}

} // namespace tarvix::server
