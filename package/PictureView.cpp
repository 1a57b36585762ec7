#include <package/PictureView.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__) && !defined(PICSHOW_PICTURE_VIEW_PLAIN)
#define PICSHOW_PICTURE_VIEW_SSE2 1
#include <emmintrin.h>
#endif

namespace {

// The vertical blend weighs two rows in 1/256ths (255 * 256 still fits an unsigned 16-bit lane)
// and keeps 6 fraction bits of the sum, so that twice the difference of two blended values fits
// a signed 16-bit lane. Each blended value carries half a level in advance (32 in 1/64ths), so
// that the horizontal blend's result needs only a shift to be rounded.
constexpr int RowWeightBits = 8;
constexpr int BlendFractionBits = 6;
constexpr int BlendShift = RowWeightBits - BlendFractionBits;
constexpr int BlendBias = 1 << (BlendFractionBits - 1);
constexpr int BlendRounding = (1 << (BlendShift - 1)) + (BlendBias << BlendShift);
// The horizontal blend adds to a value the difference to the next pixel's, times that pixel's
// weight in 1/32768ths: doubled, the difference multiplied by the weight has its high 16 bits
// as the result (SSE2's signed multiply-high).
constexpr int ColumnWeightBits = 15;

// Where one output pixel samples along an axis: the source pixel at or before its centre, and
// the weight of the pixel after it (0 at the picture's edges).
struct AxisSample {
  int first = 0;
  int nextWeight = 0;
};

// Samples of output pixels firstIndex .. firstIndex + count - 1 of `outputSize` covering the
// window [start, start + length) of a picture axis of `size` pixels, weights of `weightBits`.
std::vector<AxisSample> AxisSamples(double start, double length, int outputSize, int64_t firstIndex,
                                    int count, int size, int weightBits) {
  std::vector<AxisSample> samples(static_cast<size_t>(count));
  const double step = length / outputSize;
  const double one = static_cast<double>(1 << weightBits);
  for (int n = 0; n < count; ++n) {
    const double centre = start + (static_cast<double>(firstIndex + n) + 0.5) * step - 0.5;
    const double position = std::clamp(centre, 0.0, static_cast<double>(size - 1));
    AxisSample& sample = samples[static_cast<size_t>(n)];
    sample.first = static_cast<int>(position);
    sample.nextWeight = static_cast<int>(std::lround((position - sample.first) * one));
    if (sample.nextWeight == (1 << weightBits)) {  // rounds up to the next pixel itself
      ++sample.first;
      sample.nextWeight = 0;
    }
  }
  return samples;
}

// Blends `count` bytes of rows a and b, b weighing `weightB` 256ths, into values in 1/64ths of
// a level plus the bias.
void BlendRows(const uint8_t* a, const uint8_t* b, int weightB, size_t count, int16_t* out) {
  const int weightA = (1 << RowWeightBits) - weightB;
  size_t i = 0;
#ifdef PICSHOW_PICTURE_VIEW_SSE2
  const __m128i zero = _mm_setzero_si128();
  const __m128i wa = _mm_set1_epi16(static_cast<int16_t>(weightA));
  const __m128i wb = _mm_set1_epi16(static_cast<int16_t>(weightB));
  const __m128i rounding = _mm_set1_epi16(BlendRounding);
  // The sums reach at most 255 * 256 plus the rounding, so the low halves of the products are
  // exact, taken as unsigned.
  const auto blend = [&](__m128i wordsA, __m128i wordsB) {
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(wordsA, wa), _mm_mullo_epi16(wordsB, wb));
    return _mm_srli_epi16(_mm_add_epi16(sum, rounding), BlendShift);
  };
  for (; i + 16 <= count; i += 16) {
    const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     blend(_mm_unpacklo_epi8(pa, zero), _mm_unpacklo_epi8(pb, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8),
                     blend(_mm_unpackhi_epi8(pa, zero), _mm_unpackhi_epi8(pb, zero)));
  }
#endif
  for (; i < count; ++i) {
    out[i] = static_cast<int16_t>((a[i] * weightA + b[i] * weightB + BlendRounding) >> BlendShift);
  }
}

