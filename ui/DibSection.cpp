/*
 * Allocates 24-bit DIB sections and reports where their pixels lie; the copy and the canvas both
 * build on this one allocator, so they share its row layout and its empty result on failure.
 */
#include "ui/DibSection.h"

#include <cstring>

GdiBitmap NewDibSection24(int width, int height, PixelPlane& pixels) {
  // Cleared first, so a failed call never leaves the caller with pointers into an earlier section.
  pixels = PixelPlane{};
  if (width <= 0 || height <= 0) return GdiBitmap();
  BITMAPINFO info = TopDownDib24(width, height);
  void* bits = nullptr;
  GdiBitmap section(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!section || !bits) return GdiBitmap();
  pixels = PixelPlane{static_cast<uint8_t*>(bits), static_cast<ptrdiff_t>(Bitmap24::StrideFor(width)),
                      width, height, 3};
  return section;
}

GdiBitmap DibSectionOf(const Bitmap24& picture) {
  PixelPlane pixels;
  GdiBitmap section = NewDibSection24(picture.width, picture.height, pixels);
  if (section) {
    // A single copy relies on picture.stride being equal to StrideFor(width), the new section's
    // stride.
    std::memcpy(pixels.top, picture.pixels.data(), picture.stride * static_cast<size_t>(picture.height));
  }
  return section;
}

DibCanvas DibCanvas::Make(int width, int height) {
  DibCanvas canvas;
  canvas.bitmap = NewDibSection24(width, height, canvas.pixels);
  if (!canvas.bitmap) return canvas;
  canvas.dc.Reset(CreateCompatibleDC(nullptr));
  if (canvas.dc) SelectObject(canvas.dc.Get(), canvas.bitmap.Get());
  return canvas;
}
