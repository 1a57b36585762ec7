// The bitmap file check that stands before GDI: a layout inside the bytes, or "Bitmap image is
// not valid", nothing else.
#include <base/AppError.h>
#include <package/BmpFile.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const BmpLayout layout = CheckBmpFile(data, size);
    if (layout.pixelOffset > size || layout.pixelSize > size - layout.pixelOffset ||
        layout.colorsEnd > size || layout.width <= 0 || layout.height <= 0) {
      std::abort();
    }
  } catch (const AppError&) {
  }
  return 0;
}
