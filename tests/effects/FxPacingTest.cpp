// A transition's copies are spread evenly over its time by the clock and all done when it is up.
#include <effects/FxPacing.h>

#include <gtest/gtest.h>

namespace {

TEST(FxPacingTest, CopiesAreDueInProportionToTheTimeAndAllOnceItIsUp) {
  const struct {
    size_t total;
    double elapsedMs;
    size_t due;
  } cases[] = {
      {100, -5, 0},   {100, 0, 0},     {100, 14.9, 0},  {100, 15, 1},     {100, 750, 50},
      {100, 1499.9, 99}, {100, 1500, 100}, {100, 9000, 100}, {0, 700, 0},    {3, 1000, 2},
      {1200000, 1, 800},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CopiesDue(c.total, c.elapsedMs), c.due) << c.total << " copies at " << c.elapsedMs << " ms";
  }
  EXPECT_DOUBLE_EQ(PacedProgress(-1, kTransitionMs), 0);
  EXPECT_DOUBLE_EQ(PacedProgress(375, kTransitionMs), 0.25);
  EXPECT_DOUBLE_EQ(PacedProgress(2000, kTransitionMs), 1);
  EXPECT_DOUBLE_EQ(PacedProgress(5, 0), 1) << "a time of nothing is over at once";
}

}  // namespace
