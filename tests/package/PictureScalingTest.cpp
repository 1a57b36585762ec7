#include "PackageTestSupport.h"
#include "TestJpeg.h"

#include <package/JpegDecoder.h>
#include <package/PictureScaling.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

namespace {

struct ScaleCase {
  const char* name;
  int pictureWidth, pictureHeight, shownWidth, shownHeight;
  int eighths;
};

const ScaleCase ScaleCases[] = {
    {"4K on 1080p is exactly half", 3840, 2160, 1920, 1080, 4},
    {"24 MP on 1080p", 6000, 4000, 1920, 1080, 3},
    {"24 MP on 1024x768", 6000, 4000, 1024, 768, 2},
    {"1080p on 1080p stays whole", 1920, 1080, 1920, 1080, 8},
    {"one pixel short of half needs 5/8", 3837, 2160, 1920, 1080, 5},
    {"rounding up reaches the size", 3833, 2153, 1917, 1077, 4},
    {"huge picture on a tiny screen", 16000, 16000, 100, 100, 1},
    {"portrait on landscape: width decides", 3000, 4000, 1920, 1080, 6},
    {"narrower than the screen stays whole", 1000, 5000, 1024, 768, 8},
    {"smaller than the screen stays whole", 640, 480, 1024, 768, 8},
    {"no size to fit", 6000, 4000, 0, 0, 8},
};

class ScaleChooserTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleChooserTest, SmallestScaleStillCoveringTheShownSize) {
  const ScaleCase& c = GetParam();
  const int n = ChooseDctScale(c.pictureWidth, c.pictureHeight, c.shownWidth, c.shownHeight);
  EXPECT_EQ(n, c.eighths);
  if (n > 1 && n < 8) {
    EXPECT_GE(DctScaledSize(c.pictureWidth, n), c.shownWidth);
    EXPECT_GE(DctScaledSize(c.pictureHeight, n), c.shownHeight);
    EXPECT_TRUE(DctScaledSize(c.pictureWidth, n - 1) < c.shownWidth ||
                DctScaledSize(c.pictureHeight, n - 1) < c.shownHeight);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScaleChooserTest, testing::ValuesIn(ScaleCases), CaseName());

TEST(ResampleAreaTest, HalvingAveragesEachTwoByTwoBlock) {
  Bitmap24 source = MakeTestPicture(10, 6);
  Bitmap24 half = ResampleArea(source, 5, 3);
  ASSERT_EQ(half.width, 5);
  ASSERT_EQ(half.height, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int sum = source.Row(2 * y)[6 * x + c] + source.Row(2 * y)[6 * x + 3 + c] +
                        source.Row(2 * y + 1)[6 * x + c] + source.Row(2 * y + 1)[6 * x + 3 + c];
        EXPECT_NEAR(half.Row(y)[3 * x + c], sum / 4.0, 0.51) << x << "," << y << "," << c;
      }
    }
  }
}

TEST(ResampleAreaTest, SameSizeIsACopyAndFlatStaysFlatAtAnySize) {
  Bitmap24 source = MakeTestPicture(33, 17);
  EXPECT_EQ(ResampleArea(source, 33, 17).pixels, source.pixels);
  const Bitmap24 flat = Filled(37, 23, 10, 200, 255);
  for (auto [w, h] : {std::pair{1, 1}, {5, 3}, {36, 22}, {38, 24}, {101, 7}, {3, 90}}) {
    Bitmap24 out = ResampleArea(flat, w, h);
    EXPECT_EQ(out.pixels, Filled(w, h, 10, 200, 255).pixels) << w << "x" << h;
  }
}

TEST(ResampleAreaTest, OddShrinkWeighsPartlyCoveredPixels) {
  // Three pixels 0, 90, 255 into two: [0, 1.5) and [1.5, 3) of the source.
  Bitmap24 source(3, 1);
  const uint8_t values[] = {0, 90, 255};
  for (int x = 0; x < 3; ++x) source.Row(0)[3 * x] = source.Row(0)[3 * x + 1] = source.Row(0)[3 * x + 2] = values[x];
  Bitmap24 out = ResampleArea(source, 2, 1);
  EXPECT_NEAR(out.Row(0)[0], (0 + 0.5 * 90) / 1.5, 0.51);
  EXPECT_NEAR(out.Row(0)[3], (0.5 * 90 + 255) / 1.5, 0.51);
  // The row padding (two bytes at width 2) is zero.
  EXPECT_EQ(out.Row(0)[6], 0);
  EXPECT_EQ(out.Row(0)[7], 0);
}

