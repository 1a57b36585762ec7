// Pictures made ready for the engine: upright, fitted, flattened, and untouched when nothing is
// needed.
#include "Picture.h"
#include "PicpackTestSupport.h"

#include <base/AppError.h>
#include <package/JpegDecoder.h>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include <turbojpeg.h>

namespace {

const Rgb Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, White{255, 255, 255};

// The four quarters of an upright picture sit where they belong.
void ExpectUprightQuarters(const std::vector<uint8_t>& jpeg, int width, int height) {
  Bitmap24 bitmap = DecodeJpeg(jpeg.data(), jpeg.size());
  ASSERT_EQ(bitmap.width, width);
  ASSERT_EQ(bitmap.height, height);
  const int left = width / 4, right = 3 * width / 4, top = height / 4, bottom = 3 * height / 4;
  EXPECT_TRUE(Near(PixelAt(bitmap, left, top), Red, 40));
  EXPECT_TRUE(Near(PixelAt(bitmap, right, top), Green, 40));
  EXPECT_TRUE(Near(PixelAt(bitmap, left, bottom), Blue, 40));
  EXPECT_TRUE(Near(PixelAt(bitmap, right, bottom), White, 40));
}

ConvertOptions Fitted(int width, int height) {
  ConvertOptions options;
  options.fitWidth = width;
  options.fitHeight = height;
  return options;
}

class OrientationTest : public testing::TestWithParam<int> {};

TEST_P(OrientationTest, EveryExifOrientationEndsUpright) {
  const int orientation = GetParam();
  // 64 x 32 is whole 16 x 16 blocks, so the turn is lossless; 60 x 30 leaves partial blocks at
  // the edges, which most turns cannot move losslessly (a transposition can), so the picture is
  // decoded, turned and encoded.
  for (auto [width, height, handling] : {std::tuple{64, 32, PictureHandling::Turned},
                                         std::tuple{60, 30, orientation == 5 ? PictureHandling::Turned
                                                                             : PictureHandling::Encoded}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    RgbPixels upright = MakePixels(width, height, Quarters);
    std::vector<uint8_t> file = EncodeTestJpeg(StoredForOrientation(upright, orientation), orientation);
    PreparedPicture prepared = PreparePicture(file, ConvertOptions());
    EXPECT_EQ(prepared.width, width);
    EXPECT_EQ(prepared.height, height);
    EXPECT_EQ(prepared.handling, orientation == 1 ? PictureHandling::Kept : handling);
    ExpectUprightQuarters(prepared.jpeg, width, height);
  }
}

INSTANTIATE_TEST_SUITE_P(Orientations, OrientationTest, testing::Range(1, 9));

TEST(PictureTest, AJpegThatNeedsNothingIsKeptByteForByte) {
  std::vector<uint8_t> file = EncodeTestJpeg(MakePixels(200, 100, Quarters), 1, "2024:01:02 03:04:05");
  ConvertOptions options;
  options.fitWidth = 200;
  options.fitHeight = 100;
  PreparedPicture prepared = PreparePicture(file, options);
  EXPECT_EQ(prepared.handling, PictureHandling::Kept);
  EXPECT_EQ(prepared.jpeg, file);
}

TEST(PictureTest, FitKeepsTheAspectRatioAndNeverEnlarges) {
  struct Case {
    int width, height, boxWidth, boxHeight, fitWidth, fitHeight;
  };
  const Case cases[] = {
      {6000, 4000, 3840, 2160, 3240, 2160},  // landscape camera photo
      {4000, 6000, 3840, 2160, 1440, 2160},  // portrait
      {8000, 2000, 3840, 2160, 3840, 960},   // panorama: width decides
      {1920, 1080, 3840, 2160, 1920, 1080},  // smaller: unchanged
      {3840, 2160, 3840, 2160, 3840, 2160},  // exactly the box
      {10000, 1, 100, 100, 100, 1},          // never below one pixel
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    FitInside(c.width, c.height, c.boxWidth, c.boxHeight, w, h);
    EXPECT_EQ(w, c.fitWidth) << c.width << "x" << c.height;
    EXPECT_EQ(h, c.fitHeight) << c.width << "x" << c.height;
  }
}

TEST(PictureTest, LargerPicturesAreShrunkToFitAndStayUpright) {
  // 640 x 480 stored on its side (orientation 6) is 480 x 640 upright; in 200 x 200 it becomes
  // 150 x 200.
  RgbPixels upright = MakePixels(480, 640, Quarters);
  std::vector<uint8_t> file = EncodeTestJpeg(StoredForOrientation(upright, 6), 6);
  PreparedPicture prepared = PreparePicture(file, Fitted(200, 200));
  EXPECT_EQ(prepared.handling, PictureHandling::Encoded);
  ExpectUprightQuarters(prepared.jpeg, 150, 200);
}

TEST(PictureTest, PngAlphaIsFlattenedOntoTheBackground) {
  // Left half opaque green, right half blue at alpha 128, over a red background.
  const int width = 32, height = 16;
  std::vector<uint8_t> rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bool left = x < width / 2;
      rgba.insert(rgba.end(), {0, uint8_t(left ? 255 : 0), uint8_t(left ? 0 : 255), uint8_t(left ? 255 : 128)});
    }
  }
  ConvertOptions options;
  options.background[0] = 255;
  PreparedPicture prepared = PreparePicture(EncodeTestPng(width, height, rgba), options);
  EXPECT_EQ(prepared.handling, PictureHandling::Encoded);
  Bitmap24 bitmap = DecodeJpeg(prepared.jpeg.data(), prepared.jpeg.size());
  ASSERT_EQ(bitmap.width, width);
  EXPECT_TRUE(Near(PixelAt(bitmap, 4, 8), Green, 30));
  EXPECT_TRUE(Near(PixelAt(bitmap, 28, 8), (Rgb{127, 0, 128}), 30));
}

