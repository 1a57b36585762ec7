/*
 * Draws into 24-bit bitmaps whose rows hold B, G, R bytes. Rectangles, digits and the synthetic
 * pictures go through one bounds-checked pixel writer, while bitmap placement clips for itself and
 * copies whole row pieces. Scaling and the synthetic pictures return new bitmaps; the other
 * drawing changes the one it is given.
 */
#include "SheetDrawing.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Pixels outside the bitmap are dropped, so callers may draw across its edges.
void Put(Bitmap24& bmp, int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= bmp.width || y >= bmp.height) return;
  uint8_t* p = bmp.Row(y) + 3 * static_cast<size_t>(x);
  p[0] = c.b;
  p[1] = c.g;
  p[2] = c.r;
}

// 3 x 5 digits, one row per entry, bit 2 = left column.
const uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// Integer steps from a toward b: Lerp(240, 200, 64, 128) is 240 - 2560 / 128 = 220. As t stops at
// n - 1 in the loops below, b itself is not quite reached. The max keeps n = 0 from dividing by
// zero.
uint8_t Lerp(int a, int b, int t, int n) { return static_cast<uint8_t>(a + (b - a) * t / std::max(n, 1)); }

}  // namespace

void FillRect(Bitmap24& bmp, int x, int y, int w, int h, Rgb color) {
  for (int j = std::max(y, 0); j < std::min(y + h, bmp.height); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, bmp.width); ++i) Put(bmp, i, j, color);
}

void Blit(Bitmap24& dst, int x, int y, const Bitmap24& src) {
  for (int j = 0; j < src.height; ++j) {
    const int dy = y + j;
    if (dy < 0 || dy >= dst.height) continue;
    // The source columns that land inside dst. With x = -3, a source 10 wide and a target 5 wide,
    // columns 3 to 7 are copied to 0 to 4.
    const int i0 = std::max(0, -x), i1 = std::min(src.width, dst.width - x);
    // An empty span has to be skipped: a negative i1 - i0 would become a huge size_t in the copy.
    if (i0 >= i1) continue;
    std::memcpy(dst.Row(dy) + 3 * static_cast<size_t>(x + i0), src.Row(j) + 3 * static_cast<size_t>(i0),
                3 * static_cast<size_t>(i1 - i0));
  }
}

int NumberWidth(long n, int scale) {
  const int digits = static_cast<int>(std::to_string(n < 0 ? 0 : n).size());
  // A digit takes 3 columns and a gap of 1, with no gap after the last: three digits at scale 2
  // give 24 - 2 = 22. DrawNumber returns the same width.
  return digits * 4 * scale - scale;
}

int DrawNumber(Bitmap24& bmp, int x, int y, long n, int scale, Rgb color) {
  // A negative number is drawn as 0, which also keeps a minus sign out of the glyph lookup.
  const std::string text = std::to_string(n < 0 ? 0 : n);
  int cx = x;
  for (char ch : text) {
    const uint8_t* glyph = kDigits[ch - '0'];
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if (glyph[row] & (4 >> col)) FillRect(bmp, cx + col * scale, y + row * scale, scale, scale, color);
    cx += 4 * scale;
  }
  return cx - x - scale;
}

// Each target pixel averages a box of source pixels. Shrinking 5 rows to 2 gives the boxes 0-1 and
// 2-4, so no row is lost or counted twice. The products are taken in long long so that large sizes
// do not overflow an int.
Bitmap24 Scaled(const Bitmap24& src, int w, int h) {
  Bitmap24 out(w, h);
  if (src.Empty() || out.Empty()) return out;
  for (int y = 0; y < h; ++y) {
    int y0 = static_cast<int>(static_cast<long long>(y) * src.height / h);
    // When enlarging, a box can come out empty; it is widened to one row, which gives the nearest
    // pixel and keeps count above zero.
    int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * src.height / h));
    for (int x = 0; x < w; ++x) {
      int x0 = static_cast<int>(static_cast<long long>(x) * src.width / w);
      int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * src.width / w));
      unsigned long sum[3] = {0, 0, 0}, count = 0;
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          const uint8_t* p = src.Row(sy) + 3 * static_cast<size_t>(sx);
          sum[0] += p[0];
          sum[1] += p[1];
          sum[2] += p[2];
          ++count;
        }
      uint8_t* q = out.Row(y) + 3 * static_cast<size_t>(x);
      for (int k = 0; k < 3; ++k) q[k] = static_cast<uint8_t>(sum[k] / count);
    }
  }
  return out;
}

Bitmap24 SyntheticOldPicture(int w, int h) {
  Bitmap24 bmp(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgb c{Lerp(20, 10, y, h), Lerp(40, 110, y, h), Lerp(120, 130, y, h)};
      // Bands 12 wide, measured along x + y, one in three lightened. The largest sums are 60, 160
      // and 190, so no channel wraps around.
      if (((x + y) / 12) % 3 == 0) c = Rgb{static_cast<uint8_t>(c.r + 40), static_cast<uint8_t>(c.g + 50),
                                           static_cast<uint8_t>(c.b + 60)};
      Put(bmp, x, y, c);
    }
  return bmp;
}

Bitmap24 SyntheticNewPicture(int w, int h) {
  Bitmap24 bmp(w, h);
  // For 320 x 240 the cells are 30 pixels and the disc's radius is 60. The minimum of 4 keeps tiny
  // pictures from dividing by a zero cell.
  const int cell = std::max(4, std::min(w, h) / 8);
  const long cx = w / 2, cy = h / 2, radius = std::min(w, h) / 4;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgb c{Lerp(240, 200, x, w), Lerp(130, 40, x, w), Lerp(20, 150, x, w)};
      if (((x / cell) + (y / cell)) % 2 == 0)
        c = Rgb{static_cast<uint8_t>(c.r * 3 / 4), static_cast<uint8_t>(c.g * 3 / 4), static_cast<uint8_t>(c.b * 3 / 4)};
      const long dx = x - cx, dy = y - cy;
      if (dx * dx + dy * dy <= radius * radius) c = Rgb{250, 225, 60};
      Put(bmp, x, y, c);
    }
  return bmp;
}
