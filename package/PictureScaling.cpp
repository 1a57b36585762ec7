#include <package/PictureScaling.h>

#include <algorithm>
#include <vector>

namespace {

// Weights of one axis are fixed point with this many fraction bits; two axes together stay
// within 32 bits for a sum of 8-bit samples (255 << 24 plus the rounding fits).
constexpr int WeightBits = 12;
constexpr uint32_t WeightOne = 1u << WeightBits;

// The source pixels that make up one output pixel, and how much each counts.
struct Span {
  int first = 0;                 // first source pixel
  std::vector<uint32_t> weight;  // one per source pixel from `first` on; they sum to WeightOne
};

// Output pixel i covers [i * from, (i + 1) * from) and source pixel j covers [j * to, (j + 1) * to)
// in units of 1 / (from * to) of the whole: exact integer overlaps, normalised to WeightOne.
std::vector<Span> AxisSpans(int from, int to) {
  std::vector<Span> spans(static_cast<size_t>(to));
  for (int i = 0; i < to; ++i) {
    const uint64_t begin = uint64_t{static_cast<uint32_t>(i)} * static_cast<uint32_t>(from);
    const uint64_t end = begin + static_cast<uint32_t>(from);
    const int first = static_cast<int>(begin / static_cast<uint32_t>(to));
    const int last = static_cast<int>((end - 1) / static_cast<uint32_t>(to));
    Span& span = spans[static_cast<size_t>(i)];
    span.first = first;
    uint32_t total = 0;
    size_t largest = 0;
    for (int j = first; j <= last; ++j) {
      const uint64_t pixelBegin = uint64_t{static_cast<uint32_t>(j)} * static_cast<uint32_t>(to);
      const uint64_t overlap =
          std::min(end, pixelBegin + static_cast<uint32_t>(to)) - std::max(begin, pixelBegin);
      const auto w = static_cast<uint32_t>((overlap * WeightOne + static_cast<uint32_t>(from) / 2) /
                                           static_cast<uint32_t>(from));
      span.weight.push_back(w);
      total += w;
      if (w > span.weight[largest]) largest = span.weight.size() - 1;
    }
    // Rounding leftovers go to the pixel that counts most, so every span sums to exactly one.
    span.weight[largest] += WeightOne - total;
  }
  return spans;
}

}  // namespace

int DctScaledSize(int size, int eighths) {
  return static_cast<int>((int64_t{size} * eighths + DctScaleDenominator - 1) / DctScaleDenominator);
}

int ChooseDctScale(int pictureWidth, int pictureHeight, int shownWidth, int shownHeight) {
  if (shownWidth <= 0 || shownHeight <= 0) return DctScaleDenominator;
  for (int n = 1; n < DctScaleDenominator; ++n) {
    if (DctScaledSize(pictureWidth, n) >= shownWidth && DctScaledSize(pictureHeight, n) >= shownHeight) {
      return n;
    }
  }
  return DctScaleDenominator;
}

Bitmap24 ResampleArea(const Bitmap24& source, int width, int height) {
  Bitmap24 out;
  if (width <= 0 || height <= 0 || source.Empty()) {
    out.Resize(width, height);
    return out;
  }
  out.ResizeForOverwrite(width, height);
  const std::vector<Span> columns = AxisSpans(source.width, width);
  const std::vector<Span> rows = AxisSpans(source.height, height);
  const size_t rowBytes = static_cast<size_t>(source.width) * 3;
  std::vector<uint32_t> sums(rowBytes);

  for (int y = 0; y < height; ++y) {
    // Down the rows first: one line of sums of the source rows this output row covers.
    const Span& rowSpan = rows[static_cast<size_t>(y)];
    std::fill(sums.begin(), sums.end(), 0u);
    for (size_t k = 0; k < rowSpan.weight.size(); ++k) {
      const uint8_t* in = source.Row(rowSpan.first + static_cast<int>(k));
      const uint32_t w = rowSpan.weight[k];
      for (size_t i = 0; i < rowBytes; ++i) sums[i] += in[i] * w;
    }
    // Then across: each output pixel sums the columns it covers.
    uint8_t* row = out.Row(y);
    for (int x = 0; x < width; ++x) {
      const Span& columnSpan = columns[static_cast<size_t>(x)];
      uint32_t b = 0, g = 0, r = 0;
      const uint32_t* in = sums.data() + static_cast<size_t>(columnSpan.first) * 3;
      for (size_t k = 0; k < columnSpan.weight.size(); ++k, in += 3) {
        const uint32_t w = columnSpan.weight[k];
        b += in[0] * w;
        g += in[1] * w;
        r += in[2] * w;
      }
      constexpr uint32_t half = 1u << (2 * WeightBits - 1);
      row[3 * x] = static_cast<uint8_t>((b + half) >> (2 * WeightBits));
      row[3 * x + 1] = static_cast<uint8_t>((g + half) >> (2 * WeightBits));
      row[3 * x + 2] = static_cast<uint8_t>((r + half) >> (2 * WeightBits));
    }
  }
  out.ClearRowPadding();
  return out;
}
