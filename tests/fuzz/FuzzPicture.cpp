// picpack's picture readers (PNG, GIF, BMP, TGA, PSD, PNM and JPEG) on any bytes, the way a build
// takes a picture file: its header judged first, then the picture made ready for the engine,
// fitted into a small box under a small pixel limit so that every input stays quick. What comes
// out is a JPEG the engine decodes, at the size picpack says, within the box.
#include <base/AppError.h>
#include <package/JpegDecoder.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  ConvertOptions options;
  options.fitWidth = 64;
  options.fitHeight = 48;
  options.maxPixels = 1 << 16;
  options.background[2] = 255;
  PreparedPicture picture;
  try {
    ReadPictureHeader(file, true, options);
    picture = PreparePicture(file, options);
  } catch (const AppError&) {
    return 0;
  }
  // The engine's decoder fails with AppError on a JPEG picpack should not have written: the
  // fuzzer reports it as an uncaught exception.
  const Bitmap24 shown = DecodeJpeg(picture.jpeg.data(), picture.jpeg.size());
  if (shown.width != picture.width || shown.height != picture.height || picture.width > 64 ||
      picture.height > 48) {
    std::abort();
  }
  return 0;
}
