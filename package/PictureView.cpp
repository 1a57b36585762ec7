#include <package/PictureView.h>
#include <package/PictureViewRows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace picture_view;

// Where one output pixel samples along an axis: the source pixel at or before its centre, and
// the weight of the pixel after it (0 at the picture's edges).
struct AxisSample {
  int first = 0;
  int nextWeight = 0;
};

// Samples of output pixels firstIndex .. firstIndex + count - 1 of `outputSize` covering the
// window [start, start + length) of a picture axis of `size` pixels, weights of `weightBits`.
void AxisSamples(double start, double length, int outputSize, int64_t firstIndex, int count,
                 int size, int weightBits, std::vector<AxisSample>& samples) {
  samples.resize(static_cast<size_t>(count));
  const double step = length / outputSize;
  const double one = static_cast<double>(1 << weightBits);
  for (int n = 0; n < count; ++n) {
    const double centre = start + (static_cast<double>(firstIndex + n) + 0.5) * step - 0.5;
    const double position = std::clamp(centre, 0.0, static_cast<double>(size - 1));
    AxisSample& sample = samples[static_cast<size_t>(n)];
    sample.first = static_cast<int>(position);
    sample.nextWeight = static_cast<int>((position - sample.first) * one + 0.5);
    if (sample.nextWeight == (1 << weightBits)) {  // rounds up to the next pixel itself
      ++sample.first;
      sample.nextWeight = 0;
    }
  }
}

// The working memory of a call (the plan and three rows, some hundred kilobytes at 1920x1080),
// kept for the next call on the same thread: fresh memory every frame would cost page faults
// worth a good part of the drawing itself.
struct Scratch {
  std::vector<AxisSample> across, down;
  std::vector<int32_t> offsets;
  std::vector<int16_t> weights;
  std::vector<Group> groups;
  // Three source rows blended across, 4 values a pixel (B, G, R and one unused).
  std::vector<uint16_t> rows;
};

#ifdef PICSHOW_PICTURE_VIEW_SIMD
// The groups of the output pixels sampled by `across` (a multiple of 4 of them) in source rows
// of `rowBytes`; false when the source is narrower than 16 bytes or a pair's pixels lie too far
// apart for them (a reduction to less than a third).
bool PlanGroups(const std::vector<AxisSample>& across, int rowBytes, std::vector<Group>& groups) {
  if (rowBytes < 16) return false;
  groups.resize(across.size() / 4);
  for (size_t g = 0; g < groups.size(); ++g) {
    const AxisSample* sample = &across[4 * g];
    const auto baseOf = [&](int k) { return std::min(3 * sample[k].first, rowBytes - 16); };
    // Where pixel k's bytes start in 16 loaded at `base`; past 15 when they do not all fit.
    const auto from = [&](int k, int base) {
      const int at = 3 * sample[k].first - base;
      return at + (sample[k].nextWeight ? 5 : 2) > 15 ? 16 : at;
    };
    int* const base = groups[g].base;
    base[0] = base[1] = baseOf(0);
    if (std::max(from(2, base[0]), from(3, base[0])) > 15) base[1] = baseOf(2);
    for (int k = 0; k < 4; ++k) {
      const uint64_t at = static_cast<uint64_t>(from(k, base[k / 2]));
      if (at > 15) return false;
      // Bytes at, at + s, at + 1, at + 1 + s, at + 2, at + 2 + s and two zeros (0x80), where s is
      // the next pixel's 3 bytes or none; weights 256 - w and w, or 128 and 128.
      const uint64_t w = static_cast<uint64_t>(sample[k].nextWeight);
      const uint64_t shuffle =
          0x8080020201010000 + at * 0x010101010101 + (w ? 3 * 0x010001000100 : 0);
      const uint64_t weights =
          (w ? ((1 << ColumnWeightBits) - w) | w << 8 : 0x8080) * 0x0001000100010001;
      std::memcpy(&groups[g].shuffle[8 * k], &shuffle, 8);
      std::memcpy(&groups[g].weights[8 * k], &weights, 8);
    }
  }
  return true;
}
#endif

// Blends output pixels n .. end - 1 of a source row across, plainly. The next pixel is read only
// when it weighs something, so the last pixel of a row is never passed.
void AcrossPlain(const uint8_t* row, const Columns& columns, int n, int end, uint16_t* out) {
  for (; n < end; ++n) {
    const uint8_t* pixel = row + columns.offsets[n];
    const int w = columns.weights[4 * n];
    for (int c = 0; c < 3; ++c) {
      const int sum = pixel[c] * ((1 << ColumnWeightBits) - w) + (w ? pixel[c + 3] * w : 0);
      out[4 * n + c] = static_cast<uint16_t>(sum + HalfLevel);
    }
    out[4 * n + 3] = 0;
  }
}

