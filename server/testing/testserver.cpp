/*
 * Runs a complete server inside the test process and lets a test watch and delay the calls that
 * reach it. Construction goes from folder to settings, database, core and hooks, and listening
 * comes last, so the hooks see the very first call. Log lines and call names are collected under
 * two separate mutexes, each with a condition variable for waiting. Requests go through one client
 * that is created and logged in when first needed. Teardown runs the other way and deletes the
 * folder last.
 */
#include "server/testing/testserver.h"

#include "database/databasefile.h"
#include "database/procedures.h"
#include "platform/text/encoding.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace tarvix::server::test {

namespace fs = std::filesystem;

namespace {

// mkdtemp replaces the X's inside the string itself, so the pattern holds the real path once the
// call succeeds.
fs::path makeFolder()
{
    std::string pattern = (fs::temp_directory_path() / "tarvix_server_XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "cannot make a temporary folder");
    return pattern;
}

void writeText(const fs::path& file, std::string_view utf8Text)
{
    fs::create_directories(file.parent_path());
    if (!text::writeGb18030File(file, utf8Text))
        throw std::invalid_argument("text is not valid UTF-8: " + file.string());
}

} // namespace

// A constructor that throws never gets its destructor run, so the catch block has to stop the core
// and delete the folder itself.
TestServer::TestServer(const db::ProcedureRegistry* procedures, const std::function<void(ServerCoreSettings&)>& adjust)
    : folder_(makeFolder())
    , systemProcedures_(database::systemProcedures({.navFolder = folder_ / "Proc"}))
{
    try {
        ServerCoreSettings settings;
        settings.programFolder = folder_;
        settings.database = database::databaseSettings(folder_);
        settings.host = "127.0.0.1";
        // Port 0 lets the system choose a free port; start() returns the one to connect to.
        settings.port = 0;
        settings.casher = "测试账套";
        // Runs after the defaults are set and before the database is created, so a changed
        // database setting takes effect too.
        if (adjust)
            adjust(settings);
        database::createDatabaseIfMissing(settings.database);
        fs::create_directories(folder_ / "SQL");
        core_ = std::make_unique<ServerCore>(std::move(settings), procedures ? procedures : &systemProcedures_);
        auto keep = [this](const std::string& line) {
            std::lock_guard lock(logMutex_);
            log_.push_back(line);
            logged_.notify_all();
        };
        core_->dm().setLogSink(keep);
        core_->setInfoObserver(keep);
        // Counts and holds calls ahead of the server's own gate.
        core_->functions().setGate(
            [this, gate = core_->functions().gate()](std::string_view function, remote::CallContext& context) {
                {
                    // The lock ends with this inner block, so the server's own gate runs without
                    // it and slow calls do not block counting.
                    std::unique_lock lock(holdMutex_);
                    calls_.emplace_back(function);
                    // Waiting gives up the mutex, so other calls still get counted. With held_
                    // "A", a call of "A" waits and a call of "B" passes at once; after ten seconds
                    // the held call goes on regardless.
                    released_.wait_for(lock, std::chrono::seconds(10), [&] { return held_ != function; });
                }
                return gate ? gate(function, context) : std::nullopt;
            });
        port_ = core_->start();
    } catch (...) {
        // The core goes before its folder, and remove_all takes an error code so that the original
        // exception is the one rethrown.
        core_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
        throw;
    }
}

TestServer::~TestServer()
{
    // A call still held would otherwise sit in the gate for up to ten seconds. The core must end
    // while the mutexes and lists its hooks use still exist.
    releaseHeldCalls();
    client_.reset();
    core_.reset();
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

void TestServer::exec(std::string_view tsql)
{
    core_->dm().Execute(tsql);
}

void TestServer::addSqlFile(std::string_view functionName, std::string_view utf8Text)
{
    writeText(folder_ / "SQL" / (std::string(functionName) + ".sql"), utf8Text);
}

void TestServer::addIniFile(std::string_view fileName, std::string_view utf8Text)
{
    writeText(folder_ / "Ini" / std::string(fileName), utf8Text);
}

void TestServer::addCacheFile(std::string_view fileName, std::string_view utf8Text)
{
    writeText(folder_ / "Cache" / std::string(fileName), utf8Text);
}

std::vector<std::string> TestServer::logLines() const
{
    std::lock_guard lock(logMutex_);
    return log_;
}

bool TestServer::waitForLog(std::string_view prefix) const
{
    std::unique_lock lock(logMutex_);
    // The condition is tested before the first wait, so a line logged earlier counts as well.
    return logged_.wait_for(lock, std::chrono::seconds(10), [&] {
        return std::any_of(log_.begin(), log_.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    });
}

// One name is held at a time; a second call replaces the first.
void TestServer::holdCalls(std::string function)
{
    std::lock_guard lock(holdMutex_);
    held_ = std::move(function);
}

void TestServer::releaseHeldCalls()
{
    {
        std::lock_guard lock(holdMutex_);
        held_.clear();
    }
    released_.notify_all();
}

int TestServer::callsOf(std::string_view function) const
{
    std::lock_guard lock(holdMutex_);
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), function));
}

remote::RemoteClient& TestServer::client()
{
    if (!client_) {
        client_ = std::make_unique<remote::RemoteClient>("127.0.0.1", port_);
        if (!logIn(*client_))
            throw std::runtime_error("the test server refused the admin login");
    }
    return *client_;
}

bool TestServer::logIn(remote::RemoteClient& client, const std::string& user, const std::string& password)
{
    const remote::Reply reply = client.post(
        "RemoteLogin", {{"UserName", user}, {"Password", password}, {"ComputerName", "PC1"}, {"MacAddress", ""}});
    // Each kind is checked before the value is read, so a failed or unexpected reply gives false.
    return reply.outcome == remote::Outcome::Answered && reply.value.kind() == remote::Kind::Record
        && reply.value.asRecord()["1"].kind() == remote::Kind::Boolean && reply.value.asRecord()["1"].asBoolean();
}

remote::Reply TestServer::call(const std::string& function, const remote::Record& params)
{
    return client().post(function, params);
}

} // namespace tarvix::server::test
