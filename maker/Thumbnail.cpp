#include "maker/Thumbnail.h"

#include <builder/Picture.h>

Bitmap24 MakeThumbnail(const fs::path& path, int width, int height) {
  // The builder's own preparation with a fit box twice the thumbnail's: a JPEG is decoded at
  // the smallest DCT scale covering that box and turned upright, any other kind read by the
  // builder's reader, and the result passes every check a save makes. Its small JPEG is then
  // shrunk to the thumbnail's size.
  ConvertOptions options;
  options.fitWidth = 2 * width;
  options.fitHeight = 2 * height;
  options.quality = 85;
  PreparedPicture small = PreparePicture(ReadWholeFile(path), options);
  return ShrunkPicture(small.jpeg, width, height);
}
