#pragma once
// A plain 24-bit pixel buffer: top-down rows of B, G, R bytes, each row padded to a multiple of
// four bytes, so that it can be handed to GDI as a top-down DIB without conversion. The JPEG
// decoder fills it, the effects' pixel canvas draws with it, and the window layer blits it.
#include <cstddef>
#include <cstdint>
#include <vector>

struct Bitmap24 {
  int width = 0;
  int height = 0;
  size_t stride = 0;  // bytes per row, a multiple of 4
  std::vector<uint8_t> pixels;

  Bitmap24() = default;
  Bitmap24(int w, int h) { Resize(w, h); }

  static size_t StrideFor(int w) { return (static_cast<size_t>(w) * 3 + 3) & ~static_cast<size_t>(3); }

  // Makes a black bitmap of w x h pixels (0 x 0 when either is not positive).
  void Resize(int w, int h) {
    if (w <= 0 || h <= 0) w = h = 0;
    width = w;
    height = h;
    stride = StrideFor(w);
    pixels.assign(stride * static_cast<size_t>(h), 0);
  }

  bool Empty() const { return width == 0 || height == 0; }
  uint8_t* Row(int y) { return pixels.data() + stride * static_cast<size_t>(y); }
  const uint8_t* Row(int y) const { return pixels.data() + stride * static_cast<size_t>(y); }
};
