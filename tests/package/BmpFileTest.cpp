/*
 * Checks CheckBmpFile against small BMP files built in memory, one field at a time. Each table
 * entry changes a few fields of a valid default bitmap, WriteBmp turns the fields into bytes, and
 * the parameterized test expects either a layout that matches the fields or an AppError. Two
 * further tests cut a valid file at every length and feed in what EncodeBmp24 writes. WriteBmp
 * doesn't check its fields, so a case must leave the buffer large enough for the header it writes.
 */
#include "PackageTestSupport.h"

#include <package/BmpFile.h>
#include <package/PackageWriter.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The fields of a BMP file to write; the defaults make a valid 3 x 2 24-bit bitmap.
struct BmpFields {
  char signature[2] = {'B', 'M'};
  // 12 switches WriteBmp to the short core header with 16-bit sides. Any other value gets the
  // 40-byte layout, even a size that is not valid.
  uint32_t infoSize = 40;
  int32_t width = 3;
  int32_t height = 2;
  uint16_t planes = 1;
  uint16_t bitCount = 24;
  uint32_t compression = BmpRgb;
  // May stay 0 for uncompressed pixels, but the RLE cases must state it, as rows of packed data
  // have no fixed size.
  uint32_t imageSize = 0;
  uint32_t usedColors = 0;
  uint32_t masks = 0;         // mask bytes written after the info header
  uint32_t paletteBytes = 0;  // palette bytes written after the masks
  int64_t pixelBytes = -1;    // pixel bytes written; -1: rows of width x height
  int64_t offsetShift = 0;    // added to the pixel data offset written in the file header
  size_t cut = 0;             // bytes cut off the end of the file
};

// Overwrites two bytes in place, lowest first, and drops the bits above 16. The buffer must
// already reach past at + 1.
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  Put16(out, at, v);
  Put16(out, at + 2, v >> 16);
}

std::vector<uint8_t> WriteBmp(const BmpFields& s) {
  // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 units, so 12
  // bytes. A negative width counts as 0, to keep the size from becoming huge.
  const uint64_t rowBytes = (uint64_t(s.width < 0 ? 0 : s.width) * s.bitCount + 31) / 32 * 4;
  // Widened before the sign is turned, because -2^31 has no positive counterpart in 32 bits.
  const uint64_t rows = static_cast<uint64_t>(s.height < 0 ? -int64_t{s.height} : s.height);
  // Cases with enormous sides set pixelBytes, or the buffer would be allocated in full: 20000 x
  // 20000 at 24 bits is 1.2 GB.
  const size_t pixels = s.pixelBytes >= 0 ? size_t(s.pixelBytes) : size_t(rowBytes * rows);
  const size_t offset = 14 + s.infoSize + s.masks + s.paletteBytes;
  // Whatever isn't set below keeps 0x5A, such as masks, palette, pixels and the two resolution
  // fields at 38 and 42. The valid cases therefore also show that these values don't matter to the
  // check.
  std::vector<uint8_t> out(offset + pixels, 0x5A);
  out[0] = static_cast<uint8_t>(s.signature[0]);
  out[1] = static_cast<uint8_t>(s.signature[1]);
  // Taken before the cut at the end, so a shortened file still claims its full length.
  Put32(out, 2, static_cast<uint32_t>(out.size()));
  Put32(out, 6, 0);
  // Added in 64 bits, so a shift can go backwards or up to the largest offset: 54 + (0xFFFFFFFF -
  // 54) gives 0xFFFFFFFF.
  Put32(out, 10, static_cast<uint32_t>(int64_t(offset) + s.offsetShift));
  Put32(out, 14, s.infoSize);
  if (s.infoSize == BmpCoreHeaderSize) {
    Put16(out, 18, static_cast<uint32_t>(s.width));
    Put16(out, 20, static_cast<uint32_t>(s.height));
    Put16(out, 22, s.planes);
    Put16(out, 24, s.bitCount);
  } else {
    // These writes reach up to byte 49 whatever infoSize says. That is why the case with info size
    // 0 asks for 40 pixel bytes, which makes the buffer 54 bytes long.
    Put32(out, 18, static_cast<uint32_t>(s.width));
    Put32(out, 22, static_cast<uint32_t>(s.height));
    Put16(out, 26, s.planes);
    Put16(out, 28, s.bitCount);
    Put32(out, 30, s.compression);
    Put32(out, 34, s.imageSize);
    Put32(out, 46, s.usedColors);
    // Clears the rest of the header, which in the V4 case includes the masks at 54 and up. That
    // case is expected to pass with masks of zero.
    for (size_t i = 50; i < 14 + s.infoSize; ++i) out[i] = 0;
  }
  // The cut must not exceed the file's size, or the unsigned difference wraps round.
  out.resize(out.size() - s.cut);
  return out;
}

// The change is applied to fresh defaults, so an entry names only what differs from the valid 3 x
// 2 bitmap.
struct BmpCase {
  const char* name;
  std::function<void(BmpFields&)> change;
  bool valid;
};

