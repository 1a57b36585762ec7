/*
 * A list in order of use and a map from key to list position change together, so finding, moving
 * and dropping an entry needs no search of the list.
 */
#include "maker/ThumbnailCache.h"

#include <algorithm>

std::vector<std::string> ThumbnailLru::Keep(const std::string& key, uint64_t bytes) {
  auto found = where_.find(key);
  if (found != where_.end()) {
    bytes_ -= found->second->second;
    order_.erase(found->second);
  }
  order_.emplace_front(key, bytes);
  where_[key] = order_.begin();
  bytes_ += bytes;
  std::vector<std::string> dropped;
  // With a budget of 100, keeping 60 and then 70 drops the first; a lone entry of 150 stays.
  while (bytes_ > budget_ && order_.size() > 1) {
    auto& oldest = order_.back();
    bytes_ -= oldest.second;
    dropped.push_back(oldest.first);
    where_.erase(oldest.first);
    order_.pop_back();
  }
  return dropped;
}

bool ThumbnailLru::Use(const std::string& key) {
  auto found = where_.find(key);
  if (found == where_.end()) return false;
  order_.splice(order_.begin(), order_, found->second);
  return true;
}

void ThumbnailLru::Clear() {
  order_.clear();
  where_.clear();
  bytes_ = 0;
}

std::vector<size_t> ItemsToMakeFirst(size_t first, size_t last, size_t count) {
  std::vector<size_t> items;
  if (count == 0 || first > last || first >= count) return items;
  const size_t page = last - first + 1;  // a screenful, also where the screen reaches past the end
  last = std::min(last, count - 1);
  for (size_t i = first; i <= last; ++i) items.push_back(i);
  for (size_t i = last + 1; i < count && i - last <= page; ++i) items.push_back(i);
  // With first 10, last 14 and count 17 the page is 5: 10 to 14, then 15 and 16, then 5 to 9.
  for (size_t i = first >= page ? first - page : 0; i < first; ++i) items.push_back(i);
  return items;
}
