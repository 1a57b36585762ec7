#include <package/PictureViewRows.h>

#ifdef PICSHOW_PICTURE_VIEW_SIMD
#include <cpuid.h>
#include <immintrin.h>

#include <cstring>
#include <utility>

#define PICSHOW_TARGET(set) __attribute__((target(set)))
// A row kernel for one instruction set: its vector primitives and the generic loop that uses
// them compiled into one function for that set.
#define PICSHOW_KERNEL(set) __attribute__((target(set), flatten))

namespace picture_view {
namespace {

// The generic kernels are only ever inlined into the flattened kernels of their instruction
// set, so how a 32-byte vector would be passed to them on their own does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

// The kernels written once for the primitives of an instruction set S: S::Quad holds the 16
// values of four output pixels, S::Across blends a group across, S::Down blends two quads down,
// and S::Put stores eight pixels, in whole levels, from two such quads.

// The work that makes output rows (all but a blend across alone), in pixels of `sized` bytes or,
// for 0, the work's.
template <class S, int sized>
void DoOutputWork(const RowWork& work, const Columns& columns) {
  const Columns c = columns;
  const int from = work.from, to = work.to, bytes = sized ? sized : work.bytes, step = 8 * bytes;
  const uint16_t* const prev = work.prev;
  uint16_t* const rows0 = work.rows[0];
  const auto weight0 = S::WeightsOf(work.weight[0]);
  uint8_t* out0 = work.out[0] + step * from;
  if (!work.source[0]) {
    for (int i = 32 * from; i < 32 * to; i += 32, out0 += step) {
      S::Put(out0, bytes, S::Down(S::Load(prev + i), S::Load(rows0 + i), weight0),
             S::Down(S::Load(prev + i + 16), S::Load(rows0 + i + 16), weight0));
    }
  } else if constexpr (S::TwoRows) {
    const uint8_t* const sourceA = work.source[0];
    const uint8_t* const sourceB = work.source[1];
    uint16_t* const rows1 = work.rows[1];
    const auto weight1 = S::WeightsOf(work.weight[1]);
    uint8_t* out1 = work.out[1] + step * from;
    // A cache line of one of the rows ahead every chunk, a line past the chunk's source bytes.
    const int start = c.groups[2 * from].base[0] + 64;
    const uint8_t* aheadA = work.ahead[0] + start;
    const uint8_t* aheadB = work.ahead[1] + start;
    for (int g = 2 * from, i = 32 * from; g < 2 * to; g += 2, i += 32, out0 += step, out1 += step) {
      const auto a0 = S::Across(sourceA, c, g);
      const auto b0 = S::Across(sourceB, c, g);
      const auto a1 = S::Across(sourceA, c, g + 1);
      const auto b1 = S::Across(sourceB, c, g + 1);
      if (rows0) {
        S::Store(rows0 + i, a0);
        S::Store(rows0 + i + 16, a1);
      }
      S::Store(rows1 + i, b0);
      S::Store(rows1 + i + 16, b1);
      S::Put(out0, bytes, S::Down(S::Load(prev + i), a0, weight0),
             S::Down(S::Load(prev + i + 16), a1, weight0));
      S::Put(out1, bytes, S::Down(a0, b0, weight1), S::Down(a1, b1, weight1));
      __builtin_prefetch(aheadA);
      std::swap(aheadA, aheadB);
      aheadB += 48;
      // And a line of one of the output rows, to be written a little later, so that the stores
      // do not wait for it.
      __builtin_prefetch((g & 2 ? out1 : out0) + 512, 1);
    }
  }
}

// The work. With the two-row kernel (SSSE3, AVX2), the output loops are made for each size of
// pixel, which keeps a register and a test a chunk out of them.
template <class S>
void DoRowWork(const RowWork& work, const Columns& columns) {
  if (work.source[0] && !work.source[1]) {
    const Columns c = columns;
    const uint8_t* const source = work.source[0];
    uint16_t* const rows = work.rows[0];
    for (int g = 2 * work.from; g < 2 * work.to; ++g) {
      S::Store(rows + 16 * g, S::Across(source, c, g));
    }
  } else if constexpr (!S::TwoRows) {
    DoOutputWork<S, 0>(work, columns);
  } else if (work.bytes == 4) {
    DoOutputWork<S, 4>(work, columns);
  } else {
    DoOutputWork<S, 3>(work, columns);
  }
}

// SSE2: 16-byte registers, each pixel's bytes loaded from its own offset (7 readable bytes).
struct Sse2 {
  static constexpr bool TwoRows = false;
  struct Quad {
    __m128i low, high;  // pixels 0, 1 and 2, 3
  };
  struct Weights {
    __m128i upper, lower;
  };
  static Weights WeightsOf(int w) {
    const RowWeights weights = RowWeightsOf(w);
    return {_mm_set1_epi16(static_cast<int16_t>(weights.upper)),
            _mm_set1_epi16(static_cast<int16_t>(weights.lower))};
  }
  static Quad Load(const uint16_t* p) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8))};
  }
  static void Store(uint16_t* p, Quad q) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), q.low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8), q.high);
  }
  // Pixels n and n + 1: each one's B, G, R (and the next byte) and those of the pixel after it,
  // loaded 4 bytes at a time, summed as a * (256 - w) + b * w (the low halves of the products
  // are exact).
  static __m128i AcrossTwo(const uint8_t* row, const Columns& columns, int n) {
    const auto load = [&](int at, int next) {
      int32_t bytes;
      std::memcpy(&bytes, row + columns.offsets[at] + next, 4);
      return _mm_cvtsi32_si128(bytes);
    };
    const auto words = [&](int next) {
      return _mm_unpacklo_epi8(_mm_unpacklo_epi32(load(n, next), load(n + 1, next)),
                               _mm_setzero_si128());
    };
    const __m128i wb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns.weights + 4 * n));
    const __m128i wa = _mm_sub_epi16(_mm_set1_epi16(1 << ColumnWeightBits), wb);
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(words(0), wa), _mm_mullo_epi16(words(3), wb));
    return _mm_add_epi16(sum, _mm_set1_epi16(HalfLevel));
  }
  static Quad Across(const uint8_t* row, const Columns& columns, int g) {
    return {AcrossTwo(row, columns, 4 * g), AcrossTwo(row, columns, 4 * g + 2)};
  }
  static __m128i DownTwo(__m128i a, __m128i b, Weights w) {
    return _mm_add_epi16(_mm_mulhi_epu16(a, w.upper), _mm_mulhi_epu16(b, w.lower));
  }
  static Quad Down(Quad a, Quad b, Weights w) {
    return {DownTwo(a.low, b.low, w), DownTwo(a.high, b.high, w)};
  }
  // The high bytes, in whole levels.
  static __m128i Levels(__m128i first, __m128i second) {
    return _mm_packus_epi16(_mm_srli_epi16(first, 8), _mm_srli_epi16(second, 8));
  }
  // Pixels of 3 bytes: each pixel's four bytes stored three bytes after the one before, the
  // last one's fourth byte on the next pixel, which is written afterwards.
  static void PutFour(uint8_t* out, int bytes, __m128i pixels) {
    if (bytes == 4) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), pixels);
      return;
    }
    for (int k = 0; k < 4; ++k, pixels = _mm_srli_si128(pixels, 4)) {
      const int32_t word = _mm_cvtsi128_si32(pixels);
      std::memcpy(out + 3 * k, &word, 4);
    }
  }
  static void Put(uint8_t* out, int bytes, Quad first, Quad second) {
    PutFour(out, bytes, Levels(first.low, first.high));
    PutFour(out + 4 * bytes, bytes, Levels(second.low, second.high));
  }
};

