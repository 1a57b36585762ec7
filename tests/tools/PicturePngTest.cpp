// PNG pictures read row by row: every kind of PNG gives the pixels a whole-picture reader gives,
// a shrunk one the area average of them, close to the resampler the other pictures go through;
// damage and the pixel limit are reported as for any picture.
#include "Picture.h"
#include "PicpackTestSupport.h"
#include "PictureTestPng.h"
#include "PngReader.h"

#include <base/AppError.h>
#include <package/JpegDecoder.h>

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_NO_PIC
#include <stb_image.h>
#include <stb_image_resize.h>

namespace {

// Three different values, so that mixed-up channels show in the blended pixels.
const uint8_t Background[3] = {40, 90, 200};

// The whole picture as a whole-picture reader gives it, 8-bit RGB over the background.
std::vector<uint8_t> WholePicture(const std::vector<uint8_t>& file, int& width, int& height) {
  int channels = 0;
  // Asking for 0 channels keeps the file's own number, 1 to 4, so transparency is still there to
  // be blended below. Samples of 16 bits come back as 8.
  stbi_uc* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height,
                                          &channels, 0);
  if (!pixels) return {};
  std::vector<uint8_t> rgb;
  for (int i = 0; i < width * height; ++i) {
    const stbi_uc* p = pixels + i * channels;
    // With one or two channels the first is grey and serves for red, green and blue; with two or
    // four the last is alpha. A picture without alpha counts as opaque, 255.
    const bool grey = channels <= 2, alpha = channels == 2 || channels == 4;
    const unsigned a = alpha ? p[channels - 1] : 255;
    for (int c = 0; c < 3; ++c) rgb.push_back(OverBackground(p[grey ? 0 : c], a, Background[c]));
  }
  stbi_image_free(pixels);
  return rgb;
}

// Differences over single channel bytes, in levels of 0 to 255, not over whole pixels.
struct Difference {
  int largest = 0;
  double mean = 0;
};

// Both pictures must have the same size and not be empty: b is read at a's indexes and the mean
// divides by a's size. For {10, 20, 30} and {10, 24, 32} the largest is 4 and the mean 2.
Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  Difference difference;
  for (size_t i = 0; i < a.size(); ++i) {
    const int d = std::abs(int(a[i]) - int(b[i]));
    difference.largest = std::max(difference.largest, d);
    difference.mean += d;
  }
  difference.mean /= double(a.size());
  return difference;
}

