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

// The vertical blend weighs two rows in 1/256ths: 255 * 256 still fits an unsigned 16-bit lane.
// Its sum is halved (rounded), leaving 7 fraction bits, so that the horizontal blend can take
// the values as signed 16-bit lanes (SSE2 multiplies and adds pairs of those into 32 bits).
constexpr int RowWeightBits = 8;
constexpr int BlendFractionBits = RowWeightBits - 1;
// The horizontal blend weighs two columns in 1/16384ths, the largest weights a signed 16-bit
// lane holds; 255 << 21 and the rounding still fit a signed 32-bit lane.
constexpr int ColumnWeightBits = 14;
constexpr int ResultShift = BlendFractionBits + ColumnWeightBits;
constexpr int32_t ResultRounding = 1 << (ResultShift - 1);

// Where one output pixel samples along an axis: the source pixel at or before its centre, and
// the weight of the pixel after it (0 at the picture's edges).
struct AxisSample {
  int first = 0;
  int nextWeight = 0;
};

// Samples of output pixels firstIndex .. firstIndex + count - 1 of `outputSize` covering the
// window [start, start + length) of a picture axis of `size` pixels, weights of `weightBits`.
std::vector<AxisSample> AxisSamples(double start, double length, int outputSize, int firstIndex,
                                    int count, int size, int weightBits) {
  std::vector<AxisSample> samples(static_cast<size_t>(count));
  const double step = length / outputSize;
  const double one = static_cast<double>(1 << weightBits);
  for (int n = 0; n < count; ++n) {
    const double centre = start + (firstIndex + n + 0.5) * step - 0.5;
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

// Blends `count` bytes of rows a and b, b weighing `weightB` 256ths, into values with
// BlendFractionBits fraction bits.
void BlendRows(const uint8_t* a, const uint8_t* b, int weightB, size_t count, int16_t* out) {
  const int weightA = (1 << RowWeightBits) - weightB;
  size_t i = 0;
#ifdef PICSHOW_PICTURE_VIEW_SSE2
  const __m128i zero = _mm_setzero_si128();
  const __m128i wa = _mm_set1_epi16(static_cast<int16_t>(weightA));
  const __m128i wb = _mm_set1_epi16(static_cast<int16_t>(weightB));
  for (; i + 16 <= count; i += 16) {
    const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    // The sums reach at most 255 * 256, so the low halves of the products are exact (unsigned);
    // averaging with zero halves them, rounded.
    const __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), wa),
                                      _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), wb));
    const __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), wa),
                                       _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), wb));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_avg_epu16(low, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_avg_epu16(high, zero));
  }
#endif
  for (; i < count; ++i) {
    out[i] = static_cast<int16_t>((a[i] * weightA + b[i] * weightB + 1) >> 1);
  }
}

// The horizontal blend of one pixel from a blended row, as the vector code computes it.
void BlendPixel(const int16_t* pixel, int32_t weights, uint8_t* out) {
  const int32_t w0 = weights & 0xFFFF;
  const int32_t w1 = weights >> 16;
  for (int c = 0; c < 3; ++c) {
    out[c] = static_cast<uint8_t>((pixel[c] * w0 + pixel[c + 3] * w1 + ResultRounding) >> ResultShift);
  }
}

