#pragma once
// The canvas pair of one effect call, reduced to the two things the effect routine needs: the
// source's clip rectangle (from which the effect's frame is formed) and one stretching
// rectangle copy from the source to the destination. The Win32 layer implements it with GDI
// (StretchBlt between the picture's bitmap and the control's DC); tests and tools implement it
// with a recording canvas (FxRecordingCanvas.h) and a pixel canvas (FxPixelCanvas.h).

struct FxRect {
  int left, top, right, bottom;  // right and bottom exclusive
};

inline int FxRectWidth(const FxRect& r) { return r.right - r.left; }
inline int FxRectHeight(const FxRect& r) { return r.bottom - r.top; }
inline bool operator==(const FxRect& a, const FxRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator!=(const FxRect& a, const FxRect& b) { return !(a == b); }

class FxCanvas {  // the source/destination canvas pair of one effect call
 public:
  virtual ~FxCanvas() = default;
  // The source bitmap: 0, 0, width, height.
  virtual FxRect SourceClipRect() const = 0;
  // Stretching copy of src (on the source) to dst (on the destination). Box and line copies
  // pass rectangles of equal size; only the row strips of effect 37 differ in height.
  virtual void Copy(const FxRect& dst, const FxRect& src) = 0;
};

// One copy as issued by the effect routine.
struct FxCopy {
  FxRect dst;
  FxRect src;
};

inline bool operator==(const FxCopy& a, const FxCopy& b) { return a.dst == b.dst && a.src == b.src; }
inline bool operator!=(const FxCopy& a, const FxCopy& b) { return !(a == b); }
