/*
 * Copies rectangles between two 24-bit bitmaps in memory, clipping first so that rows and columns
 * outside either one are never touched.
 */
#include <effects/FxPixelCanvas.h>

#include <algorithm>
#include <cstring>

void FxPixelCanvas::Copy(const FxRect& dst, const FxRect& src) {
  const int dw = FxRectWidth(dst), dh = FxRectHeight(dst);
  const int sw = FxRectWidth(src), sh = FxRectHeight(src);
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;

  if (dw == sw && dh == sh) {
    // Pixel for pixel: the part of the rectangle that lies in both bitmaps.
    const int dx = src.left - dst.left, dy = src.top - dst.top;
    // -dx is the x whose source column x + dx is 0: with dst.left 0 and src.left -3, dx is -3 and
    // copying starts at x = 3.
    const int x0 = std::max({dst.left, 0, -dx});
    const int x1 = std::min({dst.right, destination_.width, source_.width - dx});
    const int y0 = std::max({dst.top, 0, -dy});
    const int y1 = std::min({dst.bottom, destination_.height, source_.height - dy});
    // A negative width would turn into a huge size_t in memcpy; an empty y range needs no check,
    // as its loop does not run.
    if (x0 >= x1) return;
    for (int y = y0; y < y1; ++y)
      std::memcpy(destination_.Row(y) + 3 * static_cast<size_t>(x0),
                  source_.Row(y + dy) + 3 * static_cast<size_t>(x0 + dx),
                  3 * static_cast<size_t>(x1 - x0));
    return;
  }

  // Stretched: each destination pixel takes the source pixel under its centre.
  const int x0 = std::max(dst.left, 0), x1 = std::min(dst.right, destination_.width);
  const int y0 = std::max(dst.top, 0), y1 = std::min(dst.bottom, destination_.height);
  for (int y = y0; y < y1; ++y) {
    // Doubling keeps the half-pixel centre in integers, and 64 bits keep the product from
    // overflowing: with sh 4 and dh 2, the rows taken are 1 and 3.
    const int sy = src.top + static_cast<int>((2LL * (y - dst.top) + 1) * sh / (2LL * dh));
    if (sy < 0 || sy >= source_.height) continue;
    uint8_t* out = destination_.Row(y);
    const uint8_t* in = source_.Row(sy);
    for (int x = x0; x < x1; ++x) {
      const int sx = src.left + static_cast<int>((2LL * (x - dst.left) + 1) * sw / (2LL * dw));
      if (sx < 0 || sx >= source_.width) continue;
      std::memcpy(out + 3 * static_cast<size_t>(x), in + 3 * static_cast<size_t>(sx), 3);
    }
  }
}
