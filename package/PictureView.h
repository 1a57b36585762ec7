#pragma once
// Drawing a moving view of a picture: a window of the picture placed at fractional source pixels
// (it pans and zooms by less than a pixel a frame) is resampled bilinearly into a rectangle of
// the screen's bitmap, every frame, so it has to be cheap: fixed point, two passes (each source
// row the view needs blended across once, with per-column positions worked out once per call,
// then each output row blended down from two such rows), in GCC's builds with SSE2 on any x86-64
// processor and SSSE3 or AVX2 where the processor has them, in plain C++ elsewhere, all with the
// same results.
#include <cstddef>
#include <cstdint>

#include <base/Bitmap24.h>

// A window of a picture in source pixels: [left, left + width) x [top, top + height), where
// pixel (x, y) covers [x, x + 1) x [y, y + 1). Any of it may lie outside the picture.
struct PictureWindow {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// Pixels kept elsewhere (a DIB section, a Bitmap24): top-down rows `stride` bytes apart, 3 bytes a
// pixel (B, G, R) or 4 (B, G, R and a byte left as it comes: a 32-bit screen buffer).
struct PixelPlane {
  uint8_t* top = nullptr;
  ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
  int bytesPerPixel = 3;

  static PixelPlane Of(Bitmap24& bitmap) {
    return {bitmap.pixels.data(), static_cast<ptrdiff_t>(bitmap.stride), bitmap.width,
            bitmap.height, 3};
  }
};

// A rectangle of a bitmap in whole pixels.
struct PixelRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Fills `place` of `target` with `window` of `source`, resampled bilinearly. Target pixel
// (i, j) of the rectangle takes the source at its centre, x = left + (i + 0.5) * width /
// place.width - 0.5 (and y likewise), blending the four source pixels around that point; a
// point beyond the first or last pixel centre of the picture takes the edge pixels. Each value
// is within one level of the exact blend, a window at whole pixels as large as the rectangle
// copies the picture's pixels, and a flat picture stays flat. Only the part of `place` inside
// `target` is written; the positions are those of the whole rectangle, so a view cut off at the
// target's edges shows the same pixels where it is drawn. Nothing is drawn for an empty source
// or rectangle, or a window with no area or not finite. Single-threaded; its working memory (the
// per-column plan and a few rows) is kept for the next call on the same thread.
void DrawPictureView(const Bitmap24& source, const PictureWindow& window, Bitmap24& target,
                     const PixelRect& place);
// The same between planes: the source of 3 bytes a pixel, the target of 3 or 4. Only the pixels
// of `place` inside `clip` (when given) and inside the target are written.
void DrawPictureView(const PixelPlane& source, const PictureWindow& window,
                     const PixelPlane& target, const PixelRect& place,
                     const PixelRect* clip = nullptr);

// The instruction sets DrawPictureView can draw with, from the least; each gives the same pixels.
enum class PictureViewCode { Plain, Sse2, Ssse3, Avx2 };
// Lets DrawPictureView use at most `ceiling` (by default the best there is), so that tests can
// compare the codes; returns the code it draws with from now on: the best this build and
// processor have, at most the ceiling.
PictureViewCode CapPictureViewCode(PictureViewCode ceiling);
