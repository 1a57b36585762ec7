#pragma once
// Internal to the effect routine: the box grid of one call with its primitives (box copy, row
// strip, one-pixel lines) and the shorthands of the effects' notation (column c downward, row r
// rightward, ...). Each effect is a small function over an FxBoxGrid.
//
// The effect files see only the FxCanvas interface, no implementation of it, so every copy is
// one plain virtual call (no speculative devirtualisation towards a canvas that happens to be
// visible); the routine's own work per copy is a few integer operations.
#include <algorithm>
#include <cstddef>

#include <effects/FxCanvas.h>
#include <effects/FxFrame.h>

class FxBoxGrid {
 public:
  FxBoxGrid(FxCanvas& canvas, const FxRect& sourceClip, const FxFrame& frame)
      : W(frame.W), H(frame.H), C(frame.C), R(frame.R), bw(frame.bw), clip(sourceClip),
        canvas_(canvas) {}

  const int W, H, C, R, bw;
  const FxRect clip;  // the source's clip rectangle, as read (effect 0)

  // Box copy (c, r). A box left of or above the grid (c or r below 1), or wholly at or beyond
  // the right or bottom edge of the area, copies nothing, and is not issued to the canvas.
  void Box(int c, int r) { BoxTo(canvas_, bw, W, H, c, r); }

  // The boxes whose top-left pixels are listed, from the last entry to the first: box
  // (left / bw + 1, top / bw + 1) for each (left, top), a multiple of bw inside the area. Used by
  // effect 35, whose list holds pixel positions.
  template <typename Entry>
  void BoxesAtBackward(const Entry* entries, size_t count) {
    FxCanvas& out = canvas_;
    const int step = bw, w = W, h = H;
    for (size_t i = count; i-- > 0;) {
      const int left = entries[i].left, top = entries[i].top;
      EmitTo(out, left, top, std::min(left + step, w), std::min(top + step, h));
    }
  }

  // Row strip (r): the full width of the area over row r (1 to R).
  FxRect RowStrip(int r) const { return FxRect{0, (r - 1) * bw, W, std::min(r * bw, H)}; }

  // Effect 37's strip copy: the source's row strip `from`, stretched into the destination's row
  // strip `to`.
  void StripCopy(int from, int to) { canvas_.Copy(RowStrip(to), RowStrip(from)); }

  // Effects 15 to 17: one pixel row at y or one pixel column at x across the area. A line
  // outside the area (y >= H or x >= W) is not copied: the original loops reach one line past the
  // area (and effect 17 past its shorter side), which only touched pixels outside the area.
  void HorizontalLine(int y) {
    if (y < 0 || y >= H) return;
    const FxRect rect{0, y, W, y + 1};
    canvas_.Copy(rect, rect);
  }
  void VerticalLine(int x) {
    if (x < 0 || x >= W) return;
    const FxRect rect{x, 0, x + 1, H};
    canvas_.Copy(rect, rect);
  }

  // The whole source clip rectangle onto the same rectangle (effect 0).
  void CopyAll() { canvas_.Copy(clip, clip); }

  // The effects' notation. Each is box (c, 1) .. box (c, R) (or the row's boxes) in order; the
  // loops step the pixel position instead of recomputing it per box. Rows 1 to R are exactly
  // the tops 0, bw, ... below H, and columns 1 to C the lefts below W. (The loops keep the
  // grid's values in locals: the canvas call could, for all the compiler knows, change members.)
  void ColumnDown(int c) {
    const int step = bw, left = (c - 1) * step, h = H;
    if (c < 1 || left >= W) return;
    const int right = std::min(left + step, W);
    FxCanvas& out = canvas_;
    for (int top = 0; top < h; top += step) EmitTo(out, left, top, right, std::min(top + step, h));
  }
  void ColumnUp(int c) {
    const int step = bw, left = (c - 1) * step, h = H;
    if (c < 1 || left >= W) return;
    const int right = std::min(left + step, W);
    FxCanvas& out = canvas_;
    for (int top = (R - 1) * step; top >= 0; top -= step) EmitTo(out, left, top, right, std::min(top + step, h));
  }
  void RowRight(int r) {
    const int step = bw, top = (r - 1) * step, w = W;
    if (r < 1 || top >= H) return;
    const int bottom = std::min(top + step, H);
    FxCanvas& out = canvas_;
    for (int left = 0; left < w; left += step) EmitTo(out, left, top, std::min(left + step, w), bottom);
  }
  void RowLeft(int r) {
    const int step = bw, top = (r - 1) * step, w = W;
    if (r < 1 || top >= H) return;
    const int bottom = std::min(top + step, H);
    FxCanvas& out = canvas_;
    for (int left = (C - 1) * step; left >= 0; left -= step) EmitTo(out, left, top, std::min(left + step, w), bottom);
  }

