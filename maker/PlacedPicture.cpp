#include "maker/PlacedPicture.h"

#include <algorithm>

namespace maker {
namespace {

bool BlackColumn(const Bitmap24& b, int x) {
  for (int y = 0; y < b.height; ++y) {
    const uint8_t* p = b.Row(y) + 3 * x;
    if (p[0] | p[1] | p[2]) return false;
  }
  return true;
}

bool BlackRow(const Bitmap24& b, int y) {
  const uint8_t* row = b.Row(y);
  return std::all_of(row, row + 3 * b.width, [](uint8_t v) { return v == 0; });
}

// The picture's rectangle in a preview of width x height, in its own shape except when stretched;
// it may reach past the preview's edges (filled, or centred and large).
PixelRect PlacedRect(const PictureArea& area, Placement placement, int pictureWidth, int pictureHeight, int width,
                     int height) {
  const double across = static_cast<double>(width) / area.width, down = static_cast<double>(height) / area.height;
  double scale = std::min(across, down);
  if (placement == Placement::Fill) scale = std::max(across, down);
  const int longer = std::max(pictureWidth, pictureHeight);
  if (placement == Placement::Centred && longer > 0) {
    scale = static_cast<double>(longer) * width / PreviewScreenWidth / std::max(area.width, area.height);
  }
  int drawWidth = static_cast<int>(area.width * scale + 0.5), drawHeight = static_cast<int>(area.height * scale + 0.5);
  if (placement == Placement::Stretched) drawWidth = width, drawHeight = height;
  drawWidth = std::max(1, drawWidth), drawHeight = std::max(1, drawHeight);
  return PixelRect{(width - drawWidth) / 2, (height - drawHeight) / 2, drawWidth, drawHeight};
}

Bitmap24 Background(int width, int height, const uint8_t rgb[3]) {
  Bitmap24 out(width, height);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = out.Row(y);
    for (int x = 0; x < width; ++x) row[3 * x] = rgb[2], row[3 * x + 1] = rgb[1], row[3 * x + 2] = rgb[0];
  }
  return out;
}

}  // namespace

PictureArea ThumbnailPictureArea(const Bitmap24& thumbnail) {
  PictureArea area{0, 0, thumbnail.width, thumbnail.height};
  // The bars stand on both sides alike: left and right of an upright picture, else above and
  // below it. A bar is black to the byte; a picture's own dark edge hardly ever is, through JPEG.
  while (area.width > 2 && BlackColumn(thumbnail, area.left) &&
         BlackColumn(thumbnail, area.left + area.width - 1)) {
    ++area.left, area.width -= 2;
  }
  if (area.width == thumbnail.width) {
    while (area.height > 2 && BlackRow(thumbnail, area.top) && BlackRow(thumbnail, area.top + area.height - 1)) {
      ++area.top, area.height -= 2;
    }
  }
  return area;
}

Bitmap24 PlacedPicture(const Bitmap24& thumbnail, Placement placement, int pictureWidth, int pictureHeight,
                       int width, int height, const uint8_t rgb[3]) {
  Bitmap24 out = Background(width, height, rgb);
  if (thumbnail.Empty()) return out;
  const PictureArea area = ThumbnailPictureArea(thumbnail);
  const PixelRect rect = PlacedRect(area, placement, pictureWidth, pictureHeight, width, height);
  const int left = rect.left, top = rect.top, drawWidth = rect.width, drawHeight = rect.height;
  // Nearest pixels: the preview is small, and the thumbnail is already the picture shrunk well.
  for (int y = std::max(0, top); y < std::min(height, top + drawHeight); ++y) {
    const uint8_t* from = thumbnail.Row(area.top + static_cast<int>(static_cast<int64_t>(y - top) * area.height / drawHeight));
    uint8_t* to = out.Row(y);
    for (int x = std::max(0, left); x < std::min(width, left + drawWidth); ++x) {
      const uint8_t* p = from + 3 * (area.left + static_cast<int>(static_cast<int64_t>(x - left) * area.width / drawWidth));
      std::copy(p, p + 3, to + 3 * x);
    }
  }
  return out;
}

PlacedView PlacedViewOf(const Bitmap24& thumbnail, Placement placement, int pictureWidth, int pictureHeight, int width,
                        int height) {
  if (thumbnail.Empty() || width <= 0 || height <= 0) return {};
  const PictureArea area = ThumbnailPictureArea(thumbnail);
  PlacedView view;
  // The picture without its bars, so that the resampling at its edges blends none of them in.
  view.picture = Bitmap24(area.width, area.height);
  for (int y = 0; y < area.height; ++y) {
    const uint8_t* from = thumbnail.Row(area.top + y) + 3 * area.left;
    std::copy(from, from + 3 * area.width, view.picture.Row(y));
  }
  const PixelRect rect = PlacedRect(area, placement, pictureWidth, pictureHeight, width, height);
  // The rectangle cut to the preview, and the part of the picture drawn there.
  const int left = std::max(0, rect.left), top = std::max(0, rect.top);
  const int right = std::min(width, rect.left + rect.width), bottom = std::min(height, rect.top + rect.height);
  const double perX = static_cast<double>(area.width) / rect.width, perY = static_cast<double>(area.height) / rect.height;
  view.place = PixelRect{left, top, right - left, bottom - top};
  view.shown = PictureWindow{(left - rect.left) * perX, (top - rect.top) * perY, (right - left) * perX,
                             (bottom - top) * perY};
  return view;
}

}  // namespace maker