void Nothing(BmpFields&) {}

// Valid cases come first, then those to be refused. A refused case should be wrong in one respect,
// so that no other check hides the one meant. With 257 used colours, for example, all 1028 palette
// bytes are present and only the count is too high. The default bitmap needs 2 rows of 12 bytes,
// so 23 pixel bytes are one short. A 1-bit palette ends at 14 + 40 + 8 = 62, and a shift of -4
// starts the pixels at 58, inside it.
const BmpCase BmpCases[] = {
    {"24 bits bottom-up", Nothing, true},
    {"24 bits top-down", [](BmpFields& s) { s.height = -2; }, true},
    {"32 bits", [](BmpFields& s) { s.bitCount = 32; }, true},
    {"1 bit with full palette", [](BmpFields& s) { s.bitCount = 1; s.paletteBytes = 8; }, true},
    {"4 bits with full palette", [](BmpFields& s) { s.bitCount = 4; s.paletteBytes = 64; }, true},
    {"8 bits with 3 used colours",
     [](BmpFields& s) { s.bitCount = 8; s.usedColors = 3; s.paletteBytes = 12; }, true},
    {"16 bits with masks", [](BmpFields& s) { s.bitCount = 16; s.compression = BmpBitfields; s.masks = 12; }, true},
    {"32 bits V4 masks in the header",
     [](BmpFields& s) { s.infoSize = 108; s.bitCount = 32; s.compression = BmpBitfields; }, true},
    {"24 bits V5", [](BmpFields& s) { s.infoSize = 124; }, true},
    {"24 bits V3", [](BmpFields& s) { s.infoSize = 56; }, true},
    {"gap before the pixels", [](BmpFields& s) { s.masks = 6; }, true},
    {"RLE8", [](BmpFields& s) { s.bitCount = 8; s.compression = BmpRle8; s.paletteBytes = 1024; s.pixelBytes = 10; s.imageSize = 10; }, true},
    {"RLE4", [](BmpFields& s) { s.bitCount = 4; s.compression = BmpRle4; s.paletteBytes = 64; s.pixelBytes = 6; s.imageSize = 6; }, true},
    {"core 8 bits", [](BmpFields& s) { s.infoSize = 12; s.bitCount = 8; s.paletteBytes = 768; }, true},
    {"core 24 bits", [](BmpFields& s) { s.infoSize = 12; }, true},
    {"largest side", [](BmpFields& s) { s.width = BmpMaxSide; s.height = 1; }, true},

    {"signature BA", [](BmpFields& s) { s.signature[1] = 'A'; }, false},
    {"info size 64 (OS/2 2.x)", [](BmpFields& s) { s.infoSize = 64; }, false},
    {"info size 0", [](BmpFields& s) { s.infoSize = 0; s.pixelBytes = 40; }, false},
    {"info size past the end", [](BmpFields& s) { s.infoSize = 124; s.pixelBytes = 0; s.cut = 20; }, false},
    {"width 0", [](BmpFields& s) { s.width = 0; }, false},
    {"width negative", [](BmpFields& s) { s.width = -3; }, false},
    {"width past the largest side", [](BmpFields& s) { s.width = BmpMaxSide + 1; s.height = 1; }, false},
    {"width 2^31 - 1", [](BmpFields& s) { s.width = 0x7FFFFFFF; s.height = 1; s.pixelBytes = 64; }, false},
    {"height 0", [](BmpFields& s) { s.height = 0; }, false},
    {"height -2^31", [](BmpFields& s) { s.height = INT32_MIN; s.pixelBytes = 64; }, false},
    {"too many pixels", [](BmpFields& s) { s.width = 20000; s.height = 20000; s.pixelBytes = 64; }, false},
    {"core width 0", [](BmpFields& s) { s.infoSize = 12; s.width = 0; s.pixelBytes = 8; }, false},
    {"planes 2", [](BmpFields& s) { s.planes = 2; }, false},
    {"planes 0", [](BmpFields& s) { s.planes = 0; }, false},
    {"2 bits", [](BmpFields& s) { s.bitCount = 2; s.paletteBytes = 16; }, false},
    {"0 bits", [](BmpFields& s) { s.bitCount = 0; }, false},
    {"core 16 bits", [](BmpFields& s) { s.infoSize = 12; s.bitCount = 16; }, false},
    {"JPEG compression", [](BmpFields& s) { s.compression = 4; }, false},
    {"bit fields at 24 bits", [](BmpFields& s) { s.compression = BmpBitfields; s.masks = 12; }, false},
    {"bit fields without masks", [](BmpFields& s) { s.bitCount = 16; s.compression = BmpBitfields; }, false},
    {"RLE8 at 4 bits", [](BmpFields& s) { s.bitCount = 4; s.compression = BmpRle8; s.paletteBytes = 64; s.imageSize = 4; }, false},
    {"RLE8 top-down", [](BmpFields& s) { s.bitCount = 8; s.height = -2; s.compression = BmpRle8; s.paletteBytes = 1024; s.imageSize = 4; }, false},
    {"RLE8 without image size", [](BmpFields& s) { s.bitCount = 8; s.compression = BmpRle8; s.paletteBytes = 1024; s.pixelBytes = 10; }, false},
    {"RLE8 image size past the end", [](BmpFields& s) { s.bitCount = 8; s.compression = BmpRle8; s.paletteBytes = 1024; s.pixelBytes = 10; s.imageSize = 11; }, false},
    {"used colours past 256", [](BmpFields& s) { s.bitCount = 8; s.usedColors = 257; s.paletteBytes = 1028; }, false},
    {"palette past the end", [](BmpFields& s) { s.bitCount = 8; s.paletteBytes = 1024; s.pixelBytes = 0; s.cut = 4; }, false},
    {"optional palette past the end", [](BmpFields& s) { s.usedColors = 0x40000000; }, false},
    {"core palette past the end", [](BmpFields& s) { s.infoSize = 12; s.bitCount = 8; s.paletteBytes = 768; s.pixelBytes = 0; s.cut = 3; }, false},
    {"pixels start inside the palette", [](BmpFields& s) { s.bitCount = 1; s.paletteBytes = 8; s.offsetShift = -4; }, false},
    {"pixels start past the end", [](BmpFields& s) { s.offsetShift = 1000; }, false},
    {"pixel offset 2^32 - 1", [](BmpFields& s) { s.offsetShift = 0xFFFFFFFFLL - 54; }, false},
    {"one pixel byte short", [](BmpFields& s) { s.pixelBytes = 23; }, false},
    {"no pixel bytes", [](BmpFields& s) { s.pixelBytes = 0; }, false},
};