// The source bytes of a group's pair made signed (the top bit flipped) for pmaddubsw, whose sum
// then comes out less 128 * 256; the unsigned 16-bit sum of the half level puts that back.
constexpr char SignFlip = static_cast<char>(0x80);
constexpr int16_t SignedHalfLevel = static_cast<int16_t>(0x8000 + HalfLevel);

// The pshufb that packs four pixels of 4 bytes into 12 bytes.
PICSHOW_TARGET("ssse3") __m128i ThreeBytesOfFour() {
  return _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
}

// SSSE3: as SSE2, with the groups' shuffles for the source bytes.
struct Ssse3 : Sse2 {
  static constexpr bool TwoRows = true;
  PICSHOW_TARGET("ssse3") static __m128i AcrossPair(const uint8_t* row, const Group& g, int pair) {
    const __m128i bytes =
        _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + g.base[pair])),
                      _mm_set1_epi8(SignFlip));
    const auto at = [&](const uint8_t* p) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * pair));
    };
    const __m128i sum = _mm_maddubs_epi16(at(g.weights), _mm_shuffle_epi8(bytes, at(g.shuffle)));
    return _mm_add_epi16(sum, _mm_set1_epi16(SignedHalfLevel));
  }
  PICSHOW_TARGET("ssse3") static Quad Across(const uint8_t* row, const Columns& columns, int g) {
    return {AcrossPair(row, columns.groups[g], 0), AcrossPair(row, columns.groups[g], 1)};
  }
  // Pixels of 3 bytes: four pixels' 12 bytes stored as 16, the last 4 on the next pixels.
  PICSHOW_TARGET("ssse3") static void Put(uint8_t* out, int bytes, Quad first, Quad second) {
    __m128i pixels[2] = {Levels(first.low, first.high), Levels(second.low, second.high)};
    for (int k = 0; k < 2; ++k) {
      if (bytes == 3) pixels[k] = _mm_shuffle_epi8(pixels[k], ThreeBytesOfFour());
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * bytes * k), pixels[k]);
    }
  }
};

