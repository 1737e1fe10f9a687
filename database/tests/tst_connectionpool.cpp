/*
 * Checks the connection pool through the loans it hands out: which slot each gets, when a slot
 * becomes free, and whether its connection is kept or closed. Most tests use in-memory databases
 * whose settings carry a tag, and a factory that counts opened connections, so reuse shows as a
 * count that stays put. The last test puts many threads on one pool.
 */
#include "database/connectionpool.h"

#include "platform/db/dberror.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using tarvix::database::TDemoConnectionPool;
using tarvix::db::Connection;
using tarvix::db::ConnectionSettings;

namespace {

// Each ":memory:" connection has a database of its own, so tests share no data. The tag is copied
// into the function and stays readable for as long as the connection lives.
ConnectionSettings memory(const std::string& tag)
{
    ConnectionSettings settings;
    settings.path = ":memory:";
    settings.type = "SQLite";
    // A function tells the settings a connection was made with apart.
    settings.functions.push_back({"settingstag", 0, true,
        [tag](Connection&, std::span<const tarvix::db::Value>) { return tarvix::db::Value(tag); }});
    return settings;
}

std::string tagOf(Connection& connection)
{
    auto statement = connection.prepare("SELECT settingstag()");
    statement->step();
    return statement->value(0).asText();
}

// Counts the connections the pool opens and how many are still open.
struct CountingFactory {
    // Shared with the factory's copy inside the pool, so the test reads the same counter that the
    // pool advances.
    std::shared_ptr<std::atomic<int>> opened = std::make_shared<std::atomic<int>>(0);