// A grey picture of one row of the given values.
Bitmap24 GreyRow(std::initializer_list<uint8_t> values) {
  Bitmap24 row(static_cast<int>(values.size()), 1);
  int x = 0;
  for (uint8_t v : values) {
    row.Row(0)[3 * x] = row.Row(0)[3 * x + 1] = row.Row(0)[3 * x + 2] = v;
    ++x;
  }
  return row;
}

ScaledPart Whole(int width, int height) { return ScaledPart{width, height, 0, 0, width, height}; }

TEST(ResampleSmoothTest, EnlargingBlendsNeighboursInsteadOfRepeatingPixels) {
  // Black and white into eight: the centres of the new pixels lie at -3/8, -1/8, 1/8, ... 11/8
  // of the source; those before the first centre and after the last keep that pixel, the others
  // blend the two by distance.
  const Bitmap24 wide = ResampleSmooth(GreyRow({0, 255}), Whole(8, 1));
  const uint8_t expected[] = {0, 0, 32, 96, 159, 223, 255, 255};
  for (int x = 0; x < 8; ++x) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(wide.Row(0)[3 * x + c], expected[x]) << x;
  }
  // The same down a column: a 1 x 2 picture made 1 x 8.
  Bitmap24 column(1, 2);
  for (int c = 0; c < 3; ++c) column.Row(1)[c] = 255;
  const Bitmap24 tall = ResampleSmooth(column, Whole(1, 8));
  for (int y = 0; y < 8; ++y) EXPECT_EQ(tall.Row(y)[1], expected[y]) << y;
  // A single pixel enlarged stays flat.
  const Bitmap24 flat = ResampleSmooth(Filled(1, 1, 10, 20, 30), Whole(5, 4));
  EXPECT_EQ(flat.pixels, Filled(5, 4, 10, 20, 30).pixels);
}

TEST(ResampleSmoothTest, ShrinkingIsTheAreaFilter) {
  const Bitmap24 source = MakeTestPicture(37, 23);
  for (auto [w, h] : {std::pair{20, 11}, {37, 23}, {1, 1}, {36, 5}}) {
    EXPECT_EQ(ResampleSmooth(source, Whole(w, h)).pixels, ResampleArea(source, w, h).pixels)
        << w << "x" << h;
  }
}

TEST(ResampleSmoothTest, EachAxisGrowsOrShrinksOnItsOwn) {
  // Wider and lower: the columns blend as when only the width grows, the rows average as when
  // only the height shrinks.
  const Bitmap24 source = MakeTestPicture(9, 12);
  const Bitmap24 both = ResampleSmooth(source, Whole(20, 5));
  const Bitmap24 columnsFirst = ResampleSmooth(ResampleSmooth(source, Whole(20, 12)), Whole(20, 5));
  EXPECT_LT(MeanAbsDiff(both, columnsFirst), 0.6);
  EXPECT_EQ(ResampleSmooth(source, Whole(9, 5)).pixels, ResampleArea(source, 9, 5).pixels);
}

TEST(ResampleSmoothTest, APartIsCutFromTheWholeResizedPicture) {
  const Bitmap24 source = MakeTestPicture(40, 30);
  for (const ScaledPart& part : {ScaledPart{90, 60, 7, 11, 50, 40}, ScaledPart{25, 18, 3, 0, 20, 18},
                                 ScaledPart{64, 48, 0, 0, 64, 48}}) {
    const Bitmap24 whole = ResampleSmooth(source, Whole(part.scaledWidth, part.scaledHeight));
    const Bitmap24 cut = ResampleSmooth(source, part);
    ASSERT_EQ(cut.width, part.width);
    ASSERT_EQ(cut.height, part.height);
    for (int y = 0; y < part.height; ++y) {
      const uint8_t* from = whole.Row(part.top + y) + 3 * part.left;
      ASSERT_TRUE(std::equal(from, from + 3 * part.width, cut.Row(y))) << "row " << y;
    }
  }
}