// The names become part of the test names, so they must be unique and hold just letters, digits
// and underscores.
const PngKind Kinds[] = {
    {"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false},
    {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
    {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
    {"rgb16_transparent", PNG_COLOR_TYPE_RGB, 16, false, true},
    {"rgb8_transparent", PNG_COLOR_TYPE_RGB, 8, false, true},
    {"grey1", PNG_COLOR_TYPE_GRAY, 1, false, false},
    {"grey2", PNG_COLOR_TYPE_GRAY, 2, false, false},
    {"grey4_transparent", PNG_COLOR_TYPE_GRAY, 4, false, true},
    {"grey8", PNG_COLOR_TYPE_GRAY, 8, false, false},
    {"grey16", PNG_COLOR_TYPE_GRAY, 16, false, false},
    {"grey_alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
    {"grey_alpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
    {"palette4", PNG_COLOR_TYPE_PALETTE, 4, false, false},
    {"palette8_alpha", PNG_COLOR_TYPE_PALETTE, 8, false, true},
    {"interlaced_rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
    {"interlaced_rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false},
    {"interlaced_grey2", PNG_COLOR_TYPE_GRAY, 2, true, false},
    {"interlaced_palette8_alpha", PNG_COLOR_TYPE_PALETTE, 8, true, true},
};

// Holds no state; the test body below runs once for each entry of Kinds.
class PngKindTest : public testing::TestWithParam<PngKind> {};

// The picture from stb_image serves twice: as the exact answer at full size, and as the
// resampler's input for the shrunk sizes.
TEST_P(PngKindTest, GivesTheWholePicturesPixelsAndShrinksCloseToTheResampler) {
  // Odd sizes, so that every interlace pass is partly filled and no shrink is a whole factor.
  const std::vector<uint8_t> file = WriteTestPng(GetParam(), 67, 45);
  int width = 0, height = 0;
  const std::vector<uint8_t> whole = WholePicture(file, width, height);
  // Also stops the test when stb_image could not read the file, since WholePicture then returns
  // nothing.
  ASSERT_EQ(whole.size(), size_t(67 * 45 * 3));
  // At its own size, the very same pixels.
  EXPECT_EQ(DecodePng(file, 67, 45, Background), whole);
  // Shrunk, the area average lies close to what the cubic resampler makes of the whole picture.
  for (auto [toWidth, toHeight] : {std::pair{29, 19}, std::pair{67, 20}, std::pair{5, 45}}) {
    // 67 x 20 keeps the width and 5 x 45 the height, so shrinking is tried in each direction alone
    // as well as in both.
    SCOPED_TRACE(std::to_string(toWidth) + "x" + std::to_string(toHeight));
    std::vector<uint8_t> resampled(size_t(toWidth) * toHeight * 3);
    ASSERT_TRUE(stbir_resize_uint8_generic(whole.data(), 67, 45, 0, resampled.data(), toWidth, toHeight, 0, 3,
                                           STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                                           STBIR_FILTER_CATMULLROM, STBIR_COLORSPACE_LINEAR, nullptr));
    const std::vector<uint8_t> shrunk = DecodePng(file, toWidth, toHeight, Background);
    // Must stop the test on a wrong size, because Compare reads both pictures by the size of the
    // first.
    ASSERT_EQ(shrunk.size(), resampled.size());
    const Difference difference = Compare(shrunk, resampled);
    // Below 8 bits the ramps are stairs, whose edges the two filters draw differently.
    const bool smooth = GetParam().bitDepth >= 8;
    EXPECT_LE(difference.largest, smooth ? 5 : 20);
    EXPECT_LE(difference.mean, smooth ? 0.5 : 2.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PngKindTest, testing::ValuesIn(Kinds),
                         [](const testing::TestParamInfo<PngKind>& info) { return info.param.name; });

// An 8-bit grey PNG of these rows.
std::vector<uint8_t> GreyPng(int width, const std::vector<uint8_t>& levels) {
  // Written as RGBA with equal colours and full alpha, so the background has no part in the
  // result. The levels must make whole rows, as the height is their number divided by the width.
  std::vector<uint8_t> rgba;
  for (uint8_t level : levels) rgba.insert(rgba.end(), {level, level, level, 255});
  return EncodeTestPng(width, static_cast<int>(levels.size()) / width, rgba);
}

TEST(PicturePngTest, EachShrunkPixelIsTheMeanOfTheAreaItCovers) {
  struct Case {
    const char* name;
    int width;
    std::vector<uint8_t> levels;  // rows of `width` grey levels
    int toWidth, toHeight;
    std::vector<uint8_t> expected;
  };
  // Three pixels into two give each result 1.5 pixels: (0 + 90 / 2) / 1.5 = 30 and (90 / 2 + 240)
  // / 1.5 = 190. Five rows into two give 2.5 rows: (10 + 20 + 30 / 2) / 2.5 = 18 and (30 / 2 + 40
  // + 50) / 2.5 = 42. The expected means are whole numbers, so the tests do not depend on how
  // halves are rounded.
  const Case cases[] = {
      // 2 x 2 blocks.
      {"halves", 4, {0, 40, 100, 100, 80, 120, 100, 100}, 2, 1, {60, 100}},
      // Three pixels into two: the middle one is split between them.
      {"thirds across", 3, {0, 90, 240}, 2, 1, {30, 190}},
      {"thirds down", 1, {0, 90, 240}, 1, 2, {30, 190}},
      // Five rows into two, and across unchanged.
      {"fifths down", 2, {10, 0, 20, 0, 30, 0, 40, 0, 50, 0}, 2, 2, {18, 0, 42, 0}},
      {"everything into one", 3, {0, 30, 60, 90, 120, 150}, 1, 1, {75}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int height = static_cast<int>(c.levels.size()) / c.width;
    std::vector<uint8_t> shrunk = DecodePng(GreyPng(c.width, c.levels), c.toWidth, c.toHeight, Background);
    std::vector<uint8_t> expected;
    // DecodePng gives RGB, so a grey level is expected three times over.
    for (uint8_t level : c.expected) expected.insert(expected.end(), {level, level, level});
    EXPECT_EQ(shrunk, expected) << c.width << "x" << height;
  }
}

TEST(PicturePngTest, AFittedInterlacedPngEndsUpAsTheSamePictureAsAPlainOne) {
  ConvertOptions options;
  options.fitWidth = 40;
  options.fitHeight = 40;
  std::vector<uint8_t> jpegs[2];
  for (bool interlaced : {false, true}) {
    PreparedPicture prepared =
        PreparePicture(WriteTestPng({"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, interlaced, false}, 120, 60), options);
    EXPECT_EQ(prepared.width, 40);
    EXPECT_EQ(prepared.height, 20);
    // Plain goes to index 0 and interlaced to 1. Comparing the finished JPEGs byte for byte leaves
    // no room for even a small difference in the encoded result.
    jpegs[interlaced] = prepared.jpeg;
  }
  EXPECT_EQ(jpegs[0], jpegs[1]);
}

TEST(PicturePngTest, DamagedPngsFailAsDamagedPictures) {
  const std::vector<uint8_t> file = WriteTestPng({"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false}, 64, 64);
  // Finds the chunk's type field: its length lies in the 4 bytes before, its data begins 4 bytes
  // after the start of the name.
  const size_t idat = std::string_view(reinterpret_cast<const char*>(file.data()), file.size()).find("IDAT");
  ASSERT_LT(idat + 6, file.size());
  // Keeps the chunk's start and 16 bytes of its data, so the header is whole but the pixels break
  // off.
  std::vector<uint8_t> truncated(file.begin(), file.begin() + static_cast<long>(idat + 20));
  std::vector<uint8_t> badStream = file;
  badStream.at(idat + 4) ^= 0xFF;  // the compressed stream's header
  // Ends just before the length field of the first IDAT; with an empty IEND chunk added, the file
  // is properly closed but has no picture data.
  std::vector<uint8_t> noPixels(file.begin(), file.begin() + static_cast<long>(idat - 4));
  std::vector<uint8_t> iend = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  noPixels.insert(noPixels.end(), iend.begin(), iend.end());
  for (const auto& [name, damaged] : {std::pair{"truncated", truncated}, std::pair{"bad stream", badStream},
                                      std::pair{"no pixels", noPixels}}) {
    SCOPED_TRACE(name);
    // 0 sets no fit box and 16 shrinks the 64 x 64 picture, so damage is met both at full size and
    // when shrinking.
    for (int fit : {0, 16}) {
      ConvertOptions options;
      options.fitWidth = options.fitHeight = fit;
      try {
        PreparePicture(damaged, options);
        ADD_FAILURE() << "accepted";
      } catch (const AppError& error) {
        // Finding the text at position 0 checks the beginning alone; the reason in the brackets
        // may differ from one damage to another.
        EXPECT_EQ(std::string(error.what()).rfind("it is a damaged picture (", 0), 0u) << error.what();
      }
    }
  }
}

TEST(PicturePngTest, APngOverThePixelLimitIsRefusedBeforeItIsRead) {
  // The header of 9000 x 7000 pixels, and pixels for far fewer.
  std::vector<uint8_t> file = WriteTestPng({"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false}, 16, 16);
  // Big-endian width and height, 0x2328 = 9000 and 0x1B58 = 7000: 63 million pixels against a
  // limit of 50 million. They sit at offset 16, after the 8-byte signature and the length and type
  // of the header chunk.
  const uint8_t size[8] = {0, 0, 0x23, 0x28, 0, 0, 0x1B, 0x58};
  std::copy(size, size + 8, file.begin() + 16);
  for (int fit : {0, 3840}) {
    ConvertOptions options;
    options.fitWidth = fit;
    // The limit is on the picture's own pixels, so a fit box that would make the result small must
    // not let it through.
    options.fitHeight = fit ? 2160 : 0;
    options.maxPixels = 50'000'000;
    try {
      PreparePicture(file, options);
      ADD_FAILURE() << "accepted";
    } catch (const AppError& error) {
      EXPECT_NE(std::string(error.what()).find("9000 x 7000 pixels, more than the 50 megapixels"),
                std::string::npos) << error.what();
    }
  }
}

TEST(PicturePngTest, TheCostOfAFittedPngFollowsItsWidthUnlessItIsInterlaced) {
  ConvertOptions options;
  options.fitWidth = 3840;
  options.fitHeight = 2160;
  std::vector<uint8_t> header = WriteTestPng({"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false}, 16, 16);
  const uint8_t size[8] = {0, 0, 0x27, 0x10, 0, 0, 0x27, 0x10};  // 10000 x 10000
  std::copy(size, size + 8, header.begin() + 16);
  // A square picture fits the box by its height, giving 2160 x 2160 pixels of 3 bytes, 13,996,800
  // bytes in all.
  const uint64_t fitted = 2160ull * 2160ull * 3;
  const uint64_t plain = ReadPictureHeader(header, false, options).decodeBytes;
  EXPECT_GE(plain, fitted);
  // Room for working rows besides the result, yet at about 42 million bytes far below the 300
  // million of the whole picture in RGB.
  EXPECT_LT(plain, 3 * fitted);
  // The interlace byte follows width, height, bit depth, colour type, compression and filter: 16 +
  // 4 + 4 + 4 = 28. Adam7 spreads a row's pixels over several passes, so the estimate must cover
  // the whole picture.
  header[28] = 1;  // Adam7
  EXPECT_GE(ReadPictureHeader(header, false, options).decodeBytes, 10000ull * 10000ull * 3);
}

}  // namespace