// One channel's horizontal blend, as the vector code computes it: the blended value, plus the
// high half of twice the difference to the next pixel's times its weight, in whole levels.
uint8_t BlendChannel(const int16_t* value, int weight) {
  const int difference = value[3] - value[0];
  return static_cast<uint8_t>((value[0] + ((2 * difference * weight) >> 16)) >> BlendFractionBits);
}

// How each output pixel of a row is made from the blended row: the word offset of the pixel it
// starts from, and, per output byte, the weight of the next pixel (the same for a pixel's three
// channels).
struct ColumnPlan {
  std::vector<int32_t> offsets;  // per output pixel
  std::vector<int16_t> weights;  // per output byte
  // Per output pixel: how many output pixels from it on take source pixels one after another,
  // so that their bytes can be blended in runs of whole registers.
  std::vector<int32_t> run;
  // For pixels of four bytes: the weight four times per output pixel (and four more past the
  // last), so that two pixels' weights are one load.
  std::vector<int16_t> weights4;
};

ColumnPlan PlanColumns(const std::vector<AxisSample>& across, int spanFirst, bool fourBytes) {
  ColumnPlan plan;
  const size_t count = across.size();
  plan.offsets.resize(count);
  plan.weights.resize(3 * count);
  plan.run.resize(count);
  if (fourBytes) plan.weights4.assign(4 * count + 4, 0);
  for (size_t n = 0; n < count; ++n) {
    plan.offsets[n] = 3 * (across[n].first - spanFirst);
    std::fill_n(plan.weights.begin() + static_cast<ptrdiff_t>(3 * n), 3,
                static_cast<int16_t>(across[n].nextWeight));
    if (fourBytes) {
      std::fill_n(plan.weights4.begin() + static_cast<ptrdiff_t>(4 * n), 4,
                  static_cast<int16_t>(across[n].nextWeight));
    }
  }
  for (size_t n = count; n-- > 0;) {
    const bool next = n + 1 < count && plan.offsets[n + 1] == plan.offsets[n] + 3;
    plan.run[n] = next ? plan.run[n + 1] + 1 : 1;
  }
  return plan;
}

#ifdef PICSHOW_PICTURE_VIEW_SSE2
// Blends 8 words of output bytes whose source words lie one after another from `value`.
// Each word of a moved toward its word of b by its weight in w (1/32768ths), in whole levels.
inline __m128i BlendToward(__m128i a, __m128i b, __m128i w) {
  const __m128i difference = _mm_sub_epi16(b, a);
  const __m128i blend = _mm_add_epi16(a, _mm_mulhi_epi16(_mm_add_epi16(difference, difference), w));
  return _mm_srai_epi16(blend, BlendFractionBits);
}

inline __m128i BlendWords(const int16_t* value, const int16_t* weight) {
  return BlendToward(_mm_loadu_si128(reinterpret_cast<const __m128i*>(value)),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(value + 3)),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(weight)));
}

// Blends two pixels from their own offsets, weighed by w: B G R and an unused word for each.
inline __m128i BlendTwoPixels(const int16_t* row, const ColumnPlan& plan, int n, __m128i w) {
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + plan.offsets[n]));
  const __m128i second =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + plan.offsets[n + 1]));
  return BlendToward(_mm_unpacklo_epi64(first, second),
                     _mm_unpacklo_epi64(_mm_srli_si128(first, 6), _mm_srli_si128(second, 6)), w);
}

// The weights of two pixels, from the four a pixel has in the plan for pixels of four bytes.
inline __m128i WeightsOfFour(const ColumnPlan& plan, int n) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(plan.weights4.data() + 4 * n));
}

// The weights of two pixels, from the three a pixel has in the plan.
inline __m128i WeightsOfTwo(const ColumnPlan& plan, int n) {
  const int16_t* weight = plan.weights.data() + 3 * n;
  return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(weight)),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weight + 3)));
}

