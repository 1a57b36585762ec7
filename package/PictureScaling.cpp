#include <package/PictureScaling.h>

#include <package/JpegDecoder.h>

#include <algorithm>
#include <utility>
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
// Spans of output pixels first to first + count - 1.
std::vector<Span> AxisSpans(int from, int to, int first, int count) {
  std::vector<Span> spans(static_cast<size_t>(count));
  for (int n = 0; n < count; ++n) {
    const int i = first + n;
    const uint64_t begin = uint64_t{static_cast<uint32_t>(i)} * static_cast<uint32_t>(from);
    const uint64_t end = begin + static_cast<uint32_t>(from);
    const int firstPixel = static_cast<int>(begin / static_cast<uint32_t>(to));
    const int last = static_cast<int>((end - 1) / static_cast<uint32_t>(to));
    Span& span = spans[static_cast<size_t>(n)];
    span.first = firstPixel;
    uint32_t total = 0;
    size_t largest = 0;
    for (int j = firstPixel; j <= last; ++j) {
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

// Enlarging: output pixel i has its centre at source position (i + 0.5) * from / to - 0.5, and
// blends the two source pixels around it by distance; at the edges, where that position lies
// before the first or after the last pixel's centre, it takes that pixel alone. Positions are
// kept in units of 1 / (2 * to) so the weights are exact integers before rounding.
std::vector<Span> TriangleSpans(int from, int to, int first, int count) {
  std::vector<Span> spans(static_cast<size_t>(count));
  const int64_t unit = int64_t{2} * to;
  for (int n = 0; n < count; ++n) {
    const int64_t position = (int64_t{2} * (first + n) + 1) * from - to;
    Span& span = spans[static_cast<size_t>(n)];
    const int64_t pixel = position <= 0 ? 0 : position / unit;
    if (position <= 0 || pixel >= from - 1) {
      span.first = position <= 0 ? 0 : from - 1;
      span.weight = {WeightOne};
      continue;
    }
    const auto next = static_cast<uint32_t>(((position % unit) * WeightOne + unit / 2) / unit);
    span.first = static_cast<int>(pixel);
    span.weight = {WeightOne - next, next};
  }
  return spans;
}

// Each new pixel is the sum of the source pixels of its column span and row span, weighted by
// both; the output has one column per column span and one row per row span. The rows are made
// in order as the source rows they need become available, so a source can be resampled while
// it is decoded, keeping only the last few of its rows.
struct RowResampler {
  RowResampler() = default;
  RowResampler(int sourceWidth, std::vector<Span> columnSpans, std::vector<Span> rowSpans)
      : columns(std::move(columnSpans)), rows(std::move(rowSpans)),
        sums(static_cast<size_t>(sourceWidth) * 3) {
    out.ResizeForOverwrite(static_cast<int>(columns.size()), static_cast<int>(rows.size()));
  }

  // Makes every output row not made yet whose source rows all lie below `available`; source
  // row j is at rowsAt + (j % ringRows) * stride.
  void MakeRows(const uint8_t* rowsAt, size_t stride, int ringRows, int available);

  std::vector<Span> columns;
  std::vector<Span> rows;
  std::vector<uint32_t> sums;
  Bitmap24 out;
  int next = 0;  // the next output row to make
};

void RowResampler::MakeRows(const uint8_t* rowsAt, size_t stride, int ringRows, int available) {
  const int width = out.width;
  const size_t rowBytes = sums.size();
  for (; next < out.height; ++next) {
    const int y = next;
    // Down the rows first: one line of sums of the source rows this output row covers.
    const Span& rowSpan = rows[static_cast<size_t>(y)];
    if (rowSpan.first + static_cast<int>(rowSpan.weight.size()) > available) return;
    std::fill(sums.begin(), sums.end(), 0u);
    for (size_t k = 0; k < rowSpan.weight.size(); ++k) {
      const uint8_t* in =
          rowsAt + stride * static_cast<size_t>((rowSpan.first + static_cast<int>(k)) % ringRows);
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
}

Bitmap24 Resample(const Bitmap24& source, std::vector<Span> columns, std::vector<Span> rows) {
  RowResampler resampler(source.width, std::move(columns), std::move(rows));
  resampler.MakeRows(source.pixels.data(), source.stride, source.height, source.height);
  resampler.out.ClearRowPadding();
  return std::move(resampler.out);
}

// Spans of one axis of a smooth resize: area where it shrinks or keeps its size, triangle where
// it grows.
std::vector<Span> SmoothSpans(int from, int to, int first, int count) {
  return to > from ? TriangleSpans(from, to, first, count) : AxisSpans(from, to, first, count);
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
  if (width <= 0 || height <= 0 || source.Empty()) return Bitmap24(width, height);
  return Resample(source, AxisSpans(source.width, width, 0, width),
                  AxisSpans(source.height, height, 0, height));
}

Bitmap24 ResampleSmooth(const Bitmap24& source, const ScaledPart& part) {
  if (part.width <= 0 || part.height <= 0 || source.Empty()) return Bitmap24();
  return Resample(source, SmoothSpans(source.width, part.scaledWidth, part.left, part.width),
                  SmoothSpans(source.height, part.scaledHeight, part.top, part.height));
}

namespace {

// The decoded rows kept in a ring just long enough for the output rows that need them: the
// rows of one span, and those the decoder reads ahead. A picture decoded at the very size asked
// for goes straight into the result.
class ResamplingSink final : public JpegRowSink {
 public:
  ResamplingSink(const ScaledPart& part, bool smooth) : part_(part), smooth_(smooth) {}

  void Start(int width, int height) override {
    auto spans = smooth_ ? SmoothSpans : AxisSpans;
    resampler_ = RowResampler(width, spans(width, part_.scaledWidth, part_.left, part_.width),
                              spans(height, part_.scaledHeight, part_.top, part_.height));
    direct_ = width == part_.width && height == part_.height && width == part_.scaledWidth &&
              height == part_.scaledHeight;
    size_t longest = 0;
    for (const Span& span : resampler_.rows) longest = std::max(longest, span.weight.size());
    ringRows_ = static_cast<int>(longest) + JpegRowsPerRead;
    stride_ = Bitmap24::StrideFor(width);
    if (!direct_) ring_.resize(stride_ * static_cast<size_t>(ringRows_));
  }
  uint8_t* RowAt(int y) override {
    return direct_ ? resampler_.out.Row(y) : ring_.data() + stride_ * static_cast<size_t>(y % ringRows_);
  }
  void RowsDone(int count) override {
    if (!direct_) resampler_.MakeRows(ring_.data(), stride_, ringRows_, count);
  }

  Bitmap24 Take() {
    resampler_.out.ClearRowPadding();
    return std::move(resampler_.out);
  }

 private:
  ScaledPart part_;
  bool smooth_;
  bool direct_ = false;
  int ringRows_ = 0;
  size_t stride_ = 0;
  std::vector<uint8_t> ring_;
  RowResampler resampler_;
};

}  // namespace

Bitmap24 DecodeJpegResampled(const uint8_t* data, size_t size, const ScaledPart& part,
                             bool smooth) {
  ResamplingSink sink(part, smooth);
  DecodeJpegRows(data, size, part.scaledWidth, part.scaledHeight, sink);
  return sink.Take();
}
