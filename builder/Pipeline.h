#pragma once
// Work on many items by a few threads, the results taken in item order. Workers run at most
// `window` items ahead of the consumer, so memory stays bounded however many items there are;
// given each item's cost and a budget, items start only while the costs of those in work stay
// within the budget (an item costlier than the whole budget runs alone).
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

template <typename Result>
class OrderedPipeline {
 public:
  OrderedPipeline(size_t count, unsigned threads, size_t window, std::function<Result(size_t)> work,
                  std::function<uint64_t(size_t)> cost = nullptr, uint64_t budget = UINT64_MAX)
      : count_(count), window_(window < 1 ? 1 : window), work_(std::move(work)),
        cost_(std::move(cost)), budget_(budget) {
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
      uint64_t cost = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] {
          if (stop_ || next_ >= count_) return true;
          if (next_ >= taken_ + window_) return false;
          cost = cost_ ? cost_(next_) : 0;
          return inWork_ == 0 || (cost <= budget_ && inWork_ <= budget_ - cost);
        });
        if (stop_ || next_ >= count_) return;
        index = next_++;
        inWork_ += cost;
      }
      Result result = work_(index);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ready_.emplace(index, std::move(result));
        inWork_ -= cost;
      }
      changed_.notify_all();
    }
  }

  const size_t count_;
  const size_t window_;
  std::function<Result(size_t)> work_;
  const std::function<uint64_t(size_t)> cost_;
  const uint64_t budget_;
  uint64_t inWork_ = 0;  // the costs of the items being worked on
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<size_t, Result> ready_;
  size_t next_ = 0;
  size_t taken_ = 0;
  bool stop_ = false;
  std::vector<std::thread> workers_;
};