// Blends output pixels n .. end - 1 of two rows blended across down into `out`, pixels of `bytes`
// bytes, plainly; a fourth byte gets what the unused value gives.
void DownPlain(const uint16_t* upper, const uint16_t* lower, int w, int n, int end, int bytes,
               uint8_t* out) {
  const RowWeights weights = RowWeightsOf(w);
  for (; n < end; ++n) {
    for (int c = 0; c < bytes; ++c) {
      const int i = 4 * n + c;
      const uint32_t value = ((uint32_t{upper[i]} * weights.upper) >> RowWeightBits) +
                             ((uint32_t{lower[i]} * weights.lower) >> RowWeightBits);
      out[bytes * n + c] = static_cast<uint8_t>(value >> ColumnWeightBits);
    }
  }
}

PictureViewCode codeCeiling = PictureViewCode::Avx2;

PictureViewCode BestCode() {
#ifdef PICSHOW_PICTURE_VIEW_SIMD
  static const PictureViewCode best = ProcessorCode();
#else
  const PictureViewCode best = PictureViewCode::Plain;
#endif
  return std::min(codeCeiling, best);
}

// One frame's drawing, of rows of output pixels x0 .. x0 + columns - 1, y0 .. y1 - 1, with the
// rows blended across kept in three slots while the next output rows need them.
struct Frame {
  PixelPlane source, target;
  int x0, y0, y1, columns, bytes;
  // Chunks of eight output pixels of the rows blended across (padded past `columns` with
  // samples of their own); of them, those the vector kernels blend across (the rest are blended
  // plainly) and those whose output pixels they write in place (the rest go through a spare
  // chunk, so that nothing is written past the rectangle).
  int chunks, acrossChunks, directChunks;
  PictureViewCode code;  // Plain: no row kernels
  Scratch* scratch;
  Columns plan;
  uint16_t* slots[3];
  int held[3];  // the source row in each slot

  int SlotOf(int r) const { return held[0] == r ? 0 : held[1] == r ? 1 : held[2] == r ? 2 : -1; }
  const uint8_t* SourceRow(int r) const { return source.top + source.stride * r; }
  uint8_t* TargetRow(int y) const {
    return target.top + target.stride * y + static_cast<ptrdiff_t>(bytes) * x0;
  }

  // Row work for the vector kernels, which there are when it is asked for.
  void Vector(const RowWork& work) const {
#ifdef PICSHOW_PICTURE_VIEW_SIMD
    DoRowWork(code, work, plan);
#else
    (void)work;
#endif
  }

  // Source row r blended across into slot k, from chunk `from` on.
  void Across(int r, int k, int from) {
    int n = 8 * from;
    if (from < acrossChunks) {
      Vector({{SourceRow(r)}, nullptr, {slots[k]}, {}, {}, from, acrossChunks, bytes, {}});
      n = 8 * acrossChunks;
    }
    AcrossPlain(SourceRow(r), plan, n, 8 * chunks, slots[k]);
    held[k] = r;
  }

  // Output row y blended down from two rows blended across, from chunk `from` on.
  void Down(const uint16_t* upper, uint16_t* lower, int w, int y, int from) const {
    uint8_t* const out = TargetRow(y);
    if (code == PictureViewCode::Plain) {
      return DownPlain(upper, lower, w, 8 * from, columns, bytes, out);
    }
    if (from < directChunks) {
      Vector({{}, upper, {lower}, {w}, {out}, from, directChunks, bytes, {}});
    }
    for (int c = std::max(from, directChunks); c < chunks; ++c) {
      uint8_t spare[32];
      Vector({{}, upper + 32 * c, {lower + 32 * c}, {w}, {spare}, 0, 1, 4, {}});
      for (int n = 8 * c; n < std::min(8 * c + 8, columns); ++n) {
        std::memcpy(out + bytes * n, spare + 4 * (n - 8 * c), static_cast<size_t>(bytes));
      }
    }
  }

  // The slot of source row r blended across, keeping the row `keep` (the oldest row goes).
  uint16_t* Blended(int r, int keep) {
    int k = SlotOf(r);
    if (k < 0) {
      k = 0;
      for (int j = 1; j < 3; ++j) {
        if (held[k] == keep || (held[j] != keep && held[j] < held[k])) k = j;
      }
      Across(r, k, 0);
    }
    return slots[k];
  }

