#pragma once
// Pictures as 24-bit top-down DIB sections, the form GDI draws and copies fastest from and whose
// pixels the program reaches directly; made on any thread, so a worker can make one ready while
// the window shows another.
#include <windows.h>

#include <utility>

#include <base/Bitmap24.h>
#include <package/PictureView.h>

#include "ui/WinGdi.h"

// A new width x height DIB section and where its pixels are; none (and no pixels) for an empty
// size or when GDI has no memory for it.
GdiBitmap NewDibSection24(int width, int height, PixelPlane& pixels);

// A DIB section holding a copy of the picture's pixels; none for an empty picture or when GDI has
// no memory for it.
GdiBitmap DibSectionOf(const Bitmap24& picture);

// A DIB section selected into a memory DC of its own, with its pixels: a picture to draw into
// and to copy from.
struct DibCanvas {
  GdiBitmap bitmap;  // before dc, so the DC lets go of it before it is deleted
  MemoryDc dc;
  PixelPlane pixels;

  DibCanvas() = default;
  DibCanvas(DibCanvas&&) noexcept = default;
  // The DC goes before the bitmap it holds, as in the destructor.
  DibCanvas& operator=(DibCanvas&& other) noexcept {
    dc = std::move(other.dc);
    bitmap = std::move(other.bitmap);
    pixels = other.pixels;
    return *this;
  }

  // A width x height canvas; an empty one (no DC) when it cannot be made.
  static DibCanvas Make(int width, int height);
  explicit operator bool() const { return static_cast<bool>(dc); }
};
