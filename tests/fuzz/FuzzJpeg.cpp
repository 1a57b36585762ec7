// The picture decoder on any bytes: a picture or "unrecognized JPEG stream", nothing else.
#include <base/AppError.h>
#include <package/JpegDecoder.h>

#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!SmallPicturesOnly(data, size)) return 0;
  try {
    Bitmap24 bitmap = DecodeJpeg(data, size);
    if (bitmap.Empty() ||
        bitmap.pixels.size() != bitmap.stride * static_cast<size_t>(bitmap.height)) {
      std::abort();
    }
  } catch (const AppError&) {
  }
  return 0;
}