// AVX2: a group's two pairs as the two lanes of a 32-byte register.
struct Avx2 {
  static constexpr bool TwoRows = true;
  using Quad = __m256i;
  struct Weights {
    __m256i upper, lower;
  };
  PICSHOW_TARGET("avx2") static Weights WeightsOf(int w) {
    const RowWeights weights = RowWeightsOf(w);
    return {_mm256_set1_epi16(static_cast<int16_t>(weights.upper)),
            _mm256_set1_epi16(static_cast<int16_t>(weights.lower))};
  }
  PICSHOW_TARGET("avx2") static Quad Load(const uint16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  PICSHOW_TARGET("avx2") static void Store(uint16_t* p, Quad q) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), q);
  }
  PICSHOW_TARGET("avx2") static Quad Across(const uint8_t* row, const Columns& columns, int g) {
    const Group& group = columns.groups[g];
    const auto load = [&](int pair) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + group.base[pair]));
    };
    const __m256i pairs = group.base[0] == group.base[1] ? _mm256_broadcastsi128_si256(load(0))
                                                         : _mm256_set_m128i(load(1), load(0));
    const __m256i bytes = _mm256_xor_si256(pairs, _mm256_set1_epi8(SignFlip));
    const __m256i sum = _mm256_maddubs_epi16(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(group.weights)),
        _mm256_shuffle_epi8(bytes,
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(group.shuffle))));
    return _mm256_add_epi16(sum, _mm256_set1_epi16(SignedHalfLevel));
  }
  PICSHOW_TARGET("avx2") static Quad Down(Quad a, Quad b, Weights w) {
    return _mm256_add_epi16(_mm256_mulhi_epu16(a, w.upper), _mm256_mulhi_epu16(b, w.lower));
  }
  // The high bytes, in whole levels: packus interleaves the two quads' lanes, and the
  // permutation puts the pixels back in order.
  // Pixels of 3 bytes: each lane's 12 bytes together, the 24 stored as 32 whose last 8 fall on
  // the next three pixels.
  PICSHOW_TARGET("avx2") static void Put(uint8_t* out, int bytes, Quad first, Quad second) {
    const __m256i levels =
        _mm256_packus_epi16(_mm256_srli_epi16(first, 8), _mm256_srli_epi16(second, 8));
    __m256i pixels = _mm256_permute4x64_epi64(levels, 0xD8);
    if (bytes == 3) {
      const __m256i three = _mm256_broadcastsi128_si256(ThreeBytesOfFour());
      pixels = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels, three),
                                           _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), pixels);
  }
};

PICSHOW_KERNEL("sse2") void DoSse2RowWork(const RowWork& work, const Columns& columns) {
  DoRowWork<Sse2>(work, columns);
}
PICSHOW_KERNEL("ssse3") void DoSsse3RowWork(const RowWork& work, const Columns& columns) {
  DoRowWork<Ssse3>(work, columns);
}
// Processors with AVX2 ask for a line to write to with prefetchw.
PICSHOW_KERNEL("avx2,prfchw") void DoAvx2RowWork(const RowWork& work, const Columns& columns) {
  DoRowWork<Avx2>(work, columns);
}

}  // namespace

// AVX2 where the processor has it and the system saves its registers (XCR0's SSE and AVX state).
PICSHOW_TARGET("xsave") PictureViewCode ProcessorCode() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSSE3)) return PictureViewCode::Sse2;
  if ((c & bit_OSXSAVE) && (c & bit_AVX) && (_xgetbv(0) & 6) == 6 &&
      __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_AVX2)) {
    return PictureViewCode::Avx2;
  }
  return PictureViewCode::Ssse3;
}

void DoRowWork(PictureViewCode code, const RowWork& work, const Columns& columns) {
  (code == PictureViewCode::Avx2    ? DoAvx2RowWork
   : code == PictureViewCode::Ssse3 ? DoSsse3RowWork
                                    : DoSse2RowWork)(work, columns);
}

}  // namespace picture_view
#endif
