// Random order: every picture once per pass, a new order each pass, no picture again within the
// spread across the seam between passes.
#include "engine/ShuffledOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

// The engine sits behind a shared_ptr so that copies of the returned function go on drawing from
// one sequence instead of each restarting it. n must not be 0, since it is the divisor.
RandomBelow Seeded(uint32_t seed) {
  auto engine = std::make_shared<std::mt19937>(seed);
  return [engine](uint32_t n) { return static_cast<uint32_t>((*engine)() % n); };
}

TEST(ShuffledOrderTest, EveryPassPlaysEveryPictureOnceAndNoneComesTwiceInARow) {
  for (size_t count = 1; count <= 50; ++count) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      ShuffledOrder order(count, 2, Seeded(seed));
      std::vector<size_t> played;
      for (size_t i = 0; i < count * 6; ++i) played.push_back(order.Next());
      for (size_t pass = 0; pass < 6; ++pass) {
        std::vector<size_t> one(played.begin() + pass * count, played.begin() + (pass + 1) * count);
        // Sorted, a complete pass must read 0, 1, 2 up to count - 1, so a missing or doubled
        // picture shows as a mismatch.
        std::sort(one.begin(), one.end());
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(one[i], i) << count << " pictures, pass " << pass;
      }
      // A single picture has to follow itself, so the neighbour check needs two; it runs over the
      // joined passes and thus covers the seams too.
      if (count < 2) continue;
      for (size_t i = 1; i < played.size(); ++i) {
        ASSERT_NE(played[i], played[i - 1]) << count << " pictures, seed " << seed << ", at " << i;
      }
    }
  }
}

TEST(ShuffledOrderTest, PassesComeInOrdersThatDifferFromThePlayListAndFromEachOther) {
  ShuffledOrder order(10, 2, Seeded(7));
  std::set<std::vector<size_t>> passes;
  for (int pass = 0; pass < 5; ++pass) {
    std::vector<size_t> one;
    for (int i = 0; i < 10; ++i) one.push_back(order.Next());
    // Equal orders collapse in the set, so a size of 5 means five different passes.
    passes.insert(one);
  }
  EXPECT_EQ(passes.size(), 5u);
  EXPECT_EQ(passes.count({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), 0u);
}

// With N monitors each showing the sequence k pictures later: no
// window of `spread` consecutive pictures holds one twice, when the show has enough pictures.
TEST(ShuffledOrderTest, NoPictureComesAgainWithinTheSpreadWhenThereAreEnoughPictures) {
  for (size_t spread : {3u, 4u}) {
    // Counts start at 4 for spread 3 and at 6 for spread 4: twice the spread - 1 pictures that a
    // window can hold from one side of a seam.
    for (size_t count = 2 * (spread - 1); count <= 12; ++count) {
      for (uint32_t seed = 1; seed <= 30; ++seed) {
        ShuffledOrder order(count, spread, Seeded(seed));
        std::vector<size_t> played;
        for (size_t i = 0; i < count * 5; ++i) played.push_back(order.Next());
        for (size_t i = 0; i + spread <= played.size(); ++i) {
          std::set<size_t> window(played.begin() + i, played.begin() + i + spread);
          ASSERT_EQ(window.size(), spread) << "spread " << spread << ", " << count << " pictures, seed " << seed
                                           << ", at " << i;
        }
      }
    }
  }
}

// Index 0 is the answer even with no pictures, and a spread of 3 gives way when there is just one.
TEST(ShuffledOrderTest, AnEmptyOrSinglePictureShowStillAnswers) {
  ShuffledOrder none(0, 2, Seeded(1));
  EXPECT_EQ(none.Next(), 0u);
  ShuffledOrder one(1, 3, Seeded(1));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(one.Next(), 0u);
}

}  // namespace