    TDemoConnectionPool::Factory factory() const
    {
        return [opened = opened](const ConnectionSettings& settings) {
            // Counted before the open, so a failed attempt counts as well.
            ++*opened;
            return tarvix::db::openConnection(settings);
        };
    }
};

TEST(ConnectionPool, LendsAllSlotsThenRefusesTheNext)
{
    CountingFactory counting;
    TDemoConnectionPool pool(memory("a"), counting.factory());
    std::vector<TDemoConnectionPool::Loan> loans;
    // Holding each loan in the vector keeps its slot taken; otherwise index 0 would come back
    // every time.
    for (int i = 0; i < TDemoConnectionPool::MaxConnCount; ++i) {
        loans.push_back(pool.LockConnection());
        EXPECT_EQ(loans.back().index(), i);
    }
    EXPECT_EQ(pool.lentCount(), 255);
    try {
        pool.LockConnection();
        FAIL() << "the 256th loan must fail";
    } catch (const tarvix::db::DbError& e) {
        EXPECT_STREQ(e.what(), "超出连接数量限制");
    }
    EXPECT_EQ(pool.lentCount(), 255); // the refusal holds no slot

    // A return frees its slot, and the next loan takes that slot and its connection.
    Connection* returned = &*loans[17];
    loans[17].release();
    EXPECT_EQ(loans[17].index(), TDemoConnectionPool::NotLent);
    auto again = pool.LockConnection();
    EXPECT_EQ(again.index(), 17);
    EXPECT_EQ(&*again, returned);
    // Still 255: neither the refused loan nor the reused slot opened a connection.
    EXPECT_EQ(*counting.opened, 255);
}

TEST(ConnectionPool, LowestFreeSlotFirstAndConnectionsKept)
{
    CountingFactory counting;
    TDemoConnectionPool pool(memory("a"), counting.factory());
    {
        auto a = pool.LockConnection();
        auto b = pool.LockConnection();
        auto c = pool.LockConnection();
        EXPECT_EQ(b.index(), 1);
        // Assigning an empty loan gives up the one held before, which frees slot 1 while slots 0
        // and 2 stay lent.
        b = TDemoConnectionPool::Loan(); // returned by assignment
        auto d = pool.LockConnection();
        EXPECT_EQ(d.index(), 1);
    }
    EXPECT_EQ(pool.lentCount(), 0);
    EXPECT_EQ(pool.connectionCount(), 3);
    // The temporary loan ends with its statement, so slot 0 is free again on the next round.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(pool.LockConnection().index(), 0); // a lightly used pool keeps reusing slot 0
    EXPECT_EQ(*counting.opened, 3);
}

TEST(ConnectionPool, LoanReturnsOnEveryPath)
{
    TDemoConnectionPool pool(memory("a"));
    try {
        auto loan = pool.LockConnection();
        // Throws while the loan is alive, so the return happens during unwinding.
        loan->execute("SELECT no_such_thing");
    } catch (const tarvix::db::DbError&) { }
    EXPECT_EQ(pool.lentCount(), 0);

    auto moved = [&] { return pool.LockConnection(); }();
    // The move hands over the loan without a second one: the source tests false and the count
    // stays 1.
    TDemoConnectionPool::Loan target = std::move(moved);
    EXPECT_FALSE(moved);
    EXPECT_EQ(pool.lentCount(), 1);
    target.release();
    target.release(); // a second return does nothing
    EXPECT_EQ(pool.lentCount(), 0);
}

TEST(ConnectionPool, FailedOpenFreesTheSlot)
{
    int calls = 0;
    // Only the first open fails, so the second loan shows whether the slot was given back: it must
    // get index 0 again.
    TDemoConnectionPool pool(memory("a"), [&](const ConnectionSettings& settings) {
        if (++calls == 1)
            throw tarvix::db::DbError(tarvix::db::DbError::Kind::Database, "unable to open");
        return tarvix::db::openConnection(settings);
    });
    EXPECT_THROW(pool.LockConnection(), tarvix::db::DbError);
    EXPECT_EQ(pool.lentCount(), 0);
    EXPECT_EQ(pool.LockConnection().index(), 0);
}

TEST(ConnectionPool, ConnectionsOfOldSettingsAreNotReused)
{
    CountingFactory counting;
    TDemoConnectionPool pool(memory("old"), counting.factory());
    auto lent = pool.LockConnection(); // slot 0, lent across the change
    // The unnamed loan returns at once, leaving an open connection in slot 1 with nobody using it.
    pool.LockConnection(); // slot 1 idle with a connection
    EXPECT_EQ(pool.connectionCount(), 2);

    pool.setSettings(memory("new"));
    EXPECT_EQ(pool.connectionCount(), 1); // the idle old one is closed at once
    EXPECT_EQ(tagOf(*lent), "old"); // the lent one keeps working for its holder

    auto fresh = pool.LockConnection();
    // Slot 0 is still lent, so the lowest free slot is 1, whose old connection has been closed.
    EXPECT_EQ(fresh.index(), 1);
    EXPECT_EQ(tagOf(*fresh), "new");

    lent.release(); // comes back: closed, not kept
    EXPECT_EQ(pool.connectionCount(), 1);
    auto reused = pool.LockConnection();
    EXPECT_EQ(reused.index(), 0);
    EXPECT_EQ(tagOf(*reused), "new");
    // Two opens with the old settings and two with the new, one for each slot.
    EXPECT_EQ(*counting.opened, 4);
}

TEST(ConnectionPool, ConcurrentLoansNeverShareASlot)
{
    TDemoConnectionPool pool(memory("a"));
    // One counter for each slot; a second holder at the same moment finds it above zero.
    std::array<std::atomic<int>, TDemoConnectionPool::MaxConnCount> holders {};
    std::atomic<int> overlaps {0};
    std::atomic<int> failures {0};
    // Sixteen threads with two loans each need at most 32 slots, well below the limit, so a
    // refusal counts as a failure.
    constexpr int kThreads = 16;
    constexpr int kLoansEach = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kLoansEach; ++i) {
                try {
                    auto first = pool.LockConnection();
                    auto second = pool.LockConnection(); // a call may hold two, as posting does
                    for (const auto* loan : {&first, &second})
                        if (holders[loan->index()].fetch_add(1) != 0)
                            ++overlaps;
                    first->execute("SELECT 1");
                    second->execute("SELECT 1");
                    // Lowered while both loans are still held. Done after their return, it could
                    // make the slot's next holder look like an overlap.
                    for (const auto* loan : {&first, &second})
                        holders[loan->index()].fetch_sub(1);
                } catch (...) {
                    // An exception leaving a thread function would end the whole test program, so
                    // it is counted instead.
                    ++failures;
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(pool.lentCount(), 0);
    // With the lowest free slot taken first, no slot beyond the 32 in use at once is ever opened.
    EXPECT_LE(pool.connectionCount(), 2 * kThreads);
}

} // namespace
