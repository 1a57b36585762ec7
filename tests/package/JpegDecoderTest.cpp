/*
 * Checks DecodeJpeg from two sides: pictures it must reproduce and bytes it must refuse. Good
 * input is either one of libjpeg-turbo's test images or a generated picture run through
 * EncodeJpeg, and results are compared by mean difference because JPEG is lossy. Bad input is
 * mostly such an encoded stream with its bytes patched, cut or flipped. Whatever the damage, a
 * refusal has to be an AppError with the single text in Unrecognized, so a different exception
 * type or message fails the test.
 */
#include "PackageTestSupport.h"
#include "TestJpeg.h"

#include <package/JpegDecoder.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

constexpr char Unrecognized[] = "unrecognized JPEG stream";

Bitmap24 Decode(const std::vector<uint8_t>& jpeg) { return DecodeJpeg(jpeg.data(), jpeg.size()); }

// Either a clean failure or a picture of the size the header announces; nothing else.
void ExpectDecodesOrFailsCleanly(const std::vector<uint8_t>& jpeg, int width, int height) {
  try {
    Bitmap24 bitmap = Decode(jpeg);
    EXPECT_EQ(bitmap.width, width);
    EXPECT_EQ(bitmap.height, height);
    // Catches a bitmap whose dimensions are right but whose buffer does not match them, padding
    // included.
    EXPECT_EQ(bitmap.pixels.size(), bitmap.stride * static_cast<size_t>(height));
  } catch (const AppError& error) {
    EXPECT_STREQ(error.what(), Unrecognized);
  }
}

// Position of the frame header's height field (SOF0..SOF15, not DHT/JPG/DAC).
size_t FrameSizeField(const std::vector<uint8_t>& jpeg) {
  // Skips the two-byte start-of-image marker, which has no length field.
  size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    uint8_t marker = jpeg[at + 1];
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      // The height follows the marker (2 bytes), the segment length (2) and the sample precision
      // (1), hence 5 bytes on.
      return at + 5;
    }
    // A segment's length counts its own two bytes but not the marker. A segment at 2 with length
    // 16 is followed by one at 2 + 2 + 16 = 20.
    at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
  }
  // Not an AppError, so a test stream without a frame header cannot pass for a refusal by the
  // decoder.
  throw std::runtime_error("no frame header");
}

// Takes the stream by value, so the caller can patch the same original again for the next size.
std::vector<uint8_t> WithFrameSize(std::vector<uint8_t> jpeg, int width, int height) {
  size_t field = FrameSizeField(jpeg);
  // The height comes before the width, each with its high byte first: 20000 is 0x4E20 and is
  // stored as 4E 20.
  jpeg[field] = static_cast<uint8_t>(height >> 8);
  jpeg[field + 1] = static_cast<uint8_t>(height);
  jpeg[field + 2] = static_cast<uint8_t>(width >> 8);
  jpeg[field + 3] = static_cast<uint8_t>(width);
  return jpeg;
}

// A binary PPM (P6) as a BGR bitmap.
Bitmap24 ReadPpm(const std::filesystem::path& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64));
  std::istringstream header(head);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  header >> magic >> width >> height >> maxValue;
  // After the last number the stream stands on the single whitespace byte that ends the header,
  // and the pixels begin one further. With "P6\n227 149\n255\n" tellg() gives 14 and the pixels
  // start at 15.
  size_t start = static_cast<size_t>(header.tellg()) + 1;
  Bitmap24 bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // PPM rows are packed without padding, so the source is indexed by width alone, while Row(y)
      // finds the start of the padded bitmap row.
      const uint8_t* rgb = &bytes[start + (static_cast<size_t>(y) * width + x) * 3];
      uint8_t* bgr = bitmap.Row(y) + 3 * x;
      bgr[0] = rgb[2];
      bgr[1] = rgb[1];
      bgr[2] = rgb[0];
    }
  }
  return bitmap;
}

// --- libjpeg-turbo's own test images -------------------------------------------------------

struct TestImageCase {
  const char* name;  // file name
  double maxDiffFromOriginal;  // mean difference from testorig.ppm, the picture they were made of
};

const TestImageCase TestImages[] = {
    {"testorig.jpg", 0.3},    // baseline Huffman
    {"testimgint.jpg", 0.6},  // progressive
    {"testimgari.jpg", 0.6},  // arithmetic-coded
};

