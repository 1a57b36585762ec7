#include <package/BmpFile.h>

#include <base/AppError.h>
#include <package/ByteSource.h>

namespace {

[[noreturn]] void Fail() { throw AppError(BitmapNotValidError); }

void Require(bool condition) {
  if (!condition) Fail();
}

bool IsKnownInfoSize(uint32_t size) {
  return size == BmpCoreHeaderSize || size == BmpInfoHeaderSize || size == 52 || size == 56 ||
         size == 108 || size == 124;
}

bool IsKnownBitCount(uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Bytes per pixel row: rows are padded to a multiple of four bytes.
uint64_t RowBytes(int32_t width, uint16_t bitCount) {
  return (uint64_t(width) * bitCount + 31) / 32 * 4;
}

}  // namespace

BmpLayout CheckBmpFile(const uint8_t* data, size_t size) {
  Require(data != nullptr && size >= BmpFileHeaderSize + 4);
  Require(data[0] == 'B' && data[1] == 'M');

  BmpLayout layout;
  const uint64_t pixelOffset = LoadU32(data + 10);
  layout.infoSize = LoadU32(data + BmpFileHeaderSize);
  Require(IsKnownInfoSize(layout.infoSize));
  Require(uint64_t{BmpFileHeaderSize} + layout.infoSize <= size);
  const uint8_t* info = data + BmpFileHeaderSize;

  uint16_t planes = 0;
  uint64_t colorCount = 0;
  uint64_t colorBytes = 0;  // bytes per palette entry
  uint64_t maskBytes = 0;   // bit masks after a 40-byte header
  int64_t height = 0;
  if (layout.infoSize == BmpCoreHeaderSize) {
    // OS/2 core header: 16-bit unsigned sizes, 3-byte palette entries, no compression.
    layout.width = LoadU16(info + 4);
    height = LoadU16(info + 6);
    planes = LoadU16(info + 8);
    layout.bitCount = LoadU16(info + 10);
    Require(layout.bitCount != 16 && layout.bitCount != 32);
    colorBytes = 3;
    if (layout.bitCount <= 8) colorCount = uint64_t{1} << layout.bitCount;
  } else {
    layout.width = static_cast<int32_t>(LoadU32(info + 4));
    height = static_cast<int32_t>(LoadU32(info + 8));
    planes = LoadU16(info + 12);
    layout.bitCount = LoadU16(info + 14);
    layout.compression = LoadU32(info + 16);
    const uint32_t usedColors = LoadU32(info + 32);
    colorBytes = 4;
    if (layout.bitCount <= 8) {
      const uint32_t maxColors = uint32_t{1} << layout.bitCount;
      Require(usedColors <= maxColors);
      colorCount = usedColors != 0 ? usedColors : maxColors;
    } else {
      // An optional palette that GDI may read as well.
      colorCount = usedColors;
    }
    switch (layout.compression) {
      case BmpRgb:
        break;
      case BmpBitfields:
        Require(layout.bitCount == 16 || layout.bitCount == 32);
        // The three masks follow a 40-byte header and lie inside the longer ones.
        if (layout.infoSize == BmpInfoHeaderSize) maskBytes = 12;
        break;
      case BmpRle8:
        Require(layout.bitCount == 8 && height > 0);
        break;
      case BmpRle4:
        Require(layout.bitCount == 4 && height > 0);
        break;
      default:
        Fail();
    }
  }

  Require(planes == 1);
  Require(IsKnownBitCount(layout.bitCount));
  Require(layout.width > 0 && layout.width <= BmpMaxSide);
  Require(height != 0 && height >= -BmpMaxSide && height <= BmpMaxSide);
  layout.topDown = height < 0;
  layout.height = static_cast<int32_t>(layout.topDown ? -height : height);
  Require(uint64_t(layout.width) * uint64_t(layout.height) <= BmpMaxPixels);

  const uint64_t colorsEnd =
      uint64_t{BmpFileHeaderSize} + layout.infoSize + maskBytes + colorCount * colorBytes;
  Require(colorsEnd <= size);
  Require(pixelOffset >= colorsEnd && pixelOffset <= size);
  layout.colorsEnd = static_cast<uint32_t>(colorsEnd);
  layout.pixelOffset = static_cast<uint32_t>(pixelOffset);

  if (layout.compression == BmpRle8 || layout.compression == BmpRle4) {
    // Run-length data has no row size; GDI reads as many bytes as the header's image size.
    layout.pixelSize = LoadU32(info + 20);
    Require(layout.pixelSize > 0);
  } else {
    layout.pixelSize = RowBytes(layout.width, layout.bitCount) * uint64_t(layout.height);
  }
  Require(layout.pixelSize <= size - pixelOffset);
  return layout;
}
