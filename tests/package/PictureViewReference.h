#pragma once
// The plain way to draw a view of a picture, in double precision and one pixel at a time: what
// DrawPictureView is checked against, and what its benchmark compares it with.
#include <package/PictureView.h>

#include <algorithm>
#include <cmath>

// The two source pixels that output pixel `index` of `count` blends along an axis of `size`
// pixels seen through [start, start + length), and how far its centre lies past the first.
struct ReferenceSample {
  int first = 0;
  int second = 0;
  double fraction = 0;
};

inline ReferenceSample ReferenceSampleAt(double start, double length, int count, int index,
                                         int size) {
  const double centre = start + (index + 0.5) * length / count - 0.5;
  const double position = std::clamp(centre, 0.0, static_cast<double>(size - 1));
  const int first = static_cast<int>(std::floor(position));
  return {first, std::min(first + 1, size - 1), position - first};
}

inline void DrawPictureViewReference(const Bitmap24& source, const PictureWindow& window,
                                     Bitmap24& target, const PixelRect& place) {
  if (source.Empty() || window.width <= 0 || window.height <= 0) return;
  for (int y = std::max(place.top, 0); y < std::min(place.top + place.height, target.height); ++y) {
    const ReferenceSample down =
        ReferenceSampleAt(window.top, window.height, place.height, y - place.top, source.height);
    for (int x = std::max(place.left, 0); x < std::min(place.left + place.width, target.width);
         ++x) {
      const ReferenceSample across =
          ReferenceSampleAt(window.left, window.width, place.width, x - place.left, source.width);
      for (int c = 0; c < 3; ++c) {
        const auto at = [&](int row, int column) {
          return static_cast<double>(source.Row(row)[3 * column + c]);
        };
        const double upper = at(down.first, across.first) * (1 - across.fraction) +
                             at(down.first, across.second) * across.fraction;
        const double lower = at(down.second, across.first) * (1 - across.fraction) +
                             at(down.second, across.second) * across.fraction;
        target.Row(y)[3 * x + c] =
            static_cast<uint8_t>(std::lround(upper * (1 - down.fraction) + lower * down.fraction));
      }
    }
  }
}
