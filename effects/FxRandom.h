#pragma once
// The process-wide pseudo-random generator: seeded once from the clock, drawn from
// by effects 34 and 35 and by the slideshow's random choice of an effect. Tests seed it to get
// a repeatable order. Like everything in the effects, it is used from the UI thread only and
// takes no lock.
//
// The generator is xoshiro256++ (Blackman and Vigna; 256-bit state, 64-bit output, every bit of
// good quality), its state filled from the seed by splitmix64. FxRandom(n) maps 32 random bits
// to 0..n-1 without bias (Lemire's multiply-and-reject), so every order of effects 34 and 35 is
// equally likely. BelowPair makes two such picks from the two halves of one 64-bit output,
// which is what keeps effect 35's shuffle of a full-screen grid cheap.
#include <cstdint>

class FxRandomEngine {
 public:
  void Seed(uint64_t seed) {
    for (uint64_t& word : s_) word = SplitMix64(seed);
    seeded_ = true;
  }
  bool Seeded() const { return seeded_; }

  uint64_t Next64() {
    const uint64_t result = Rotl(s_[0] + s_[3], 23) + s_[0];
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }
  uint32_t Next() { return static_cast<uint32_t>(Next64() >> 32); }

  // An integer k with 0 <= k < n, evenly spread; 0 when n is 0.
  uint32_t Below(uint32_t n) { return Bounded(Next(), n); }

  // Two independent picks, k1 in 0..n1-1 and k2 in 0..n2-1, from one 64-bit output.
  void BelowPair(uint32_t n1, uint32_t n2, uint32_t* k1, uint32_t* k2) {
    const uint64_t r = Next64();
    *k1 = Bounded(static_cast<uint32_t>(r >> 32), n1);
    *k2 = Bounded(static_cast<uint32_t>(r), n2);
  }

 private:
  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  static uint64_t SplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Lemire's method: the high half of r x n, redrawn in the rare case that it would favour
  // some values (the low half below 2^32 mod n).
  uint32_t Bounded(uint32_t r, uint32_t n) {
    uint64_t m = static_cast<uint64_t>(r) * n;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < n) {
      const uint32_t threshold = static_cast<uint32_t>(-n) % n;  // 2^32 mod n
      while (low < threshold) {
        m = static_cast<uint64_t>(Next()) * n;
        low = static_cast<uint32_t>(m);
      }
    }
    return static_cast<uint32_t>(m >> 32);
  }

  uint64_t s_[4] = {0, 0, 0, 0};
  bool seeded_ = false;
};

// The process-wide generator. The first use seeds it from the clock unless it has been seeded
// already, so it is seeded exactly once even if no caller remembers to.
FxRandomEngine& FxRandomEngineInstance();

void SeedFxRandom(uint32_t seed);  // repeatable sequences (tests, tools)
void SeedFxRandomFromClock();      // what FxImage does once at program start
uint32_t FxRandom(uint32_t n);     // 0 .. n-1 (0 when n is 0), like the original Random(n)
