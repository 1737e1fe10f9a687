#include "platform/remote/workerpool.h"

namespace tarvix::remote {

WorkerPool::WorkerPool(std::size_t threads, std::function<void(int)> onCount) : onCount_(std::move(onCount)) {
  if (threads == 0) threads = 1;
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::changed(int delta) {
  const int now = connections_.fetch_add(delta) + delta;
  if (onCount_) onCount_(now);
}

void WorkerPool::enqueue(std::function<void()> fn) {
  changed(+1);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
  }
  ready_.notify_one();
}

void WorkerPool::shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && threads_.empty()) return;
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

void WorkerPool::work() {
  while (true) {
    std::function<void()> fn;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      fn = std::move(queue_.front());
      queue_.pop_front();
    }
    fn();
    changed(-1);
  }
}

}  // namespace tarvix::remote
