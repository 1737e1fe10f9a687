/*
 * Lends database connections from a fixed array of slots and keeps them open between loans. A loan
 * claims a slot's bit under the mutex, takes the connection in that slot or opens one, and gives
 * the slot back when it ends. Changing the settings raises a generation number; a slot remembers
 * the number its connection was made with, and a connection that has fallen behind is closed
 * instead of kept.
 */
#include "database/connectionpool.h"

#include "platform/db/dberror.h"

#include <utility>
#include <vector>

namespace tarvix::database {

using tarvix::db::Connection;
using tarvix::db::ConnectionSettings;
using tarvix::db::DbError;

// The source is left with a null pool, so its destructor returns nothing and the slot is freed
// once.
TDemoConnectionPool::Loan::Loan(Loan&& other) noexcept
    : pool_(std::exchange(other.pool_, nullptr))
    , index_(std::exchange(other.index_, NotLent))
    , connection_(std::exchange(other.connection_, nullptr))
{ }

TDemoConnectionPool::Loan& TDemoConnectionPool::Loan::operator=(Loan&& other) noexcept
{
    // On self-assignment release() would hand back the very connection the loan is meant to keep.
    if (this != &other) {
        release();
        pool_ = std::exchange(other.pool_, nullptr);
        index_ = std::exchange(other.index_, NotLent);
        connection_ = std::exchange(other.connection_, nullptr);
    }
    return *this;
}

TDemoConnectionPool::Loan::~Loan()
{
    release();
}

void TDemoConnectionPool::Loan::release()
{
    if (pool_)
        pool_->UnlockConnection(index_);
    pool_ = nullptr;
    index_ = NotLent;
    connection_ = nullptr;
}

TDemoConnectionPool::TDemoConnectionPool(ConnectionSettings settings, Factory factory)
    : factory_(std::move(factory))
    , settings_(std::move(settings))
{ }

TDemoConnectionPool::Loan TDemoConnectionPool::LockConnection()
{
    int index = NotLent;
    ConnectionSettings settings;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(serialize_);
        for (int i = 0; i < MaxConnCount; ++i)
            if (!used_.test(i)) {
                index = i;
                break;
            }
        if (index == NotLent)
            throw DbError(DbError::Kind::Busy, "超出连接数量限制");
        used_.set(index);
        Slot& slot = pool_[index];
        if (slot.connection)
            return Loan(this, index, slot.connection.get());
        settings = settings_;
        generation = generation_;
    }
    // Opening happens outside the lock: the slot's bit is set, so no other loan touches this
    // slot meanwhile.
    std::unique_ptr<Connection> fresh;
    try {
        // Several threads can be in the factory at once, each with its own copy of the settings.
        fresh = factory_(settings);
    } catch (...) {
        std::lock_guard lock(serialize_);
        used_.reset(index);
        throw;
    }
    std::lock_guard lock(serialize_);
    Slot& slot = pool_[index];
    slot.connection = std::move(fresh);
    // The number read before opening is stored, not the current one: if the settings move from
    // generation 0 to 1 while the connection opens, the slot holds 0 and UnlockConnection closes
    // it on return.
    slot.generation = generation;
    return Loan(this, index, slot.connection.get());
}

void TDemoConnectionPool::UnlockConnection(int index)
{
    std::unique_ptr<Connection> stale;
    std::lock_guard lock(serialize_);
    Slot& slot = pool_[index];
    if (slot.generation != generation_)
        stale = std::move(slot.connection);
    used_.reset(index);
    // `stale` closes after the lock is left (declared before the guard).
}

void TDemoConnectionPool::setSettings(ConnectionSettings settings)
{
    // Idle connections of the old settings close now, lent ones when they come back.
    std::vector<std::unique_ptr<Connection>> stale;
    // Declared after the vector, the guard is released first, so closing old connections does not
    // hold up other threads.
    std::lock_guard lock(serialize_);
    settings_ = std::move(settings);
    ++generation_;
    for (int i = 0; i < MaxConnCount; ++i)
        if (!used_.test(i) && pool_[i].connection)
            stale.push_back(std::move(pool_[i].connection));
}

ConnectionSettings TDemoConnectionPool::settings() const
{
    std::lock_guard lock(serialize_);
    return settings_;
}

int TDemoConnectionPool::lentCount() const
{
    // A slot counts from the moment its bit is set, even while its connection is still opening.
    std::lock_guard lock(serialize_);
    return static_cast<int>(used_.count());
}

int TDemoConnectionPool::connectionCount() const
{
    std::lock_guard lock(serialize_);
    int count = 0;
    for (const Slot& slot : pool_)
        if (slot.connection)
            ++count;
    return count;
}

} // namespace tarvix::database
