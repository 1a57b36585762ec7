#include "base/CaptionOutline.h"

#include <algorithm>

namespace {

using Values = std::vector<uint32_t>;

// The greatest of each window of 2r + 1 items along a line of n items, each item `lanes` values
// side by side (1: the pixels of a row; the width: the rows of the area, so that columns are
// walked in memory order), items outside the line counting 0. Constant time per value whatever r
// is (van Herk and Gil-Werman): the line, padded with r items at each end, is cut into blocks of
// the window's length, and a window spans the end of one block and the start of the next, whose
// greatest values counted from each side are known.
void SpreadLine(const uint32_t* in, uint32_t* out, size_t n, size_t lanes, size_t r) {
  const size_t k = 2 * r + 1, m = n + 2 * r;
  const Values zeros(lanes, 0);
  auto item = [&](size_t j) { return j >= r && j - r < n ? in + (j - r) * lanes : zeros.data(); };
  Values fromStart(m * lanes), toEnd(m * lanes);
  for (size_t j = 0; j < m; ++j) {
    const uint32_t* v = item(j);
    uint32_t* to = &fromStart[j * lanes];
    if (j % k == 0) {
      std::copy(v, v + lanes, to);
    } else {
      for (size_t l = 0; l < lanes; ++l) to[l] = std::max(to[l - lanes], v[l]);
    }
  }
  for (size_t j = m; j-- > 0;) {
    const uint32_t* v = item(j);
    uint32_t* to = &toEnd[j * lanes];
    if (j % k == k - 1 || j == m - 1) {
      std::copy(v, v + lanes, to);
    } else {
      for (size_t l = 0; l < lanes; ++l) to[l] = std::max(to[l + lanes], v[l]);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const uint32_t* a = &toEnd[i * lanes];
    const uint32_t* b = &fromStart[(i + k - 1) * lanes];
    for (size_t l = 0; l < lanes; ++l) out[i * lanes + l] = std::max(a[l], b[l]);
  }
}

// The greatest value within r of each, along rows and then along columns.
void Spread(Values& values, size_t width, size_t height, size_t r) {
  Values rows(values.size());
  for (size_t y = 0; y < height; ++y) SpreadLine(&values[y * width], &rows[y * width], width, 1, r);
  SpreadLine(rows.data(), values.data(), height, width, r);
}

// The sum of the (2r + 1) x (2r + 1) values around each; outside the area counts 0.
void BoxSum(Values& values, size_t width, size_t height, size_t r) {
  Values out(values.size());
  for (size_t y = 0; y < height; ++y) {
    const uint32_t* in = &values[y * width];
    uint32_t sum = 0;
    for (size_t x = 0; x < std::min(r, width); ++x) sum += in[x];
    for (size_t x = 0; x < width; ++x) {
      if (x + r < width) sum += in[x + r];
      if (x > r) sum -= in[x - r - 1];
      out[y * width + x] = sum;
    }
  }
  Values sums(width, 0);
  for (size_t y = 0; y < std::min(r, height); ++y) {
    for (size_t x = 0; x < width; ++x) sums[x] += out[y * width + x];
  }
  for (size_t y = 0; y < height; ++y) {
    if (y + r < height) {
      for (size_t x = 0; x < width; ++x) sums[x] += out[(y + r) * width + x];
    }
    if (y > r) {
      for (size_t x = 0; x < width; ++x) sums[x] -= out[(y - r - 1) * width + x];
    }
    std::copy(sums.begin(), sums.end(), values.begin() + static_cast<std::ptrdiff_t>(y * width));
  }
}

}  // namespace

int CaptionOutlineReach(int lineHeight) { return 2 * std::max(1, (lineHeight + 12) / 24); }

uint32_t CaptionOutlineColor(uint32_t textColor) {
  const uint32_t r = textColor & 0xFF, g = (textColor >> 8) & 0xFF, b = (textColor >> 16) & 0xFF;
  const uint32_t luminance = (299 * r + 587 * g + 114 * b) / 1000;
  return luminance >= 128 ? 0x000000 : 0xFFFFFF;
}

std::vector<uint8_t> CaptionOutlineAlpha(const std::vector<uint8_t>& coverage, int width, int height,
                                         int reach) {
  // The glyphs grow by half the reach (the greatest coverage within it), so that thin strokes get
  // as much shade as thick ones; a box filter over the other half then fades the edge out. Doubled,
  // the shade is full as far as the glyphs grew and falls to nothing at the reach.
  const int half = std::max(1, reach / 2);
  const size_t w = static_cast<size_t>(std::max(0, width)), h = static_cast<size_t>(std::max(0, height));
  Values values(coverage.begin(), coverage.end());
  Spread(values, w, h, static_cast<size_t>(half));
  BoxSum(values, w, h, static_cast<size_t>(half));
  const uint64_t window = static_cast<uint64_t>(2 * half + 1) * static_cast<uint64_t>(2 * half + 1);
  std::vector<uint8_t> alpha(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    alpha[i] = static_cast<uint8_t>(std::min<uint64_t>(uint64_t{values[i]} * 2 / window, 255));
  }
  return alpha;
}
