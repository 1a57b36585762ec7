#include "engine/ShuffledOrder.h"

#include <algorithm>
#include <utility>

ShuffledOrder::ShuffledOrder(size_t count, size_t spread, RandomBelow random)
    : count_(count), spread_(std::max<size_t>(spread, 2)), random_(std::move(random)) {}

size_t ShuffledOrder::Next() {
  if (count_ == 0) return 0;
  if (pass_.empty() || at_ == pass_.size()) NewPass();
  return pass_[at_++];
}

void ShuffledOrder::NewPass() {
  const std::vector<size_t> last = std::move(pass_);
  std::vector<size_t> pass(count_);
  for (size_t i = 0; i < count_; ++i) pass[i] = i;
  // Fisher-Yates.
  for (size_t i = count_; i > 1; --i) std::swap(pass[i - 1], pass[random_(static_cast<uint32_t>(i))]);
  // Position i of the new pass is (count - p) + i after position p of the last one: the last
  // (spread - 1 - i) pictures of that pass may not stand at i. One that does changes places with
  // a picture from beyond the seam's reach that may.
  const size_t reach = std::min(spread_ - 1, count_);
  auto forbidden = [&](size_t i, size_t picture) {
    if (last.empty() || i + 1 >= spread_) return false;
    const size_t tail = std::min(spread_ - 1 - i, last.size());
    return std::find(last.end() - static_cast<std::ptrdiff_t>(tail), last.end(), picture) != last.end();
  };
  for (size_t i = 0; i < reach; ++i) {
    if (!forbidden(i, pass[i])) continue;
    std::vector<size_t> places;
    for (size_t j = reach; j < count_; ++j) {
      if (!forbidden(i, pass[j])) places.push_back(j);
    }
    if (places.empty()) continue;  // too few pictures: as far as it can
    std::swap(pass[i], pass[places[random_(static_cast<uint32_t>(places.size()))]]);
  }
  pass_ = std::move(pass);
  at_ = 0;
}
