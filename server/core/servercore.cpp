/*
 * Puts the server together and runs its life cycle. The constructor wires the data module, the
 * callable functions, the session gate and the minute tasks; start() builds a RemoteServer over
 * those functions and sets the minute timer going, and stop() takes both down and empties caches
 * and sessions. lifecycleMutex_ keeps start and stop apart, serverMutex_ guards the server
 * pointer, and settingsMutex_ guards the settings, the backup settings and the observers. Readers
 * copy what they need under the last two and use the copy after release, so observers and backups
 * run without those locks.
 */
#include "server/core/servercore.h"

#include "platform/text/datetime.h"
#include "server/core/backup.h"
#include "server/core/loginfunction.h"
#include "server/core/queryfunctions.h"
#include "server/core/serverfunctions.h"
#include "server/core/serversettings.h"

#include <httplib.h>

namespace tarvix::server {

namespace {

std::string intervalText(std::chrono::milliseconds interval)
{
    // Whole seconds are shown as seconds, anything else in milliseconds: 5000 gives "5秒", 1500
    // gives "1500毫秒".
    return interval.count() % 1000 == 0 ? std::to_string(interval.count() / 1000) + "秒"
                                        : std::to_string(interval.count()) + "毫秒";
}

} // namespace

// The later initialisers read settings_, because the parameter has been moved from. Members are
// initialised in the order the class declares them, so settings_ must be declared before those
// that use it.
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
                                // The inner block releases the lock before backupNow, which takes
                                // the same mutex itself.
                                std::lock_guard lock(settingsMutex_);
                                folder = backup_.folder;
                            }
                            // Not read afterwards: backupNow has already logged the failure.
                            std::string error;
                            backupNow(folder, error);
                        },
          .anyoneOnline = [this] { return !dm_.onlineUsers().empty(); },
          .refreshMessages =
              [this] {
                  // A failed refresh is logged and stops here, so the exception does not reach the
                  // code that runs the minute tasks.
                  try {
                      messages_.RefreshUserMsg();
                  } catch (const std::exception& e) {
                      dm_.log(std::string("消息刷新失败：") + e.what());
                  }
              },
          .dropIdleUsers =
              [this](text::DateTime now) {
                  dm_.onlineUsers().ClearOnlineUser(now);
                  sessions_.endIdle();
              }})
    , minuteTimer_(minuteTasks_)
{
    dm_.setStatementTimeLimit(settings_.statementTimeLimit);
    RegisterQueryFunctions(functions_, dm_);
    RegisterPostingFunctions(functions_, posting_, dm_);
    RegisterLoginFunction(functions_, dm_, sessions_);
    // Only the account set, the server's date and the login itself answer without a session.
    functions_.setGate([this](std::string_view function, remote::CallContext& context) -> std::optional<remote::Value> {
        for (const char* open : {"RemoteLogin", "GetRemoteCasher", "GetServerDate"})
            if (remote::equalsNoCase(function, open))
                return std::nullopt;
        // The gate's result decides the call: a value is the reply given instead of running the
        // function, and nullopt lets it run. The names above return before this point, so
        // sessionUser is not set for them here.
        const auto user = sessions_.find(context.session);
        if (!user)
            return remote::Value::error(kLoginRequired);
        context.sessionUser = *user;
        return std::nullopt;
    });
    // The account set is passed as a callback and not as a text, so a name changed later by
    // setCasher or applySettings is the one read.
    RegisterServerFunctions(functions_,
        {.dm = dm_,
            .iniTexts = iniTexts_,
            .messages = messages_,
            .globalData = globalData_,
            .casher = [this] { return casher(); },
            .clear = [this] { clearCaches(); }});
}

std::string ServerCore::casher() const
{
    std::lock_guard lock(settingsMutex_);
    return settings_.casher;
}

void ServerCore::setCasher(std::string casher)
{
    std::lock_guard lock(settingsMutex_);
    settings_.casher = std::move(casher);
}

void ServerCore::clearCaches()
{
    dm_.namedSql().ClearMem();
    iniTexts_.ClearMem();
}

void ServerCore::setBackupSettings(BackupSettings backup)
{
    // Must come before the move below, which would leave no times to pass on. It also runs before
    // the lock is taken, so settingsMutex_ is not held during the call.
    minuteTasks_.setSchedule(backup.enabled, backup.times);
    std::lock_guard lock(settingsMutex_);
    backup_ = std::move(backup);
}

// Returns false with the message in error when a step throws; on success error is left as it was.
// The connection settings are copied first, so a long backup does not hold up those who need
// settingsMutex_.
bool ServerCore::backupNow(const std::filesystem::path& folder, std::string& error)
{
    db::ConnectionSettings database;
    {
        std::lock_guard lock(settingsMutex_);
        database = settings_.database;
    }
    try {
        const text::DateTime now = text::now();
        // An empty folder skips the clean-up but not the backup. Both steps share one time and one
        // try block, so if the clean-up throws, no backup is made.
        if (!folder.empty())
            DeleteOldBackups(folder, kDatabaseName, now);
        BackupDatabase(database, folder, kDatabaseName, now);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        dm_.log("连接失败！" + error);
        return false;
    }
}

ServerCore::~ServerCore()
{
    // The timer tasks and the server's handlers hold this, so they have to end while the members
    // still exist.
    stop();
}