// Writes `count` pixels, pixel n blending the blended row's pixels at word offsets[n] and
// offsets[n] + 3 by weights[n] (the first pixel's weight in the low 16 bits, the next one's in
// the high 16 bits). The row has at least 8 readable words from every offset.
void BlendColumns(const int16_t* row, const int32_t* offsets, const int32_t* weights, int count,
                  uint8_t* out) {
  int n = 0;
#ifdef PICSHOW_PICTURE_VIEW_SSE2
  const __m128i rounding = _mm_set1_epi32(ResultRounding);
  // Pairs each channel of the pixel with the same channel of the next pixel, B0 B1 G0 G1 R0 R1,
  // and multiplies and adds each pair by its weights in one step; the fourth lane is unused.
  const auto blend = [&](int k) {
    const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + offsets[k]));
    const __m128i pairs = _mm_unpacklo_epi16(words, _mm_srli_si128(words, 6));
    const __m128i sum = _mm_madd_epi16(pairs, _mm_set1_epi32(weights[k]));
    return _mm_srai_epi32(_mm_add_epi32(sum, rounding), ResultShift);
  };
  // Four pixels at a time, each stored as four bytes three bytes after the one before; the
  // fourth byte of the last lands on the next pixel, which is written afterwards, so the loop
  // leaves at least one pixel for the end.
  for (; count - n > 4; n += 4) {
    const __m128i first = _mm_packs_epi32(blend(n), blend(n + 1));
    const __m128i second = _mm_packs_epi32(blend(n + 2), blend(n + 3));
    const __m128i bytes = _mm_packus_epi16(first, second);
    uint8_t* const at = out + 3 * n;
    const auto store = [](uint8_t* to, __m128i value) {
      const int32_t word = _mm_cvtsi128_si32(value);
      std::memcpy(to, &word, 4);
    };
    store(at, bytes);
    store(at + 3, _mm_srli_si128(bytes, 4));
    store(at + 6, _mm_srli_si128(bytes, 8));
    store(at + 9, _mm_srli_si128(bytes, 12));
  }
#endif
  for (; n < count; ++n) BlendPixel(row + offsets[n], weights[n], out + 3 * n);
}

bool Finite(const PictureWindow& window) {
  return std::isfinite(window.left) && std::isfinite(window.top) && std::isfinite(window.width) &&
         std::isfinite(window.height);
}

}  // namespace

void DrawPictureView(const Bitmap24& source, const PictureWindow& window, Bitmap24& target,
                     const PixelRect& place) {
  if (source.Empty() || place.width <= 0 || place.height <= 0 || !Finite(window) ||
      window.width <= 0 || window.height <= 0) {
    return;
  }
  // The part of the rectangle inside the target, in 64 bits so that no sum overflows.
  const auto clipLow = [](int start, int limit) { return static_cast<int>(std::clamp<int64_t>(start, 0, limit)); };
  const int x0 = clipLow(place.left, target.width);
  const int x1 = clipLow(int64_t{place.left} + place.width, target.width);
  const int y0 = clipLow(place.top, target.height);
  const int y1 = clipLow(int64_t{place.top} + place.height, target.height);
  if (x0 >= x1 || y0 >= y1) return;
  const int columns = x1 - x0;

  const std::vector<AxisSample> across = AxisSamples(window.left, window.width, place.width, x0 - place.left,
                                                     columns, source.width, ColumnWeightBits);
  const std::vector<AxisSample> down = AxisSamples(window.top, window.height, place.height, y0 - place.top,
                                                   y1 - y0, source.height, RowWeightBits);

  // Only the source columns the samples reach are blended vertically: from the first one to the
  // one after the last (within the picture).
  const int spanFirst = across.front().first;
  const int spanLast = std::min(across.back().first + 1, source.width - 1);
  const size_t spanBytes = 3 * static_cast<size_t>(spanLast - spanFirst + 1);
  // Room for an 8-word read from the last pixel's offset; the words past the span are zero and
  // only ever weigh 0.
  std::vector<int16_t> blended(spanBytes + 8, 0);
  std::vector<int32_t> offsets(static_cast<size_t>(columns));
  std::vector<int32_t> weights(static_cast<size_t>(columns));
  for (size_t n = 0; n < across.size(); ++n) {
    offsets[n] = 3 * (across[n].first - spanFirst);
    weights[n] = ((1 << ColumnWeightBits) - across[n].nextWeight) | (across[n].nextWeight << 16);
  }

  for (int y = y0; y < y1; ++y) {
    const AxisSample& row = down[static_cast<size_t>(y - y0)];
    const uint8_t* upper = source.Row(row.first) + 3 * static_cast<size_t>(spanFirst);
    const uint8_t* lower =
        row.nextWeight == 0 ? upper : source.Row(row.first + 1) + 3 * static_cast<size_t>(spanFirst);
    BlendRows(upper, lower, row.nextWeight, spanBytes, blended.data());
    BlendColumns(blended.data(), offsets.data(), weights.data(), columns,
                 target.Row(y) + 3 * static_cast<size_t>(x0));
  }
}