inline void StoreFour(uint8_t* to, __m128i value) {
  const int32_t word = _mm_cvtsi128_si32(value);
  std::memcpy(to, &word, 4);
}
#endif

// Writes the row's `count` output pixels from the blended row. The row has at least 32
// readable words past every offset.
void BlendColumns(const int16_t* row, const ColumnPlan& plan, int count, uint8_t* out) {
  int n = 0;
#ifdef PICSHOW_PICTURE_VIEW_SSE2
  while (count - n > 4) {
    const int run = plan.run[static_cast<size_t>(n)];
    if (run >= 4 && count - n >= 8) {
      // Eight pixels' 24 bytes as three registers of source words in a row. Pixels past the
      // run come out wrong, and are written again by what follows.
      const int16_t* value = row + plan.offsets[static_cast<size_t>(n)];
      const int16_t* weight = plan.weights.data() + 3 * n;
      const __m128i first = BlendWords(value, weight);
      const __m128i second = BlendWords(value + 8, weight + 8);
      const __m128i third = BlendWords(value + 16, weight + 16);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * n), _mm_packus_epi16(first, second));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * n + 16),
                       _mm_packus_epi16(third, third));
      n += std::min(run, 8);
      continue;
    }
    // Four pixels from their own offsets, each stored as four bytes three bytes after the one
    // before; the fourth byte of the last lands on the next pixel, which is written afterwards.
    const __m128i bytes =
        _mm_packus_epi16(BlendTwoPixels(row, plan, n, WeightsOfTwo(plan, n)),
                         BlendTwoPixels(row, plan, n + 2, WeightsOfTwo(plan, n + 2)));
    uint8_t* const at = out + 3 * n;
    StoreFour(at, bytes);
    StoreFour(at + 3, _mm_srli_si128(bytes, 4));
    StoreFour(at + 6, _mm_srli_si128(bytes, 8));
    StoreFour(at + 9, _mm_srli_si128(bytes, 12));
    n += 4;
  }
#endif
  for (; n < count; ++n) {
    const int16_t* value = row + plan.offsets[static_cast<size_t>(n)];
    const int weight = plan.weights[3 * static_cast<size_t>(n)];
    for (int c = 0; c < 3; ++c) out[3 * n + c] = BlendChannel(value + c, weight);
  }
}

// The same into pixels of four bytes: each pixel's B, G, R from its own offset, two at a time;
// the fourth byte takes whatever the blend gives (a 32-bit screen buffer ignores it).
void BlendColumns32(const int16_t* row, const ColumnPlan& plan, int count, uint8_t* out) {
  int n = 0;
#ifdef PICSHOW_PICTURE_VIEW_SSE2
  for (; count - n >= 4; n += 4) {
    const __m128i bytes =
        _mm_packus_epi16(BlendTwoPixels(row, plan, n, WeightsOfFour(plan, n)),
                         BlendTwoPixels(row, plan, n + 2, WeightsOfFour(plan, n + 2)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * n), bytes);
  }
#endif
  for (; n < count; ++n) {
    const int16_t* value = row + plan.offsets[static_cast<size_t>(n)];
    const int weight = plan.weights[3 * static_cast<size_t>(n)];
    for (int c = 0; c < 3; ++c) out[4 * n + c] = BlendChannel(value + c, weight);
  }
}

bool Finite(const PictureWindow& window) {
  return std::isfinite(window.left) && std::isfinite(window.top) && std::isfinite(window.width) &&
         std::isfinite(window.height);
}

}  // namespace

void DrawPictureView(const Bitmap24& source, const PictureWindow& window, Bitmap24& target,
                     const PixelRect& place) {
  PixelPlane from{const_cast<uint8_t*>(source.pixels.data()),
                  static_cast<ptrdiff_t>(source.stride), source.width, source.height, 3};
  DrawPictureView(from, window, PixelPlane::Of(target), place);
}

