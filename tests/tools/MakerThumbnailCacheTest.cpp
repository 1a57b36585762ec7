// The storyboard's thumbnails: kept within a byte budget, the least recently drawn let go first,
// and the items on the screen asked for before the rest.
#include "maker/ThumbnailCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

std::string Key(size_t i) { return "picture" + std::to_string(i) + ".jpg#0"; }

TEST(MakerThumbnailCacheTest, ThousandsOfThumbnailsStayWithinTheBudgetTheLeastRecentlyUsedGoingFirst) {
  constexpr uint64_t Each = 115200;  // 160 x 120 x 3, twice
  ThumbnailLru lru(64 << 20);
  const size_t fit = (64 << 20) / Each;
  std::vector<std::string> dropped;
  for (size_t i = 0; i < 8000; ++i) {
    for (std::string& key : lru.Keep(Key(i), Each)) dropped.push_back(std::move(key));
    if (i == fit + 9) lru.Use(Key(10));  // drawn again: it stays while those around it go
    ASSERT_LE(lru.Bytes(), uint64_t{64} << 20);
  }
  EXPECT_EQ(lru.Count(), fit);
  EXPECT_EQ(dropped.size(), 8000 - fit);
  // The first ones go in the order they came, the one used again after the others of its time.
  EXPECT_EQ(dropped[0], Key(0));
  EXPECT_EQ(dropped[9], Key(9));
  EXPECT_EQ(dropped[10], Key(11));
  EXPECT_TRUE(std::find(dropped.begin(), dropped.end(), Key(10)) != dropped.end());
  EXPECT_TRUE(lru.Holds(Key(7999)));
  EXPECT_FALSE(lru.Holds(Key(0)));
  EXPECT_FALSE(lru.Use(Key(0)));
}

TEST(MakerThumbnailCacheTest, KeepingAKeyAgainCountsItsBytesOnceAndOneOverTheBudgetStaysAlone) {
  ThumbnailLru lru(100);
  EXPECT_TRUE(lru.Keep("a", 40).empty());
  EXPECT_TRUE(lru.Keep("a", 60).empty());
  EXPECT_EQ(lru.Bytes(), 60u);
  EXPECT_EQ(lru.Keep("b", 30).size(), 0u);
  EXPECT_EQ(lru.Keep("huge", 500), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(lru.Holds("huge"));
  lru.Clear();
  EXPECT_EQ(lru.Bytes(), 0u);
  EXPECT_FALSE(lru.Holds("huge"));
}

TEST(MakerThumbnailCacheTest, TheItemsOnTheScreenComeFirstThenTheScreensBesideIt) {
  const struct {
    size_t first, last, count;
    std::vector<size_t> expected;
  } cases[] = {
      {4, 6, 100, {4, 5, 6, 7, 8, 9, 1, 2, 3}},
      {0, 2, 100, {0, 1, 2, 3, 4, 5}},
      {97, 99, 100, {97, 98, 99, 94, 95, 96}},
      {5, 500, 8, {5, 6, 7, 0, 1, 2, 3, 4}},
      {0, 0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    EXPECT_EQ(ItemsToMakeFirst(c.first, c.last, c.count), c.expected);
  }
  // Thousands of items: only a few screens are asked for, never the whole list.
  EXPECT_EQ(ItemsToMakeFirst(16000, 16029, 32768).size(), 90u);
}

}  // namespace
