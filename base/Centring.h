#pragma once
// Centring of windows and pictures. Each half is the size times 0.5 with the fraction dropped
// (towards zero), and the two halves are subtracted. Nothing is kept within the screen: a box
// larger than its area, or centred near a corner, gets negative coordinates.
#include <cstdint>

struct Position {
  int32_t left = 0;
  int32_t top = 0;
};

// Trunc(size × 0.5).
int32_t HalfSize(int32_t size);

// Places a box of outer size width × height so that its middle is at the point (x, y).
Position CenterOnPoint(int32_t x, int32_t y, int32_t width, int32_t height);

// Places a box of size width × height in the middle of an area starting at (0, 0).
Position CenterInArea(int32_t areaWidth, int32_t areaHeight, int32_t width, int32_t height);
