#include "platform/remote/workerpool.h"

namespace tarvix::remote {

WorkerPool::WorkerPool(std::size_t maxThreads, std::function<void(int)> onCount)
    : maxThreads_(maxThreads == 0 ? 1 : maxThreads), onCount_(std::move(onCount)) {}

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
    if (!stopping_ && idle_ < queue_.size() && threads_.size() < maxThreads_) threads_.emplace_back([this] { work(); });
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
  // No thread is started once stopping, so the list is stable here.
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
  std::lock_guard lock(mutex_);
  threads_.clear();
}

void WorkerPool::work() {
  while (true) {
    std::function<void()> fn;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      --idle_;
      if (queue_.empty()) return;
      fn = std::move(queue_.front());
      queue_.pop_front();
    }
    fn();
    changed(-1);
  }
}

}  // namespace tarvix::remote
