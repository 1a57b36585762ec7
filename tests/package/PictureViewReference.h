#pragma once
// The plain way to draw a view of a picture, in double precision and one pixel at a time: what
// DrawPictureView is checked against, and what its benchmark compares it with.
#include <package/PictureView.h>

#include <algorithm>
#include <cmath>

// Where output pixel `index` of `count` samples the window [start, start + length) of an axis
// of `size` pixels: the pixel at or before its centre and how far past it, within the picture.
inline void ReferenceSample(double start, double length, int count, int index, int size, int& first,
                            double& fraction) {
  const double centre = start + (index + 0.5) * length / count - 0.5;
  const double position = std::clamp(centre, 0.0, static_cast<double>(size - 1));
  first = static_cast<int>(std::floor(position));
  fraction = position - first;
}

inline void DrawPictureViewReference(const Bitmap24& source, const PictureWindow& window, Bitmap24& target,
                                     const PixelRect& place) {
  if (source.Empty() || window.width <= 0 || window.height <= 0) return;
  for (int j = 0; j < place.height; ++j) {
    const int y = place.top + j;
    if (y < 0 || y >= target.height) continue;
    int top = 0;
    double fy = 0;
    ReferenceSample(window.top, window.height, place.height, j, source.height, top, fy);
    const int bottom = std::min(top + 1, source.height - 1);
    for (int i = 0; i < place.width; ++i) {
      const int x = place.left + i;
      if (x < 0 || x >= target.width) continue;
      int left = 0;
      double fx = 0;
      ReferenceSample(window.left, window.width, place.width, i, source.width, left, fx);
      const int right = std::min(left + 1, source.width - 1);
      for (int c = 0; c < 3; ++c) {
        const auto at = [&](int row, int column) { return static_cast<double>(source.Row(row)[3 * column + c]); };
        const double upper = at(top, left) * (1 - fx) + at(top, right) * fx;
        const double lower = at(bottom, left) * (1 - fx) + at(bottom, right) * fx;
        target.Row(y)[3 * x + c] = static_cast<uint8_t>(std::lround(upper * (1 - fy) + lower * fy));
      }
    }
  }
}
