#pragma once
// The frame of one call of the effect routine, formed from the source's clip
// rectangle and the box width before any copy.
#include <cstdint>

#include <effects/FxCanvas.h>

// The working record of one call.
//   W, H : the effect area, one pixel wider and taller than the source's clip rectangle
//          (right - left + 1), kept as 16-bit unsigned values as the original has them;
//   C, R : box columns and rows, W and H divided by bw rounded up. Widened from the original's
//          8 bits, so any screen size works (1920 pixels at box width 5 is 385 columns);
//   bw   : the box width.
struct FxFrame {
  uint16_t W = 0;
  uint16_t H = 0;
  int C = 0;
  int R = 0;
  uint8_t bw = 0;
};

// The frame of an effect call on a source whose clip rectangle is sourceClip. boxWidth goes
// through StoredBoxWidth (0 and 1 become 2), so the grid never divides by 0.
FxFrame FxFrameFor(const FxRect& sourceClip, uint8_t boxWidth);