void DrawPictureView(const PixelPlane& source, const PictureWindow& window,
                     const PixelPlane& target, const PixelRect& place, const PixelRect* clip) {
  if (!source.top || source.width <= 0 || source.height <= 0 || source.bytesPerPixel != 3 ||
      !target.top || (target.bytesPerPixel != 3 && target.bytesPerPixel != 4) ||
      place.width <= 0 || place.height <= 0 || !Finite(window) || window.width <= 0 ||
      window.height <= 0) {
    return;
  }
  // The part of the rectangle inside the target (and the clip), in 64 bits so that no sum
  // overflows.
  int64_t left = 0, top = 0, right = target.width, bottom = target.height;
  if (clip) {
    left = std::max<int64_t>(left, clip->left);
    top = std::max<int64_t>(top, clip->top);
    right = std::min<int64_t>(right, int64_t{clip->left} + clip->width);
    bottom = std::min<int64_t>(bottom, int64_t{clip->top} + clip->height);
  }
  const auto cut = [](int64_t edge, int64_t low, int64_t high) {
    return static_cast<int>(std::clamp<int64_t>(edge, low, std::max(low, high)));
  };
  const int x0 = cut(place.left, left, right);
  const int x1 = cut(int64_t{place.left} + place.width, left, right);
  const int y0 = cut(place.top, top, bottom);
  const int y1 = cut(int64_t{place.top} + place.height, top, bottom);
  if (x0 >= x1 || y0 >= y1) return;
  const int columns = x1 - x0;
  const auto row = [](const PixelPlane& plane, int y) { return plane.top + plane.stride * y; };

  const std::vector<AxisSample> across =
      AxisSamples(window.left, window.width, place.width, x0 - int64_t{place.left}, columns,
                  source.width, ColumnWeightBits);
  const std::vector<AxisSample> down =
      AxisSamples(window.top, window.height, place.height, y0 - int64_t{place.top}, y1 - y0,
                  source.height, RowWeightBits);

  // Only the source columns the samples reach are blended vertically: from the first one to the
  // one after the last (within the picture).
  const int spanFirst = across.front().first;
  const int spanLast = std::min(across.back().first + 1, source.width - 1);
  const size_t spanBytes = 3 * static_cast<size_t>(spanLast - spanFirst + 1);
  // Room for the reads of whole registers from the last pixel's offset; the words past the
  // span are zero and only ever weigh 0, or make bytes that are written again.
  std::vector<int16_t> blended(spanBytes + 32, 0);
  const ColumnPlan plan = PlanColumns(across, spanFirst, target.bytesPerPixel == 4);

  for (int y = y0; y < y1; ++y) {
    const AxisSample& sample = down[static_cast<size_t>(y - y0)];
    const uint8_t* upper = row(source, sample.first) + 3 * static_cast<size_t>(spanFirst);
    const uint8_t* lower = sample.nextWeight == 0
                               ? upper
                               : row(source, sample.first + 1) + 3 * static_cast<size_t>(spanFirst);
    BlendRows(upper, lower, sample.nextWeight, spanBytes, blended.data());
#ifdef PICSHOW_PICTURE_VIEW_SSE2
    // The next output row mostly needs the source row after `lower`: it is asked for now, so
    // that it arrives while this row's columns are blended (the processor's own prefetching
    // stops at the page boundaries a row crosses).
    if (sample.first + 2 < source.height) {
      const char* ahead = reinterpret_cast<const char*>(row(source, sample.first + 2) +
                                                        3 * static_cast<size_t>(spanFirst));
      for (size_t i = 0; i < spanBytes; i += 64) _mm_prefetch(ahead + i, _MM_HINT_T0);
    }
#endif
    uint8_t* out = row(target, y) + static_cast<size_t>(target.bytesPerPixel) * x0;
    if (target.bytesPerPixel == 4) {
      BlendColumns32(blended.data(), plan, columns, out);
    } else {
      BlendColumns(blended.data(), plan, columns, out);
    }
  }
}
