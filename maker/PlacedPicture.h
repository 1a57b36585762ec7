#pragma once
// The effect preview's pictures as the show places them: a thumbnail (a picture fitted into the
// storyboard's 4:3 box, centred on black) drawn into the preview's shape the way the engine
// places the picture on a screen, over the show's background colour. Portable, so the placing
// is checked natively.
#include <base/Bitmap24.h>
#include <builder/ShowDocument.h>
#include <package/PictureView.h>

#include <cstdint>

namespace maker {

// The design screen the preview stands for: a picture placed at its own size (Centred) takes the
// share of the preview that it takes of a screen this wide.
constexpr int PreviewScreenWidth = 1920;

// The thumbnail's picture without the black bars it was centred between.
struct PictureArea {
  int left = 0, top = 0, width = 0, height = 0;
};
PictureArea ThumbnailPictureArea(const Bitmap24& thumbnail);

// The picture of `thumbnail` placed into width × height on `rgb` (red, green, blue): Fit whole
// and as large as it goes, Fill covering it (the overhang cut off), Stretched over all of it,
// Centred at the share of the screen its own pixels take (its longer side of `pictureWidth` and
// `pictureHeight`, which the header may give before turning the picture upright; as Fit while
// unknown, 0).
Bitmap24 PlacedPicture(const Bitmap24& thumbnail, Placement placement, int pictureWidth, int pictureHeight,
                       int width, int height, const uint8_t rgb[3]);

// Where PlacedPicture puts the picture: the thumbnail's picture without its bars, the rectangle
// of the preview it covers (cut to the preview) and the part of the picture shown there, in the
// picture's pixels. A moving picture's path runs inside that part (so a filled picture never
// shows its edge) and each of its windows is drawn into that rectangle by DrawPictureView. All
// empty without a thumbnail.
struct PlacedView {
  Bitmap24 picture;
  PixelRect place;
  PictureWindow shown;
};
PlacedView PlacedViewOf(const Bitmap24& thumbnail, Placement placement, int pictureWidth, int pictureHeight, int width,
                        int height);

}  // namespace maker
