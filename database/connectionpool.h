#pragma once

#include "platform/db/connection.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace tarvix::database {

// The server's pool of database connections: 255 slots, the lowest free slot lent first, a
// slot's connection created on its first loan and kept for later loans. Safe from any thread.
// Unlike the pool it replaces, a connection made with settings that have since changed is
// never lent again: an idle one is closed when the settings change, a lent one when it comes
// back, so no caller talks to a database the settings no longer name. The pool outlives its
// loans.
class TDemoConnectionPool {
public:
    static constexpr int MaxConnCount = 255;
    static constexpr int NotLent = 255; // index of a connection that is not lent out

    using Factory = std::function<std::unique_ptr<tarvix::db::Connection>(const tarvix::db::ConnectionSettings&)>;

    // A lent connection; returned to the pool when the loan ends, on every path.
    class Loan {
    public:
        Loan() = default;
        Loan(Loan&& other) noexcept;
        Loan& operator=(Loan&& other) noexcept;
        Loan(const Loan&) = delete;
        Loan& operator=(const Loan&) = delete;
        ~Loan();

        tarvix::db::Connection& operator*() const { return *connection_; }
        tarvix::db::Connection* operator->() const { return connection_; }
        int index() const { return index_; }
        explicit operator bool() const { return connection_ != nullptr; }
        void release(); // returns the connection now

    private:
        friend class TDemoConnectionPool;
        Loan(TDemoConnectionPool* pool, int index, tarvix::db::Connection* connection)
            : pool_(pool)
            , index_(index)
            , connection_(connection)
        { }

        TDemoConnectionPool* pool_ = nullptr;
        int index_ = NotLent;
        tarvix::db::Connection* connection_ = nullptr;
    };

    explicit TDemoConnectionPool(tarvix::db::ConnectionSettings settings, Factory factory = tarvix::db::openConnection);
    TDemoConnectionPool(const TDemoConnectionPool&) = delete;
    TDemoConnectionPool& operator=(const TDemoConnectionPool&) = delete;

    // Lends the connection of the lowest free slot; throws DbError "超出连接数量限制" when all
    // slots are lent. A failure to open the connection frees the slot again.
    Loan LockConnection();

    // Later loans get connections made with these settings.
    void setSettings(tarvix::db::ConnectionSettings settings);
    tarvix::db::ConnectionSettings settings() const;

    int lentCount() const;
    int connectionCount() const; // slots holding a connection

private:
    struct Slot {
        std::unique_ptr<tarvix::db::Connection> connection;
        std::uint64_t generation = 0; // settings the connection was made with
    };

    void UnlockConnection(int index);

    Factory factory_;
    mutable std::mutex serialize_;
    tarvix::db::ConnectionSettings settings_;
    std::uint64_t generation_ = 0;
    std::bitset<MaxConnCount> used_;
    std::array<Slot, MaxConnCount> pool_;
};

} // namespace tarvix::database
