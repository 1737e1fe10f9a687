// Settings applied between starts reach the next start and every later loan of the pool.

#include "database/databasefile.h"
#include "server/core/servercore.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tarvix;
namespace fs = std::filesystem;
using test::ScratchFolder;
using test::TakenPort;

namespace {

db::ConnectionSettings databaseAt(const fs::path& file)
{
    // databaseSettings takes a folder; the path is replaced afterwards so that two databases can
    // lie side by side in the same one.
    db::ConnectionSettings settings = database::databaseSettings(file.parent_path());
    settings.path = file.string();
    return settings;
}

} // namespace

TEST(ApplySettings, NextStartTakesThePortAccountSetAndDatabase)
{
    ScratchFolder folder;
    TakenPort taken;
    const auto first = databaseAt(folder.path / "first.db");
    const auto second = databaseAt(folder.path / "second.db");
    for (const auto& s : {first, second}) {
        // Each database holds a single row with its own file stem, "first" or "second", so one
        // query tells which file answered.
        auto c = db::openConnection(s);
        c->execute("CREATE TABLE Marker (vName VARCHAR(20)); INSERT INTO Marker VALUES ('"
            + fs::path(s.path).stem().string() + "')");
    }

    server::ServerCoreSettings settings;
    settings.programFolder = folder.path;
    settings.database = first;
    settings.host = "127.0.0.1";
    // taken holds this port for the whole test, so the first start has to throw.
    settings.port = taken.port;
    settings.casher = "旧账套";
    server::ServerCore core(settings);
    // An idle pooled connection to the first database exists before the change.
    EXPECT_EQ(core.dm().Query("SELECT vName FROM Marker")->rows.at(0).at(0).asText(), "first");
    EXPECT_THROW(core.start(), std::runtime_error);

    // Port 0 lets the system pick a free port, so this start can succeed while the old port is
    // still held.
    core.applySettings(0, "新账套", second);
    const int port = core.start();
    EXPECT_NE(port, taken.port);
    EXPECT_TRUE(core.isListening());
    EXPECT_EQ(core.casher(), "新账套");
    // The query is the same as before the change; "second" shows that the connection pooled to
    // first.db is not lent again.
    EXPECT_EQ(core.dm().Query("SELECT vName FROM Marker")->rows.at(0).at(0).asText(), "second");
}
