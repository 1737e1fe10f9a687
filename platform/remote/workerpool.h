#pragma once

// The server's connection threads. The HTTP layer hands over one task per accepted connection
// and the task lasts as long as the connection (keep-alive included), so counting tasks counts
// connections exactly. Threads are started as connections need them, up to a maximum: a fixed
// small pool would leave every client beyond its size waiting until some idle keep-alive
// connection times out. The first `keep` threads stay for later connections; the others end
// once they have been idle for a while.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvix::remote {

class WorkerPool : public httplib::TaskQueue {
public:
    // onCount is told the new number of open connections after each change.
    WorkerPool(std::size_t maxThreads, std::function<void(int)> onCount, std::size_t keep = 16,
        std::chrono::milliseconds idleEnd = std::chrono::seconds(2));
    ~WorkerPool() override;

    void enqueue(std::function<void()> fn) override;
    // Runs what is queued, then ends the threads.
    void shutdown() override;

    int connections() const { return connections_.load(); }
    // Connections accepted and still waiting for a thread.
    std::size_t waiting() const { return waiting_.load(std::memory_order_relaxed); }
    std::size_t threads() const;

private:
    using Threads = std::list<std::thread>;
    void work(Threads::iterator self);
    void changed(int delta);
    void joinEnded();

    std::size_t maxThreads_;
    std::size_t keep_;
    std::chrono::milliseconds idleEnd_;
    std::size_t idle_ = 0;
    std::function<void(int)> onCount_;
    std::atomic<int> connections_ {0};
    std::atomic<std::size_t> waiting_ {0}; // queue_.size(), readable without the lock
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    Threads threads_;
    std::vector<std::thread> ended_; // threads that ended on their own, joined by the next enqueue
};

} // namespace tarvix::remote
