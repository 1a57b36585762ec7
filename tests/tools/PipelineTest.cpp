// The ordered pipeline's bounds: results in item order, and the memory budget that keeps costly
// items from being worked on at once.
#include "Pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Costs {
  std::vector<uint64_t> of;
  std::mutex mutex;
  uint64_t inWork = 0, most = 0;
  size_t together = 0, mostTogether = 0;

  // Work on item i: counts what is in work meanwhile, and stays a moment so that others could
  // start beside it.
  size_t Work(size_t i) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      inWork += of[i];
      most = std::max(most, inWork);
      mostTogether = std::max(mostTogether, ++together);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::lock_guard<std::mutex> lock(mutex);
    inWork -= of[i];
    --together;
    return i;
  }
};

TEST(PipelineTest, ResultsComeInOrderAndCostsInWorkStayWithinTheBudget) {
  Costs costs;
  // Small items, large ones, and one larger than the whole budget, which must still be made.
  for (int i = 0; i < 60; ++i) costs.of.push_back(i % 7 == 0 ? 600 : i == 30 ? 5000 : 50);
  const uint64_t budget = 1000;
  OrderedPipeline<size_t> pipeline(costs.of.size(), 4, 8, [&](size_t i) { return costs.Work(i); },
                                   [&](size_t i) { return costs.of[i]; }, budget);
  for (size_t i = 0; i < costs.of.size(); ++i) EXPECT_EQ(pipeline.Take(i), i);
  // The item over the budget ran alone (anything beside it would have added to 5000).
  EXPECT_EQ(costs.most, 5000u);
  EXPECT_GT(costs.mostTogether, 1u);  // small items did run side by side
}

TEST(PipelineTest, ItemsCostlierThanHalfTheBudgetNeverRunTogether) {
  Costs costs;
  costs.of.assign(24, 600);
  OrderedPipeline<size_t> pipeline(costs.of.size(), 4, 8, [&](size_t i) { return costs.Work(i); },
                                   [&](size_t i) { return costs.of[i]; }, 1000);
  for (size_t i = 0; i < costs.of.size(); ++i) EXPECT_EQ(pipeline.Take(i), i);
  EXPECT_EQ(costs.mostTogether, 1u);
  EXPECT_EQ(costs.most, 600u);
}

}  // namespace
