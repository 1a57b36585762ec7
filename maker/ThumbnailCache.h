#pragma once
// The storyboard's portable bookkeeping: which decoded thumbnails it keeps (the least recently
// drawn go first once their bytes pass a budget, to be made again when they come back into view),
// and which items to ask for first (those on the screen, then the screens beside it).
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

class ThumbnailLru {
 public:
  explicit ThumbnailLru(uint64_t budget) : budget_(budget) {}

  // Keeps `key`, which takes `bytes`, as the most recently used, and returns the keys let go to
  // stay within the budget, least recently used first; never the one just kept.
  std::vector<std::string> Keep(const std::string& key, uint64_t bytes);
  // Marks a kept key as the most recently used; false when it is not kept.
  bool Use(const std::string& key);
  bool Holds(const std::string& key) const { return where_.count(key) != 0; }
  void Clear();

  uint64_t Bytes() const { return bytes_; }
  size_t Count() const { return where_.size(); }

 private:
  const uint64_t budget_;
  uint64_t bytes_ = 0;
  std::list<std::pair<std::string, uint64_t>> order_;  // the most recently used first
  std::unordered_map<std::string, std::list<std::pair<std::string, uint64_t>>::iterator> where_;
};

// The items of a list of `count` to ask thumbnails for first, when items first..last (inclusive)
// are on the screen: those, then the screenful after them, then the one before, each in order.
std::vector<size_t> ItemsToMakeFirst(size_t first, size_t last, size_t count);
