#pragma once
// Checks the bytes of a Windows bitmap file (BMP) before GDI is given them: GDI trusts the
// headers and reads the palette and pixel rows wherever they say, so every size, count and offset
// is checked against the bytes actually there first. Portable: no Windows headers.
//
// Accepted: file header "BM"; info header of 12 (OS/2 core), 40, 52, 56, 108 (V4) or 124 (V5)
// bytes; one plane; 1, 4, 8, 16, 24 or 32 bits per pixel; uncompressed (BI_RGB), BI_BITFIELDS at
// 16 or 32 bits, BI_RLE8 at 8 bits and BI_RLE4 at 4 bits (bottom-up only). Anything else fails
// with AppError("Bitmap image is not valid").
#include <cstddef>
#include <cstdint>

inline constexpr char BitmapNotValidError[] = "Bitmap image is not valid";

inline constexpr uint32_t BmpFileHeaderSize = 14;
inline constexpr uint32_t BmpCoreHeaderSize = 12;  // BITMAPCOREHEADER
inline constexpr uint32_t BmpInfoHeaderSize = 40;  // BITMAPINFOHEADER

enum BmpCompression : uint32_t {
  BmpRgb = 0,        // BI_RGB
  BmpRle8 = 1,       // BI_RLE8
  BmpRle4 = 2,       // BI_RLE4
  BmpBitfields = 3,  // BI_BITFIELDS
};

// Largest width or height, and largest number of pixels, taken: a run-length file of a few bytes
// can describe an enormous picture, and the bitmap made from it must stay a sane size.
inline constexpr int32_t BmpMaxSide = 32767;
inline constexpr uint64_t BmpMaxPixels = uint64_t{1} << 26;

// Where the parts of a checked BMP file lie, as offsets into its bytes.
struct BmpLayout {
  int32_t width = 0;
  int32_t height = 0;     // always positive
  bool topDown = false;   // rows stored from the top (negative height in the header)
  uint16_t bitCount = 0;
  uint32_t compression = BmpRgb;
  uint32_t infoOffset = BmpFileHeaderSize;  // the info header, as GDI's BITMAPINFO starts
  uint32_t infoSize = 0;   // the info header's own size field
  uint32_t colorsEnd = 0;  // end of the info header, bit masks and palette
  uint32_t pixelOffset = 0;
  uint64_t pixelSize = 0;  // bytes of pixel data GDI reads from pixelOffset
};

// Checks the bytes of a complete BMP file and says where its parts lie. Fails with
// AppError("Bitmap image is not valid") when anything is out of place or reaches past `size`.
BmpLayout CheckBmpFile(const uint8_t* data, size_t size);