class JpegTestImageTest : public testing::TestWithParam<TestImageCase> {};

TEST_P(JpegTestImageTest, DecodesToThePicture) {
  std::filesystem::path dir = JpegTestImagesDir();
  if (dir.empty()) GTEST_SKIP() << "libjpeg-turbo test images not found; set PICSHOW_JPEG_TESTIMAGES";
  Bitmap24 bitmap = Decode(ReadFileBytes(dir / GetParam().name));
  Bitmap24 reference = ReadPpm(dir / "testorig.ppm");
  // ASSERT stops the test on a wrong size, before the two pictures are compared pixel by pixel.
  ASSERT_EQ(bitmap.width, 227);
  ASSERT_EQ(bitmap.height, 149);
  EXPECT_LE(MeanAbsDiff(bitmap, reference), GetParam().maxDiffFromOriginal);
}

INSTANTIATE_TEST_SUITE_P(Files, JpegTestImageTest, testing::ValuesIn(TestImages),
                         CaseName());

TEST(JpegDecoderTest, TwelveBitJpegFailsCleanly) {
  std::filesystem::path dir = JpegTestImagesDir();
  if (dir.empty()) GTEST_SKIP() << "libjpeg-turbo test images not found; set PICSHOW_JPEG_TESTIMAGES";
  std::vector<uint8_t> jpeg = ReadFileBytes(dir / "testorig12.jpg");
  ExpectAppError([&] { Decode(jpeg); }, Unrecognized);
}

// --- colour spaces and sizes --------------------------------------------------------------

struct KindCase {
  const char* name;
  JpegKind kind;
  // A grayscale file has lost its colours, so it is compared with the gray version of the picture.
  bool gray;
};

const KindCase Kinds[] = {
    {"YCbCr", JpegKind::Color, false},         {"progressive", JpegKind::Progressive, false},
    {"grayscale", JpegKind::Gray, true},       {"Adobe_CMYK", JpegKind::AdobeCmyk, false},
    {"plain_CMYK", JpegKind::PlainCmyk, false}, {"YCCK", JpegKind::Ycck, false},
};

class JpegColorSpaceTest : public testing::TestWithParam<KindCase> {};

TEST_P(JpegColorSpaceTest, BecomesTheSameBgrPicture) {
  Bitmap24 picture = MakeTestPicture(64, 48);
  Bitmap24 bitmap = Decode(EncodeJpeg(picture, GetParam().kind));
  Bitmap24 expected = GetParam().gray ? ToGray(picture) : picture;
  EXPECT_LT(MeanAbsDiff(bitmap, expected), 3.0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegColorSpaceTest, testing::ValuesIn(Kinds),
                         CaseName());

TEST(JpegDecoderTest, OddSizesFillPaddedRows) {
  // Widths 1, 3, 17 and 301 make rows of 3, 9, 51 and 903 bytes. None is a multiple of 4, so each
  // row needs padding.
  const int sizes[][2] = {{1, 1}, {3, 2}, {17, 5}, {1, 300}, {301, 1}};
  for (const auto& size : sizes) {
    // Gray steps only, so chroma subsampling loses nothing even in tiny pictures.
    Bitmap24 picture = ToGray(MakeTestPicture(size[0], size[1]));
    Bitmap24 bitmap = Decode(EncodeJpeg(picture, JpegKind::Color, 100));
    ASSERT_EQ(bitmap.width, size[0]);
    ASSERT_EQ(bitmap.height, size[1]);
    EXPECT_EQ(bitmap.stride % 4, 0u);
    EXPECT_LT(MeanAbsDiff(bitmap, picture), 2.0) << size[0] << "x" << size[1];
  }
}

// --- bad input ----------------------------------------------------------------------------

TEST(JpegDecoderTest, NonJpegDataFails) {
  const std::vector<uint8_t> cases[] = {
      {},
      {0xFF, 0xD8},
      {0xFF, 0xD8, 0xFF, 0xD9},
      {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13},
      {'B', 'M', 0x36, 0, 0, 0},
      std::vector<uint8_t>(5000, 0xFF),
  };
  for (const auto& data : cases) ExpectAppError([&] { Decode(data); }, Unrecognized);
  // An empty vector may or may not hand out a null pointer, so null is passed explicitly as well.
  ExpectAppError([] { DecodeJpeg(nullptr, 0); }, Unrecognized);
}

TEST(JpegDecoderTest, AnnouncedSizesOutsideTheLimitsFailBeforeDecoding) {
  std::vector<uint8_t> jpeg = EncodeJpeg(MakeTestPicture(16, 16), JpegKind::Color);
  // The first two sizes announce 400 million and about 4.29 billion pixels, the second more than a
  // signed 32-bit integer holds. The last two have one side of zero. The scan data behind the
  // header is still that of a 16 x 16 picture.
  const int sizes[][2] = {{20000, 20000}, {65535, 65535}, {0, 16}, {16, 0}};
  for (const auto& size : sizes) {
    ExpectAppError([&] { Decode(WithFrameSize(jpeg, size[0], size[1])); }, Unrecognized);
  }
}

// Every cut of a picture either fails cleanly or (when only the end marker is lost) decodes.
TEST(JpegDecoderTest, EveryTruncationFailsCleanly) {
  for (JpegKind kind : {JpegKind::Color, JpegKind::Progressive}) {
    std::vector<uint8_t> jpeg = EncodeJpeg(MakeTestPicture(40, 24), kind, 80);
    for (size_t size = 0; size + 2 < jpeg.size(); ++size) {
      std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + size);
      // A cut that loses more than 64 bytes must fail, while one that loses 3 to 64 may also
      // decode at full size. For a 1000-byte file, lengths 0 to 935 must fail and 936 to 997 may
      // go either way.
      if (size + 64 < jpeg.size()) {
        ExpectAppError([&] { Decode(cut); }, Unrecognized);
      } else {
        ExpectDecodesOrFailsCleanly(cut, 40, 24);
      }
    }
  }
}