  // Diagonal runs: box (a, b) first, always; then onward while the next box lies
  // within the bounds. Down-left steps (c - 1, r + 1), down-right (c + 1, r + 1).
  void RunDownLeft(int a, int b, int minColumn, int maxRow) {
    FxCanvas& out = canvas_;
    const int step = bw, w = W, h = H;
    BoxTo(out, step, w, h, a, b);
    for (int c = a - 1, r = b + 1; c >= minColumn && r <= maxRow; --c, ++r) BoxTo(out, step, w, h, c, r);
  }
  void RunDownLeft(int a, int b) { RunDownLeft(a, b, 1, R); }
  void RunDownRight(int a, int b, int maxColumn, int maxRow) {
    FxCanvas& out = canvas_;
    const int step = bw, w = W, h = H;
    BoxTo(out, step, w, h, a, b);
    for (int c = a + 1, r = b + 1; c <= maxColumn && r <= maxRow; ++c, ++r) BoxTo(out, step, w, h, c, r);
  }
  void RunDownRight(int a, int b) { RunDownRight(a, b, C, R); }

 private:
  static void EmitTo(FxCanvas& out, int left, int top, int right, int bottom) {
    const FxRect rect{left, top, right, bottom};
    out.Copy(rect, rect);
  }
  // The box copy with the grid's values passed in (see Box).
  static void BoxTo(FxCanvas& out, int bw, int W, int H, int c, int r) {
    if (c < 1 || r < 1) return;
    const int left = (c - 1) * bw;
    const int top = (r - 1) * bw;
    if (left >= W || top >= H) return;
    EmitTo(out, left, top, std::min(left + bw, W), std::min(top + bw, H));
  }

  FxCanvas& canvas_;
};

// Round(n / d) for n >= 0, d > 0, an exact half going to the even neighbour (the effects' Round:
// Round(C x 0.5) is RoundDiv(C, 2), Round(C x 0.25) is RoundDiv(C, 4), Round(R / 3) RoundDiv(R, 3)).
inline int RoundDiv(int n, int d) {
  const int q = n / d;
  const int twiceRest = 2 * (n % d);
  if (twiceRest > d) return q + 1;
  if (twiceRest == d) return q + (q & 1);
  return q;
}

// The effects, by group. Each reads like its list of steps.
using FxEffectFunction = void (*)(FxBoxGrid&);

// Typical effects
void FxLeftToRight(FxBoxGrid& g);         // 1
void FxRightToLeft(FxBoxGrid& g);         // 2
void FxTopToBottom(FxBoxGrid& g);         // 3
void FxBottomToTop(FxBoxGrid& g);         // 4
void FxHorizontalWipeIn(FxBoxGrid& g);    // 5
void FxHorizontalWipeOut(FxBoxGrid& g);   // 6
void FxVerticalWipeIn(FxBoxGrid& g);      // 7
void FxVerticalWipeOut(FxBoxGrid& g);     // 8
// Complex effects
void FxHorizontalInterlace(FxBoxGrid& g);     // 9
void FxVerticalInterlace(FxBoxGrid& g);       // 10
void FxHorizontalDoublePass(FxBoxGrid& g);    // 11
void FxVerticalDoublePass(FxBoxGrid& g);      // 12
void FxHorizontalDoublePass2(FxBoxGrid& g);   // 13
void FxVerticalDoublePass2(FxBoxGrid& g);     // 14
void FxVerticalBlind(FxBoxGrid& g);           // 15
void FxHorizontalBlind(FxBoxGrid& g);         // 16
void FxDoubleBlind(FxBoxGrid& g);             // 17
// Diagonal effects
void FxDiagonalTLBR(FxBoxGrid& g);        // 18
void FxDiagonalBLTR(FxBoxGrid& g);        // 19
void FxDiagonalTRBL(FxBoxGrid& g);        // 20
void FxDiagonalBRTL(FxBoxGrid& g);        // 21
void FxDoubleDiagonalTLBR(FxBoxGrid& g);  // 22
void FxDoubleDiagonalTRBL(FxBoxGrid& g);  // 23
void FxDiagonalOutTLBR(FxBoxGrid& g);     // 24
void FxDiagonalOutTRBL(FxBoxGrid& g);     // 25
void FxDiagonalQuad(FxBoxGrid& g);        // 26
// Stripes effects
void FxVerticalStripes(FxBoxGrid& g);         // 27
void FxHorizontalStripes(FxBoxGrid& g);       // 28
void FxVerticalBigStripes(FxBoxGrid& g);      // 29
void FxHorizontalBigStripes(FxBoxGrid& g);    // 30
void FxKaleidoscope(FxBoxGrid& g);            // 31
void FxDoubleWipeOut(FxBoxGrid& g);           // 32
void FxDoubleWipeIn(FxBoxGrid& g);            // 33
// Special effects
void FxRandomLines(FxBoxGrid& g);         // 34
void FxRandomBlock(FxBoxGrid& g);         // 35
void FxCheckerboard(FxBoxGrid& g);        // 36
void FxScreenDrip(FxBoxGrid& g);          // 37
void FxSpray(FxBoxGrid& g);               // 38
void FxSwirlIn(FxBoxGrid& g);             // 39
void FxHorizontalSnake(FxBoxGrid& g);     // 40
void FxVerticalSnake(FxBoxGrid& g);       // 41
