// Settings applied between starts reach the next start and every later loan of the pool.

#include "database/databasefile.h"
#include "server/core/servercore.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tarvix;
namespace fs = std::filesystem;

namespace {

struct Folder {
    Folder()
        : path(fs::path(testing::TempDir()) / ("tarvix_apply_" + std::to_string(::getpid()) + "_" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        fs::remove_all(path);
        fs::create_directories(path / "SQL");
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

// A port that stays taken while the object lives.
struct TakenPort {
    TakenPort()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_ANY);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd, 1);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~TakenPort() { ::close(fd); }
    int fd = -1;
    int port = 0;
};

db::ConnectionSettings databaseAt(const fs::path& file)
{
    db::ConnectionSettings settings = database::databaseSettings(file.parent_path());
    settings.path = file.string();
    return settings;
}

} // namespace

TEST(ApplySettings, NextStartTakesThePortAccountSetAndDatabase)
{
    Folder folder;
    TakenPort taken;
    const auto first = databaseAt(folder.path / "first.db");
    const auto second = databaseAt(folder.path / "second.db");
    for (const auto& s : {first, second}) {
        auto c = db::openConnection(s);
        c->execute("CREATE TABLE Marker (vName VARCHAR(20)); INSERT INTO Marker VALUES ('" +
                   fs::path(s.path).stem().string() + "')");
    }

    server::ServerCoreSettings settings;
    settings.programFolder = folder.path;
    settings.database = first;
    settings.host = "127.0.0.1";
    settings.port = taken.port;
    settings.casher = "旧账套";
    server::ServerCore core(settings);
    // An idle pooled connection to the first database exists before the change.
    EXPECT_EQ(core.dm().QueryRows("SELECT vName FROM Marker").rows.at(0).at(0).asText(), "first");
    EXPECT_THROW(core.start(), std::runtime_error);

    core.applySettings(0, "新账套", second);
    const int port = core.start();
    EXPECT_NE(port, taken.port);
    EXPECT_TRUE(core.isListening());
    EXPECT_EQ(core.casher(), "新账套");
    EXPECT_EQ(core.dm().QueryRows("SELECT vName FROM Marker").rows.at(0).at(0).asText(), "second");
}