TEST(PictureTest, DamagedAndUnknownFilesFailWithAReason) {
  std::vector<uint8_t> jpeg = EncodeTestJpeg(MakePixels(64, 64, Quarters));
  std::vector<uint8_t> truncated(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2));
  const std::vector<uint8_t> cases[] = {truncated, {'h', 'e', 'l', 'l', 'o'}, {}, {0xFF, 0xD8, 0xFF}};
  for (const std::vector<uint8_t>& file : cases) {
    try {
      PreparePicture(file, ConvertOptions());
      ADD_FAILURE() << "accepted " << file.size() << " bytes";
    } catch (const AppError& error) {
      EXPECT_FALSE(std::string(error.what()).empty());
    }
  }
}

}  // namespace

namespace {

void PutBig16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}
void PutBig32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  PutBig16(b, at, v >> 16);
  PutBig16(b, at + 2, v & 0xFFFF);
}
void PutLittle32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The first bytes of pictures of width x height in four formats: all picpack needs to judge them.
std::vector<std::pair<const char*, std::vector<uint8_t>>> Headers(uint32_t width, uint32_t height) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                              0, 0, 0, 0, 0, 0, 0, 0, 8, 2, 0, 0, 0, 0, 0, 0, 0};
  PutBig32(png, 16, width);
  PutBig32(png, 20, height);
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0};
  gif[6] = static_cast<uint8_t>(width);
  gif[7] = static_cast<uint8_t>(width >> 8);
  gif[8] = static_cast<uint8_t>(height);
  gif[9] = static_cast<uint8_t>(height >> 8);
  std::vector<uint8_t> bmp(54, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  PutLittle32(bmp, 10, 54);
  PutLittle32(bmp, 14, 40);
  PutLittle32(bmp, 18, width);
  PutLittle32(bmp, 22, height);
  bmp[26] = 1;
  bmp[28] = 24;
  // A real JPEG whose frame header says the size.
  std::vector<uint8_t> jpeg = EncodeTestJpeg(MakePixels(16, 16, Quarters));
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      PutBig16(jpeg, i + 5, height);
      PutBig16(jpeg, i + 7, width);
      break;
    }
  }
  return {{"PNG", png}, {"GIF", gif}, {"BMP", bmp}, {"JPEG", jpeg}};
}

}  // namespace