void ServerCore::setInfoObserver(std::function<void(const std::string&)> observer)
{
    std::lock_guard lock(settingsMutex_);
    infoObserver_ = std::move(observer);
}

void ServerCore::setConnectionObserver(std::function<void(int)> observer)
{
    {
        std::lock_guard lock(settingsMutex_);
        connectionObserver_ = observer;
    }
    // The listening server has its own copy: an observer that goes away must not be called.
    if (const auto server = currentServer())
        server->setConnectionObserver(std::move(observer));
}

// The observer is called with no lock held, so it may itself call back into functions that take
// settingsMutex_. One replaced at that moment can still receive this line.
void ServerCore::info(const std::string& line) const
{
    std::function<void(const std::string&)> observer;
    {
        std::lock_guard lock(settingsMutex_);
        observer = infoObserver_;
    }
    if (observer)
        observer(line);
}

// The returned pointer shares ownership, so a caller can go on using the server even if stop()
// resets server_ meanwhile.
std::shared_ptr<remote::RemoteServer> ServerCore::currentServer() const
{
    std::lock_guard lock(serverMutex_);
    return server_;
}

int ServerCore::start()
{
    std::lock_guard lifecycle(lifecycleMutex_);
    // A second start changes nothing: it returns the port in use and does not read the settings
    // again.
    if (const auto running = currentServer())
        return running->port();
    remote::ServerOptions options;
    std::function<void(int)> connectionObserver;
    std::string casher;
    {
        std::lock_guard lock(settingsMutex_);
        options.host = settings_.host;
        options.port = settings_.port;
        options.threads = settings_.threads;
        options.maxConnections = settings_.maxConnections;
        options.headTimeout = settings_.headTimeout;
        options.relistenInterval = settings_.relistenInterval;
        // Checked before a body is read: a caller without a session sends only a small one.
        options.liveSession
            = [this](const std::string& token) { return !token.empty() && sessions_.find(token).has_value(); };
        connectionObserver = connectionObserver_;
        casher = settings_.casher;
    }
    auto server = std::make_shared<remote::RemoteServer>(functions_, options);
    // The observers and the page handler are attached before server->start(), so they are in place
    // for its first events and requests.
    if (connectionObserver)
        server->setConnectionObserver(connectionObserver);
    server->setPageHandler(
        [this](const httplib::Request& request, httplib::Response& response) { queryPage_.handle(request, response); });
    server->setListenerObserver(
        [this, every = intervalText(options.relistenInterval)](remote::ListenerEvent event, const std::string& detail) {
            // The interval text was fixed when the handler was made, but the time is taken anew at
            // each event.
            const std::string now = text::formatDateTime(text::now());
            switch (event) {
            case remote::ListenerEvent::Lost:
                info("监听中断：" + now + "，每" + every + "重新监听");
                break;
            case remote::ListenerEvent::RetryFailed:
                info("重新监听失败：" + now + " " + detail);
                break;
            case remote::ListenerEvent::Resumed:
                info("重新监听：" + now);
                break;
            }
        });
    // The server is published only after it has started. If start() throws, server_ stays empty
    // and a later call can try again.
    const int port = server->start();
    {
        std::lock_guard lock(serverMutex_);
        server_ = std::move(server);
    }
    info("启动：" + text::formatDateTime(text::now()));
    info("账套：" + casher);
    globalData_.RefreshGlobalDataset();
    // The tasks get their starting time before the timer that drives them begins to tick.
    minuteTasks_.start(text::now());
    minuteTimer_.start();
    return port;
}

void ServerCore::stop()
{
    // A tick in progress may be making a backup, which reads the settings.
    minuteTimer_.stop();
    std::lock_guard lifecycle(lifecycleMutex_);
    const auto server = currentServer();
    // Makes a repeated stop, or one without a start, end here; the timer has been stopped by then
    // in either case.
    if (!server)
        return;
    // Waits for the calls in progress: nothing they take is held here.
    server->stop();
    {
        // Cleared only after the server has stopped, so port() and isListening() can still ask it
        // until then. The local pointer keeps the object alive to the end of this function.
        std::lock_guard lock(serverMutex_);
        server_.reset();
    }
    globalData_.ClearGlobalDataset();
    clearCaches();
    // A server started again knows nobody: clients log in again, as after a lost connection.
    sessions_.clear();
    info("停止：" + text::formatDateTime(text::now()));
}

bool ServerCore::isListening() const
{
    const auto server = currentServer();
    return server && server->isListening();
}

int ServerCore::port() const
{
    const auto server = currentServer();
    // The port comes from the running server, not from the settings, which may have changed since
    // it started; 0 means there is no server.
    return server ? server->port() : 0;
}

int ServerCore::activeConnections() const
{
    const auto server = currentServer();
    return server ? server->activeConnections() : 0;
}

// The account set and the database settings are replaced at once, but the port waits: start()
// copies it into the server's options, so a running server keeps its own until it is stopped and
// started.
void ServerCore::applySettings(int port, std::string casher, db::ConnectionSettings database)
{
    std::lock_guard lock(settingsMutex_);
    settings_.port = port;
    settings_.casher = std::move(casher);
    // The pool is given the settings before they are moved into settings_; the other way round it
    // would receive what the move left behind.
    dm_.pool().setSettings(database);
    settings_.database = std::move(database);
}

} // namespace tarvix::server
