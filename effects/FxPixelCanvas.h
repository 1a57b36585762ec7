#pragma once
// A canvas pair over two 24-bit pixel buffers, for the tests and the contact-sheet tool: the
// source is the new picture, the destination what the viewer sees. Copy behaves like a GDI
// StretchBlt with COLORONCOLOR on clipped canvases: equal sizes copy pixel for pixel; different
// sizes pick the nearest source pixel (centre sampling). Destination pixels outside the
// destination bitmap, or whose source pixel lies outside the source bitmap, are left unchanged.
#include <effects/FxCanvas.h>

#include <base/Bitmap24.h>

class FxPixelCanvas : public FxCanvas {
 public:
  FxPixelCanvas(const Bitmap24& source, Bitmap24& destination)
      : source_(source), destination_(destination) {}

  FxRect SourceClipRect() const override { return FxRect{0, 0, source_.width, source_.height}; }
  void Copy(const FxRect& dst, const FxRect& src) override;

 private:
  const Bitmap24& source_;
  Bitmap24& destination_;
};
