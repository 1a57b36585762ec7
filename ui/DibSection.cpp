#include "ui/DibSection.h"

#include <cstring>

GdiBitmap DibSectionOf(const Bitmap24& picture) {
  if (picture.Empty()) return GdiBitmap();
  BITMAPINFO info = TopDownDib24(picture.width, picture.height);
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section || !bits) {
    if (section) DeleteObject(section);
    return GdiBitmap();
  }
  std::memcpy(bits, picture.pixels.data(), picture.stride * static_cast<size_t>(picture.height));
  return GdiBitmap(section);
}
