#pragma once
// A picture loaded from the bytes of a BMP file, held as a GDI bitmap in the screen's format, and
// drawn stretched into any rectangle of a device context. The bytes are checked first
// (package/BmpFile.h), so GDI never reads past them; bad bytes fail with
// AppError("Bitmap image is not valid").
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/WinGdi.h"

class BmpPicture {
 public:
  // Makes the bitmap from the complete bytes of a BMP file, file header included.
  BmpPicture(const uint8_t* bytes, size_t size);
  explicit BmpPicture(const std::vector<uint8_t>& bytes) : BmpPicture(bytes.data(), bytes.size()) {}
  BmpPicture(const BmpPicture&) = delete;
  BmpPicture& operator=(const BmpPicture&) = delete;
  BmpPicture(BmpPicture&&) = default;
  BmpPicture& operator=(BmpPicture&&) = default;

  int Width() const { return width_; }
  int Height() const { return height_; }
  HBITMAP Handle() const { return bitmap_.Get(); }

  // Draws the whole picture stretched into `rect` of `dc` (halftone, so a shrunken picture keeps
  // its detail and colours).
  void StretchDraw(HDC dc, const RECT& rect) const;

 private:
  GdiBitmap bitmap_;
  int width_ = 0;
  int height_ = 0;
};
