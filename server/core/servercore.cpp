#include "server/core/servercore.h"

#include "platform/text/datetime.h"
#include "server/core/loginfunction.h"
#include "server/core/queryfunctions.h"
#include "server/core/serverfunctions.h"

namespace tarvix::server {

ServerCore::ServerCore(ServerCoreSettings settings, const db::ProcedureRegistry* procedures)
    : settings_(std::move(settings))
    , dm_(settings_.programFolder, settings_.database, procedures)
    , posting_(dm_)
{
    RegisterQueryFunctions(functions_, dm_);
    RegisterPostingFunctions(functions_, posting_, dm_);
    RegisterLoginFunction(functions_, dm_);
    RegisterServerFunctions(
        functions_, [this] { return casher(); }, [this] { clearCaches(); });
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
    const int port = server->start();
    server_ = std::move(server);
    info("启动：" + text::formatDateTime(text::now()));
    info("账套：" + settings_.casher);
    return port;
}

void ServerCore::stop()
{
    std::lock_guard lock(mutex_);
    if (!server_)
        return;
    server_->stop();
    server_.reset();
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