TEST(JpegDecoderTest, FlippedBytesNeverCrash) {
  for (JpegKind kind : {JpegKind::Color, JpegKind::Progressive, JpegKind::AdobeCmyk}) {
    std::vector<uint8_t> jpeg = EncodeJpeg(MakeTestPicture(40, 24), kind, 80);
    for (size_t at = 0; at < jpeg.size(); at += 3) {
      // Flips the lowest bit, the highest bit and then all eight. Each flip starts from a fresh
      // copy, so damage never adds up.
      for (uint8_t flip : {0x01, 0x80, 0xFF}) {
        std::vector<uint8_t> damaged = jpeg;
        damaged[at] ^= flip;
        SCOPED_TRACE(at);
        try {
          Decode(damaged);  // a damaged header may announce another size; any size is fine
        } catch (const AppError& error) {
          EXPECT_STREQ(error.what(), Unrecognized);
        }
      }
    }
  }
}

TEST(JpegDecoderTest, ProgressiveFilesWithTooManyScansFail) {
  std::vector<uint8_t> jpeg = EncodeJpeg(MakeTestPicture(16, 16), JpegKind::Progressive);
  // At 256 pixels a scan, hundreds of scans stay far below the pixel totals accepted in the budget
  // test below, so the number of scans is what matters here.
  EXPECT_EQ(Decode(WithRepeatedLastScan(jpeg, 50)).width, 16);
  ExpectAppError([&] { Decode(WithRepeatedLastScan(jpeg, MaxJpegScans + 10)); }, Unrecognized);
}

TEST(JpegDecoderTest, ScanBudgetCountsThePicturesPixelsOncePerScan) {
  struct Case {
    uint64_t scans;
    uint64_t pixels;
    bool within;
  };
  // The pairs sit on both sides of each limit. 500 scans of 2,000,000 pixels make 1,000,000,000
  // and still fit, while one more pixel per scan adds 500 and does not. A single pixel is refused
  // once the scan count itself is too high, and zero pixels are within the budget.
  const Case cases[] = {
      {10, MaxJpegPixels, true},         // ten scans of the largest picture
      {11, MaxJpegPixels, false},
      {10, 56'000'000, true},            // a 56-megapixel progressive photo
      {MaxJpegScans, 2'000'000, true},   // 500 scans of a 2-megapixel picture
      {MaxJpegScans, 2'000'001, false},
      {MaxJpegScans + 1, 1, false},      // the scan count alone
      {1, 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithinJpegScanBudget(c.scans, c.pixels), c.within) << c.scans << " x " << c.pixels;
  }
}

}  // namespace
