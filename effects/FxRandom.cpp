#include <effects/FxRandom.h>

#include <chrono>

namespace {

FxRandomEngine g_engine;  // process-wide by design, UI thread only

// splitmix64's finaliser: spreads the monotonic clock's bits before they meet the wall clock's.
uint64_t Mix(uint64_t z) {
  z += 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

FxRandomEngine& FxRandomEngineInstance() {
  if (!g_engine.Seeded()) SeedFxRandomFromClock();
  return g_engine;
}

void SeedFxRandom(uint32_t seed) { g_engine.Seed(seed); }

void SeedFxRandomFromClock() {
  uint64_t wall = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  uint64_t mono = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  g_engine.Seed(wall ^ Mix(mono));
}

uint32_t FxRandom(uint32_t n) { return FxRandomEngineInstance().Below(n); }