TEST(PictureTest, PicturesOverThePixelLimitAreRefusedFromTheirHeaderFittedOrNot) {
  ConvertOptions fitted;  // with a fit box, which would bring the picture down to 3840 x 2160
  fitted.fitWidth = 3840;
  fitted.fitHeight = 2160;
  ConvertOptions raised = fitted;
  raised.maxPixels = 500'000'000;
  for (const auto& [kind, header] : Headers(15000, 15000)) {
    SCOPED_TRACE(kind);
    for (const ConvertOptions& options : {ConvertOptions(), fitted}) {
      try {
        ReadPictureHeader(header, true, options);
        ADD_FAILURE() << "225 megapixels accepted";
      } catch (const AppError& error) {
        EXPECT_NE(std::string(error.what()).find("15000 x 15000 pixels, more than the 100 megapixels"),
                  std::string::npos) << error.what();
      }
    }
    PictureHeader size = ReadPictureHeader(header, true, raised);
    EXPECT_EQ(size.width, 15000);
    EXPECT_EQ(size.height, 15000);
  }
  // Just under the limit is read.
  for (const auto& [kind, header] : Headers(10000, 10000)) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(ReadPictureHeader(header, true, fitted).width, 10000);
  }
}

TEST(PictureTest, APnmHeaderWhoseNumbersOverflowIsNoPicture) {
  // Found by fuzzing: the decoder would read these numbers into an int that overflows.
  for (const char* header : {"P6\n8 6\n2551111111111111\n", "P5 99999999999 1 255\n", "P6\n#c\n8 4294967296 255\n"}) {
    SCOPED_TRACE(header);
    std::vector<uint8_t> file(header, header + std::strlen(header));
    file.resize(file.size() + 200, 0x28);
    for (bool headerOnly : {true, false}) {
      try {
        if (headerOnly) {
          ReadPictureHeader(file, true, ConvertOptions());
        } else {
          PreparePicture(file, ConvertOptions());
        }
        ADD_FAILURE() << "accepted";
      } catch (const AppError& error) {
        EXPECT_NE(std::string(error.what()).find("not a picture picpack can read"), std::string::npos)
            << error.what();
      }
    }
  }
}

// A progressive JPEG of the pixels whose last scan is repeated `extraScans` more times before its
// end: a file of a few kilobytes that asks the decoder for thousands of passes.
std::vector<uint8_t> ProgressiveJpeg(int width, int height, int extraScans) {
  RgbPixels pixels = MakePixels(width, height, Quarters);
  tjhandle handle = tjInitCompress();
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const int result = tjCompress2(handle, pixels.bytes.data(), width, 0, height, TJPF_RGB, &buffer, &size,
                                 TJSAMP_420, 90, TJFLAG_PROGRESSIVE);
  std::vector<uint8_t> jpeg(buffer, buffer + size);
  tjFree(buffer);
  tjDestroy(handle);
  if (result != 0) throw std::runtime_error("cannot encode the test picture");
  // Entropy-coded data never holds 0xFF 0xDA (an 0xFF there is followed by 0x00), so the last
  // such pair starts the last scan, which runs to the end-of-image marker.
  size_t last = jpeg.size() - 2;
  while (last > 0 && !(jpeg[last] == 0xFF && jpeg[last + 1] == 0xDA)) --last;
  const std::vector<uint8_t> scan(jpeg.begin() + static_cast<long>(last), jpeg.end() - 2);
  for (int i = 0; i < extraScans; ++i) jpeg.insert(jpeg.end() - 2, scan.begin(), scan.end());
  return jpeg;
}

TEST(PictureTest, AJpegWithTooManyScansOrTooMuchScanWorkIsRefusedBeforeDecoding) {
  const struct {
    int width, height, extraScans;
    const char* reason;
  } cases[] = {
      {64, 48, 3000, "more than 500 scans"},
      {3000, 2000, 200, "more work to decode"},  // 6 megapixels 200 times over
  };
  const ConvertOptions fitted = Fitted(32, 24);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const std::vector<uint8_t> file = ProgressiveJpeg(c.width, c.height, c.extraScans);
    for (const ConvertOptions& options : {ConvertOptions(), fitted}) {
      try {
        PreparePicture(file, options);
        ADD_FAILURE() << "accepted";
      } catch (const AppError& error) {
        EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
      }
    }
  }
}

TEST(PictureTest, AProgressiveJpegOfAFewScansIsMadeAsAnyOther) {
  const std::vector<uint8_t> file = ProgressiveJpeg(640, 480, 0);
  PreparedPicture prepared = PreparePicture(file, Fitted(320, 240));
  EXPECT_EQ(prepared.handling, PictureHandling::Encoded);
  ExpectUprightQuarters(prepared.jpeg, 320, 240);
  EXPECT_EQ(PreparePicture(file, ConvertOptions()).handling, PictureHandling::Kept);
}