TEST(ScaledDecodeTest, DecodesAtTheChosenScaleCloseToTheFullPictureResampled) {
  const Bitmap24 picture = MakeTestPicture(803, 601);
  const std::vector<uint8_t> jpeg = EncodeJpeg(picture, JpegKind::Color, 95);
  const Bitmap24 full = DecodeJpeg(jpeg.data(), jpeg.size());
  const Bitmap24 scaled = DecodeJpeg(jpeg.data(), jpeg.size(), 300, 200);
  // 3/8 of 803 x 601 is 302 x 226 (rounded up): the smallest scale still covering 300 x 200.
  ASSERT_EQ(scaled.width, 302);
  ASSERT_EQ(scaled.height, 226);
  const Bitmap24 shown = ResampleArea(scaled, 300, 200);
  // The test picture's hard edges are the worst case; photos come out far closer.
  EXPECT_LT(MeanAbsDiff(shown, ResampleArea(full, 300, 200)), 3.2);
  // Full size when the picture is smaller than the size to fit.
  EXPECT_EQ(DecodeJpeg(jpeg.data(), jpeg.size(), 1024, 768).pixels, full.pixels);
}

// Resampling while decoding gives what resampling the decoded picture gives, pixel for pixel:
// shrinking and enlarging, each axis on its own, cut parts, the decoded size itself, and every
// kind of JPEG (CMYK rows take their own way through the decoder).
TEST(ScaledDecodeTest, ResampledWhileDecodingIsTheDecodedPictureResampled) {
  const Bitmap24 picture = MakeTestPicture(203, 151);
  const ScaledPart parts[] = {
      Whole(90, 70), Whole(300, 240), Whole(60, 400), Whole(203, 151), Whole(51, 38),
      Whole(1, 1),   ScaledPart{400, 300, 37, 11, 120, 260}, ScaledPart{150, 100, 20, 5, 90, 80},
  };
  for (JpegKind kind : {JpegKind::Color, JpegKind::Progressive, JpegKind::Gray, JpegKind::AdobeCmyk}) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(picture, kind, 90);
    for (const ScaledPart& part : parts) {
      const Bitmap24 decoded = DecodeJpeg(jpeg.data(), jpeg.size(), part.scaledWidth, part.scaledHeight);
      const Bitmap24 smooth = DecodeJpegResampled(jpeg.data(), jpeg.size(), part, true);
      EXPECT_EQ(smooth.pixels, ResampleSmooth(decoded, part).pixels)
          << static_cast<int>(kind) << " " << part.scaledWidth << "x" << part.scaledHeight << "+"
          << part.left << "+" << part.top;
      if (part.width != part.scaledWidth || part.height != part.scaledHeight) continue;
      const Bitmap24 area = DecodeJpegResampled(jpeg.data(), jpeg.size(), part, false);
      EXPECT_EQ(area.width, part.width);
      EXPECT_EQ(area.height, part.height);
      EXPECT_EQ(area.pixels, ResampleArea(decoded, part.width, part.height).pixels)
          << static_cast<int>(kind) << " " << part.width << "x" << part.height;
    }
  }
  EXPECT_THROW(DecodeJpegResampled(nullptr, 0, Whole(10, 10), false), AppError);
}

TEST(ScaledDecodeTest, RowPaddingIsZeroAlthoughTheBufferIsNotCleared) {
  // Rows of 41 and 6 pixels end in padding, which the decoder does not write itself.
  const std::vector<uint8_t> jpeg = EncodeJpeg(Filled(41, 9, 255, 255, 255), JpegKind::Color, 90);
  for (int fit : {0, 5}) {
    const Bitmap24 bitmap = DecodeJpeg(jpeg.data(), jpeg.size(), fit, fit ? 2 : 0);
    ASSERT_NE(bitmap.stride, static_cast<size_t>(bitmap.width) * 3);
    for (int y = 0; y < bitmap.height; ++y) {
      for (size_t i = static_cast<size_t>(bitmap.width) * 3; i < bitmap.stride; ++i) {
        EXPECT_EQ(bitmap.Row(y)[i], 0) << "row " << y;
      }
    }
  }
}

}  // namespace
