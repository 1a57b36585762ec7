// The decode budget: reservations wait while the budget is spent, go on as bytes come back, and
// one costlier than the whole budget runs alone.
#include "DecodeBudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(DecodeBudgetTest, IsAQuarterOfTheMemoryAndAtMostTwoGigabytes) {
  // A quarter of 4 GiB is 1 GiB, under the cap; a quarter of 64 GiB would be 16, so the cap of 2
  // applies. The braces make the shift 64-bit: 4 << 30 overflows a 32-bit int.
  EXPECT_EQ(DecodeMemoryBudget(uint64_t{4} << 30), uint64_t{1} << 30);
  EXPECT_EQ(DecodeMemoryBudget(uint64_t{64} << 30), uint64_t{2} << 30);
}

// Starts a thread that reserves `bytes` and says when it has them.
std::thread Reserving(DecodeBudget& budget, uint64_t bytes, std::atomic<bool>& done) {
  // The budget and the flag are captured by reference, so each test must join the thread before
  // they go out of scope.
  return std::thread([&budget, bytes, &done] {
    budget.Reserve(bytes);
    done = true;
  });
}

bool Within(const std::atomic<bool>& done, std::chrono::milliseconds limit) {
  // Returns as soon as the flag is set, so a long limit costs nothing when the reservation goes
  // through. A check that expects waiting takes its whole limit, hence 50 ms there and 5 s for
  // success.
  for (auto start = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - start < limit;) {
    if (done) return true;
    std::this_thread::sleep_for(1ms);
  }
  // Reads the flag once more, in case it was set during the last sleep.
  return done;
}

TEST(DecodeBudgetTest, AReservationWaitsUntilEnoughIsGivenBack) {
  DecodeBudget budget(100);
  budget.Reserve(60);
  budget.Reserve(30);
  EXPECT_EQ(budget.Reserved(), 90u);
  EXPECT_FALSE(budget.TryReserve(20));
  std::atomic<bool> done{false};
  std::thread waiting = Reserving(budget, 20, done);
  EXPECT_FALSE(Within(done, 50ms)) << "20 more do not fit beside 90 of 100";
  budget.Release(30);  // 60 + 20 fit
  EXPECT_TRUE(Within(done, 5000ms));
  waiting.join();
  // 60 + 20: the refused TryReserve above left nothing counted.
  EXPECT_EQ(budget.Reserved(), 80u);
  EXPECT_TRUE(budget.TryReserve(20));
  EXPECT_EQ(budget.Reserved(), 100u);
}

TEST(DecodeBudgetTest, ADecodeCostlierThanTheWholeBudgetRunsAloneAndOthersWaitForIt) {
  DecodeBudget budget(100);
  budget.Reserve(10);
  std::atomic<bool> huge{false}, small{false};
  // 500 can't ever fit in 100, so waiting for enough room would hang. It is let in once the
  // reserved count is down to 0.
  std::thread hugeOne = Reserving(budget, 500, huge);
  EXPECT_FALSE(Within(huge, 50ms)) << "it waits until nothing else is reserved";
  budget.Release(10);
  EXPECT_TRUE(Within(huge, 5000ms));
  hugeOne.join();
  std::thread smallOne = Reserving(budget, 1, small);
  EXPECT_FALSE(Within(small, 50ms)) << "nothing starts beside it";
  // The full 500 is given back, the amount reserved and not the budget's 100; until then even 1
  // byte has to wait.
  budget.Release(500);
  EXPECT_TRUE(Within(small, 5000ms));
  smallOne.join();
}

TEST(DecodeBudgetTest, AReservationLastsAsLongAsItsScope) {
  DecodeBudget budget(100);
  {
    DecodeReservation one(budget, 70);
    EXPECT_EQ(budget.Reserved(), 70u);
    EXPECT_FALSE(budget.TryReserve(40));
  }
  EXPECT_EQ(budget.Reserved(), 0u);
}

}  // namespace
