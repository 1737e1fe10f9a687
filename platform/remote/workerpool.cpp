#include "platform/remote/workerpool.h"

namespace tarvix::remote {

WorkerPool::WorkerPool(
    std::size_t maxThreads, std::function<void(int)> onCount, std::size_t keep, std::chrono::milliseconds idleEnd)
    : maxThreads_(maxThreads == 0 ? 1 : maxThreads)
    , keep_(keep)
    , idleEnd_(idleEnd)
    , onCount_(std::move(onCount))
{ }

WorkerPool::~WorkerPool()
{
    shutdown();
}

void WorkerPool::changed(int delta)
{
    const int now = connections_.fetch_add(delta) + delta;
    if (onCount_)
        onCount_(now);
}

std::size_t WorkerPool::threads() const
{
    std::lock_guard lock(mutex_);
    return threads_.size();
}

void WorkerPool::joinEnded()
{
    std::vector<std::thread> ended;
    {
        std::lock_guard lock(mutex_);
        ended.swap(ended_);
    }
    for (std::thread& t : ended)
        t.join();
}

void WorkerPool::enqueue(std::function<void()> fn)
{
    joinEnded();
    changed(+1);
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(fn));
        waiting_ = queue_.size();
        if (!stopping_ && idle_ < queue_.size() && threads_.size() < maxThreads_) {
            threads_.emplace_back();
            const auto self = std::prev(threads_.end());
            *self = std::thread([this, self] { work(self); });
        }
    }
    ready_.notify_one();
}

void WorkerPool::shutdown()
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && threads_.empty() && ended_.empty())
            return;
        stopping_ = true;
    }
    ready_.notify_all();
    // No thread is started or ends on its own once stopping, so the list is stable here.
    for (std::thread& t : threads_)
        if (t.joinable())
            t.join();
    joinEnded();
    std::lock_guard lock(mutex_);
    threads_.clear();
}

void WorkerPool::work(Threads::iterator self)
{
    while (true) {
        std::function<void()> fn;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            const bool woken = ready_.wait_for(lock, idleEnd_, [this] { return stopping_ || !queue_.empty(); });
            --idle_;
            if (!woken && threads_.size() > keep_) {
                // Idle beyond the threads kept: end. The threads that ended before are joined here,
                // so after a burst at most one waits for its join (by the next one to end, the next
                // enqueue or shutdown), not hundreds.
                std::vector<std::thread> earlier;
                earlier.swap(ended_);
                ended_.push_back(std::move(*self));
                threads_.erase(self);
                lock.unlock();
                for (std::thread& t : earlier)
                    t.join();
                return;
            }
            if (!woken)
                continue;
            if (queue_.empty())
                return;
            fn = std::move(queue_.front());
            queue_.pop_front();
            waiting_ = queue_.size();
        }
        fn();
        changed(-1);
    }
}

} // namespace tarvix::remote
