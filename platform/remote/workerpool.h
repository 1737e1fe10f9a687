#pragma once

// The server's connection threads. The HTTP layer hands over one task per accepted connection
// and the task lasts as long as the connection (keep-alive included), so counting tasks counts
// connections exactly. Threads are started as connections need them, up to a maximum, and kept
// for later connections: a fixed small pool would leave every client beyond its size waiting
// until some idle keep-alive connection times out.

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvix::remote {

class WorkerPool : public httplib::TaskQueue {
 public:
  // onCount is told the new number of open connections after each change.
  WorkerPool(std::size_t maxThreads, std::function<void(int)> onCount);
  ~WorkerPool() override;

  void enqueue(std::function<void()> fn) override;
  // Runs what is queued, then ends the threads.
  void shutdown() override;

  int connections() const { return connections_.load(); }

 private:
  void work();
  void changed(int delta);

  std::size_t maxThreads_;
  std::size_t idle_ = 0;
  std::function<void(int)> onCount_;
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tarvix::remote
