// A server killed with SIGKILL while master-detail documents stream in keeps every document it
// acknowledged and no half of any other.

#include "database/databasefile.h"
#include "database/procedures.h"
#include "platform/remote/remoteclient.h"
#include "server/core/servercore.h"
#include "server/testing/testserver.h"
#include "tests/support/scratchfolder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tarvix;
using remote::DataSet;
using remote::FieldType;
using remote::Value;

namespace {

// Forks a child that runs the server over a scratch database, streams master-detail documents to
// it from a thread of the parent, kills the child with SIGKILL, and compares the reopened database
// with the replies. The child reports its port through a pipe. The stream thread and the main
// thread share the list of acknowledged documents and an end flag under one mutex, with a
// condition variable telling the main thread when to kill. The order matters: kill, reap, join,
// and only then read the list and the database. Each document carries kLines detail rows, so any
// other count means it was split.
constexpr int kLines = 5;

// Runs the server core over the folder's database in this (child) process until it is killed.
[[noreturn]] void serve(const std::filesystem::path& folder, int portPipe)
{
    // An exception must end here: the child is a copy of the test process, and one that escaped
    // would unwind into its copy of the test framework.
    try {
        static db::ProcedureRegistry procedures = database::systemProcedures({});
        server::ServerCoreSettings settings;
        settings.programFolder = folder;
        settings.database = database::databaseSettings(folder);
        settings.host = "127.0.0.1";
        // Port 0 lets the system choose a free port, which start() then returns.
        settings.port = 0;
        static server::ServerCore core(settings, &procedures);
        core.dm().setLogSink([](const std::string&) {});
        const int port = core.start();
        if (::write(portPipe, &port, sizeof port) != sizeof port)
            std::_Exit(3);
        // pause() returns after a handled signal, hence the loop.
        for (;;)
            ::pause();
    } catch (...) {
        // _Exit skips the exit handlers and static destructors the child inherited from the
        // parent.
        std::_Exit(2);
    }
}

// Writes n into every row so that stored rows can be traced to their document: n = 3 gives the
// master "文档3" and the lines "3-1" to "3-5". The key cells stay null, and the test takes the
// master key from the reply.
remote::Record document(int n)
{
    DataSet master({{"iContactNo", FieldType::AutoInc}, {"vContact", FieldType::String, 50}});
    master.appendRow({Value(), "文档" + std::to_string(n)});
    DataSet detail({{"iNo", FieldType::AutoInc}, {"vPhoneNumber", FieldType::String, 50}});
    for (int line = 1; line <= kLines; ++line)
        detail.appendRow({Value(), std::to_string(n) + "-" + std::to_string(line)});
    return {{"DatasetMaster", master}, {"DatasetDetail", detail}, {"TableMaster", "Cust_Contacts"},
        {"TableDetail", "Cust_PhoneBook"}, {"KeyFieldMaster", "iContactNo"}, {"KeyFieldDetail", "iNo"},
        {"LinkField", "iContactNo"}, {"LocateNo", 0}, {"Editor", "sales"}};
}

TEST(PostingCrash, KilledServerLeavesOnlyWholeDocuments)
{
    const test::ScratchFolder scratch("tarvix_crash");
    const std::filesystem::path& folder = scratch.path;
    ASSERT_TRUE(database::createDatabaseIfMissing(database::databaseSettings(folder)));

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The fork comes before the stream thread starts, because a child gets only the forking thread
    // and would keep any mutex another thread held locked for good.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        serve(folder, fds[1]);
    }
    ::close(fds[1]);
    int port = 0;
    // Blocks until the child has started its server. If the child dies first, the last write end
    // closes, read() returns 0 and the test fails instead of hanging; that is why the parent
    // closes its own write end beforehand.
    ASSERT_EQ(::read(fds[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
    ::close(fds[0]);

    // The stream: one document after the other until the server is gone.
    std::mutex mutex;
    std::condition_variable acknowledgedMore;
    std::vector<std::pair<int, std::int64_t>> acknowledged; // document, master key
    bool streamEnded = false;
    std::thread stream([&] {
        remote::ClientOptions options;
        // Without reposts a document whose reply is lost is not sent again, so at most one
        // document can be stored without being acknowledged.
        options.reposts = 0;
        remote::RemoteClient client("127.0.0.1", port, options);
        const bool loggedIn = server::test::TestServer::logIn(client, "sales", "sales");
        for (int n = 1; loggedIn; ++n) {
            const remote::Reply reply = client.post("DoPostMasterDetail", document(n));
            if (reply.outcome != remote::Outcome::Answered || !reply.value.isInteger())
                break;
            std::lock_guard lock(mutex);
            acknowledged.emplace_back(n, reply.value.asInteger());
            acknowledgedMore.notify_all();
        }
        // The flag is set however the loop ended, a failed login included, so the main thread
        // cannot wait forever for 40 documents.
        std::lock_guard lock(mutex);
        streamEnded = true;
        acknowledgedMore.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        acknowledgedMore.wait(lock, [&] { return acknowledged.size() >= 40 || streamEnded; });
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    stream.join();
    // False if the child left through _Exit, so a server that failed by itself does not pass as a
    // killed one.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(acknowledged.size(), 40u) << "the stream ended before the server was killed";

    // The restart: the database opens, passes the integrity check and holds whole documents.
    auto connection = database::openDatabase(database::databaseSettings(folder));
    auto check = connection->prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check->step());
    EXPECT_EQ(check->value(0).asText(), "ok");

    for (const auto& [n, key] : acknowledged) {
        // LIKE matches from the start of the text, so "7-%" counts "7-1" but not "17-1".
        auto st = connection->prepare("SELECT c.vContact, (SELECT count(*) FROM Cust_PhoneBook p WHERE "
                                      "p.iContactNo = c.iContactNo AND p.vPhoneNumber LIKE ?1) FROM Cust_Contacts c "
                                      "WHERE c.iContactNo = ?2");
        st->bind(1, db::Value(std::to_string(n) + "-%"));
        st->bind(2, db::Value(key));
        ASSERT_TRUE(st->step()) << "acknowledged document " << n << " lost";
        EXPECT_EQ(st->value(0).asText(), "文档" + std::to_string(n));
        EXPECT_EQ(st->value(1).asInteger(), kLines) << "document " << n;
    }
    // The left join with count(p.iNo) keeps a master without lines in the result with a count of
    // 0; an inner join would hide it.
    auto documents
        = connection->prepare("SELECT c.vContact, count(p.iNo) FROM Cust_Contacts c LEFT JOIN Cust_PhoneBook p "
                              "ON p.iContactNo = c.iContactNo WHERE c.vContact LIKE '文档%' GROUP BY c.iContactNo");
    std::size_t stored = 0;
    while (documents->step()) {
        ++stored;
        EXPECT_EQ(documents->value(1).asInteger(), kLines) << "half document " << documents->value(0).asText();
    }
    EXPECT_GE(stored, acknowledged.size());
    // The document under way at the kill may have been committed before its reply got out: with 43
    // acknowledged, 43 or 44 may be stored.
    EXPECT_LE(stored, acknowledged.size() + 1);
}

} // namespace
