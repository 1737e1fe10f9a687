// The server program run headless, as a child process in a program folder of its own.

#include "platform/remote/remoteclient.h"
#include "platform/text/encoding.h"
#include "tests/support/scratchfolder.h"
#include "tests/support/testpaths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tarvix;
using tarvix::test::TakenPort;
namespace fs = std::filesystem;

namespace {

// The program copied into a fresh folder with a Setup.ini of the given port; its standard error
// is read line by line.
class ServerProcess {
public:
    // port 0: no Setup.ini; window: started without "--service" (offscreen in the tests).
    explicit ServerProcess(int port, bool window = false)
        : folder_(fs::path(testing::TempDir())
            / ("tarvix_service_" + std::to_string(::getpid()) + "_"
                + testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::copy_file(TARVIX_SERVER_PROGRAM, folder_ / "TarvixServiceExpress");
        if (port != 0)
            text::writeGb18030File(folder_ / "Setup.ini",
                "[CONN]\r\nSERVERPORT=" + std::to_string(port) + "\r\nCASHER=演示账套\r\nTHREADS=4\r\n");
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 2);
            ::close(fds[0]);
            ::close(fds[1]);
            const std::string program = (folder_ / "TarvixServiceExpress").string();
            if (window)
                ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            else
                ::execl(program.c_str(), program.c_str(), "--service", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        err_ = ::fdopen(fds[0], "r");
    }
    ~ServerProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (err_)
            ::fclose(err_);
        fs::remove_all(folder_);
    }

    // The next line of standard error; "" at its end.
    std::string line()
    {
        char* buffer = nullptr;
        size_t size = 0;
        const ssize_t n = ::getline(&buffer, &size, err_);
        std::string text = n > 0 ? std::string(buffer, n) : std::string();
        ::free(buffer);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
    // Reads lines until one starts with the prefix; false when the output ends first.
    bool waitFor(const std::string& prefix)
    {
        for (std::string l = line(); !l.empty(); l = line()) {
            seen_.push_back(l);
            if (l.rfind(prefix, 0) == 0)
                return true;
        }
        return false;
    }
    int signalAndWait(int sig)
    {
        ::kill(pid_, sig);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Whether the process blocks SIGTERM yet, so a SIGTERM reaches its own handling.
    bool blocksTerm() const
    {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("SigBlk:", 0) == 0)
                return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
        return false;
    }
    const fs::path& folder() const { return folder_; }
    const std::vector<std::string>& seen() const { return seen_; }

private:
    fs::path folder_;
    pid_t pid_ = -1;
    FILE* err_ = nullptr;
    std::vector<std::string> seen_;
};

} // namespace

TEST(ServiceMode, CreatesTheDatabaseListensAndStopsOnTerm)
{
    TakenPort holder;
    const int port = holder.port;
    holder.release();
    ServerProcess server(port);
    ASSERT_TRUE(server.waitFor("启动："));
    ASSERT_TRUE(server.waitFor("账套："));
    EXPECT_EQ(server.seen().back(), "账套：演示账套");
    EXPECT_TRUE(fs::exists(server.folder() / "Data" / "Tarvix_Express.db"));

    {
        remote::RemoteClient client("127.0.0.1", port);
        const auto login = client.call("RemoteLogin",
            {{"UserName", "admin"}, {"Password", "admin"}, {"Computer", "pc"}, {"MacAddress", ""}},
            remote::Kind::Record);
        EXPECT_TRUE(login.asRecord()["1"].asBoolean());
    }

    EXPECT_EQ(server.signalAndWait(SIGTERM), 0);
    EXPECT_TRUE(server.waitFor("停止："));
}

TEST(ServiceMode, WaitsForATakenPortAndStillStopsOnTerm)
{
    TakenPort holder; // keeps the port taken for the whole test
    ServerProcess server(holder.port);
    // The new database's line, then the refusal to bind; no start line.
    for (int i = 0; i < 2; ++i) {
        const std::string l = server.line();
        EXPECT_FALSE(l.empty());
        EXPECT_EQ(l.rfind("启动：", 0), std::string::npos) << l;
    }
    EXPECT_EQ(server.signalAndWait(SIGTERM), 0);
}

TEST(WindowMode, TheSessionEndingStopsAndSavesTheSettings)
{
    ServerProcess server(0, true);
    while (!server.blocksTerm())
        std::this_thread::yield();
    EXPECT_EQ(server.signalAndWait(SIGTERM), 0);
    // Setup.ini did not exist: saving on the way out wrote the window's settings.
    const auto saved = text::readGb18030File(server.folder() / "Setup.ini").text;
    EXPECT_NE(saved.find("SERVERPORT=20800"), std::string::npos) << saved;
}