// The plain tests below can use the same suite name, since the parameterized ones are registered
// with the prefix Cases/.
class BmpFileTest : public testing::TestWithParam<BmpCase> {};

TEST_P(BmpFileTest, ChecksEveryFieldAgainstTheBytes) {
  const BmpCase& c = GetParam();
  BmpFields fields;
  c.change(fields);
  std::vector<uint8_t> bytes = WriteBmp(fields);
  if (c.valid) {
    BmpLayout layout = CheckBmpFile(bytes.data(), bytes.size());
    EXPECT_EQ(layout.width, fields.width);
    // The sign can be turned in 32 bits here, as the height of -2^31 is among the refused cases
    // only.
    EXPECT_EQ(layout.height, fields.height < 0 ? -fields.height : fields.height);
    EXPECT_EQ(layout.topDown, fields.height < 0);
    EXPECT_EQ(layout.bitCount, fields.bitCount);
    EXPECT_EQ(layout.infoSize, fields.infoSize);
    EXPECT_EQ(layout.pixelOffset, 14 + fields.infoSize + fields.masks + fields.paletteBytes);
    // Not equality, because bytes may lie between the colours and the pixels: the gap case puts 6
    // there and starts its pixels at 60.
    EXPECT_LE(layout.colorsEnd, layout.pixelOffset);
    EXPECT_LE(layout.pixelOffset + layout.pixelSize, bytes.size());
  } else {
    ExpectAppError([&] { CheckBmpFile(bytes.data(), bytes.size()); }, "Bitmap image is not valid");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BmpFileTest, testing::ValuesIn(BmpCases), CaseName());

TEST(BmpFileTest, EveryTruncationOfAValidFileFails) {
  // Rows of 3 bytes are padded to 4, so the file has 1078 bytes up to its pixels and 8 of pixels,
  // 1086 in all. No byte is spare, so even 1085 must fail.
  BmpFields fields;
  fields.bitCount = 8;
  fields.paletteBytes = 1024;
  std::vector<uint8_t> bytes = WriteBmp(fields);
  // Shows first that the whole file passes, so the failures below come from the length alone. The
  // buffer stays whole and only the size handed over shrinks.
  ASSERT_NO_THROW(CheckBmpFile(bytes.data(), bytes.size()));
  for (size_t size = 0; size < bytes.size(); ++size) {
    ExpectAppError([&] { CheckBmpFile(bytes.data(), size); }, "Bitmap image is not valid");
  }
  // An empty input has to be refused by its size, before the pointer is read.
  ExpectAppError([&] { CheckBmpFile(nullptr, 0); }, "Bitmap image is not valid");
}

TEST(BmpFileTest, AcceptsWhatThePackageWriterEncodes) {
  std::vector<uint8_t> bytes = EncodeBmp24(Bitmap24(128, 101));
  BmpLayout layout = CheckBmpFile(bytes.data(), bytes.size());
  EXPECT_EQ(layout.width, 128);
  EXPECT_EQ(layout.height, 101);
  EXPECT_FALSE(layout.topDown);
  EXPECT_EQ(layout.pixelOffset, 54u);
  // 128 pixels take 384 bytes, already a multiple of 4, so these rows need no padding.
  EXPECT_EQ(layout.pixelSize, 384u * 101u);
}

}  // namespace
