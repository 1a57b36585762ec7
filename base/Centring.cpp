#include <base/Centring.h>

int32_t HalfSize(int32_t size) {
  // Integer division truncates towards zero, exactly like Trunc(size × 0.5), without the detour
  // through floating point.
  return size / 2;
}

Position CenterOnPoint(int32_t x, int32_t y, int32_t width, int32_t height) {
  return Position{x - HalfSize(width), y - HalfSize(height)};
}

Position CenterInArea(int32_t areaWidth, int32_t areaHeight, int32_t width, int32_t height) {
  return CenterOnPoint(HalfSize(areaWidth), HalfSize(areaHeight), width, height);
}