  // Output row y, and the next one too when the two-row kernel can make both: when this one
  // blends a row already blended across with the next, and the next one that row with the row
  // after it, as a picture shown at about its size mostly does. Returns the rows made.
  int Draw(int y) {
    const std::vector<AxisSample>& down = scratch->down;
    const AxisSample& sample = down[static_cast<size_t>(y - y0)];
    const int r = sample.first, w = sample.nextWeight, k = SlotOf(r);
    if (code >= PictureViewCode::Ssse3 && w && y + 1 < y1 && k >= 0 && SlotOf(r + 1) < 0) {
      const AxisSample& next = down[static_cast<size_t>(y + 1 - y0)];
      if (next.first == r + 1 && next.nextWeight) {
        const int a = (k + 1) % 3, b = (k + 2) % 3;
        const int twoChunks = std::min(acrossChunks, directChunks);
        // Row r + 1 is kept only for an output row after these that still blends it.
        const bool keep = y + 2 < y1 && down[static_cast<size_t>(y + 2 - y0)].first == r + 1;
        if (twoChunks > 0) {
          const int last = source.height - 1;
          uint16_t* const kept = keep ? slots[a] : nullptr;
          Vector({{SourceRow(r + 1), SourceRow(r + 2)}, slots[k], {kept, slots[b]},
                  {w, next.nextWeight}, {TargetRow(y), TargetRow(y + 1)}, 0, twoChunks, bytes,
                  {SourceRow(std::min(r + 3, last)), SourceRow(std::min(r + 4, last))}});
        }
        Across(r + 1, a, twoChunks);
        Across(r + 2, b, twoChunks);
        Down(slots[k], slots[a], w, y, twoChunks);
        Down(slots[a], slots[b], next.nextWeight, y + 1, twoChunks);
        if (!keep) held[a] = -1;
        return 2;
      }
    }
    uint16_t* upper = Blended(r, w ? r + 1 : r);
    Down(upper, w ? Blended(r + 1, r) : upper, w, y, 0);
    return 1;
  }

  void DrawAll() {
    const size_t rowValues = 32 * static_cast<size_t>(chunks);
    scratch->rows.resize(3 * rowValues);
    for (int k = 0; k < 3; ++k) {
      slots[k] = scratch->rows.data() + k * rowValues;
      held[k] = -1;
    }
    plan = {scratch->offsets.data(), scratch->weights.data(), scratch->groups.data()};
    for (int y = y0; y < y1;) y += Draw(y);
  }
};

bool Finite(const PictureWindow& window) {
  return std::isfinite(window.left) && std::isfinite(window.top) && std::isfinite(window.width) &&
         std::isfinite(window.height);
}

}  // namespace

PictureViewCode CapPictureViewCode(PictureViewCode ceiling) {
  codeCeiling = ceiling;
  return BestCode();
}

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

  static thread_local Scratch s;
  Frame f{source, target, x0, y0, y1, x1 - x0, target.bytesPerPixel, (x1 - x0 + 7) / 8, 0, 0,
          PictureViewCode::Plain, &s, {}, {}, {}};
  const int padded = 8 * f.chunks;
  AxisSamples(window.left, window.width, place.width, x0 - int64_t{place.left}, padded,
              source.width, ColumnWeightBits, s.across);
  AxisSamples(window.top, window.height, place.height, y0 - int64_t{place.top}, y1 - y0,
              source.height, RowWeightBits, s.down);
  PictureViewCode code = BestCode();
  const int rowBytes = 3 * source.width;
#ifdef PICSHOW_PICTURE_VIEW_SIMD
  if (code >= PictureViewCode::Ssse3) {
    if (PlanGroups(s.across, rowBytes, s.groups)) f.acrossChunks = f.chunks;
    else code = PictureViewCode::Sse2;
  }
#endif
  if (code <= PictureViewCode::Sse2) {
    s.offsets.resize(static_cast<size_t>(padded));
    s.weights.resize(4 * static_cast<size_t>(padded));
    for (size_t n = 0; n < static_cast<size_t>(padded); ++n) {
      s.offsets[n] = 3 * s.across[n].first;
      std::fill_n(&s.weights[4 * n], 4, static_cast<int16_t>(s.across[n].nextWeight));
    }
  }
  if (code == PictureViewCode::Sse2) {
    // SSE2 reads 7 bytes from each pixel's offset: the chunks before the row's last few pixels.
    while (f.acrossChunks < f.chunks && s.offsets[8 * size_t(f.acrossChunks) + 7] + 7 <= rowBytes) {
      ++f.acrossChunks;
    }
  }
  if (code != PictureViewCode::Plain) {
    f.code = code;
    // Pixels of 3 bytes are stored a little wider: three pixels of room past a chunk.
    f.directChunks = (f.bytes == 4 ? f.columns : std::max(0, f.columns - 3)) / 8;
  }
  f.DrawAll();
}
