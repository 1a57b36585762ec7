#pragma once
// Work on many items by a few threads, the results taken in item order. Workers run at most
// `window` items ahead of the consumer, so memory stays bounded however many items there are.
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

template <typename Result>
class OrderedPipeline {
 public:
  OrderedPipeline(size_t count, unsigned threads, size_t window, std::function<Result(size_t)> work)
      : count_(count), window_(window < 1 ? 1 : window), work_(std::move(work)) {
    if (threads < 1) threads = 1;
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  }
  // Stops handing out items and waits for the workers (also when the consumer gave up early).
  ~OrderedPipeline() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }
  OrderedPipeline(const OrderedPipeline&) = delete;
  OrderedPipeline& operator=(const OrderedPipeline&) = delete;

  // The result of item `index`; items must be taken in order 0, 1, 2, ...
  Result Take(size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return ready_.count(index) != 0; });
    Result result = std::move(ready_[index]);
    ready_.erase(index);
    taken_ = index + 1;
    lock.unlock();
    changed_.notify_all();
    return result;
  }

 private:
  void Work() {
    for (;;) {
      size_t index;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || next_ >= count_ || next_ < taken_ + window_; });
        if (stop_ || next_ >= count_) return;
        index = next_++;
      }
      Result result = work_(index);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ready_.emplace(index, std::move(result));
      }
      changed_.notify_all();
    }
  }

  const size_t count_;
  const size_t window_;
  std::function<Result(size_t)> work_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<size_t, Result> ready_;
  size_t next_ = 0;
  size_t taken_ = 0;
  bool stop_ = false;
  std::vector<std::thread> workers_;
};
