// picpack setup's default logo: the 350 x 200 frame filled by the show's first picture, whatever
// its shape, its middle kept; a logo chosen as a picture file of any kind picpack reads.
#include "Commands.h"
#include "PicpackTestSupport.h"
#include "SetupCommand.h"

#include <base/AppError.h>
#include <package/BmpFile.h>
#include <package/PackageWriter.h>
#include <package/ByteSource.h>
#include <package/SetupPackage.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

const Rgb Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, White{255, 255, 255},
    Yellow{230, 230, 0};

struct LogoCase {
  const char* name;
  int width, height;
};
void PrintTo(const LogoCase& c, std::ostream* out) { *out << c.name; }

// The quarters of the picture in its middle, framed by a yellow margin of a tenth of its longer
// side on both ends of that side: a centred crop never reaches the margin.
PixelFunction FramedQuarters(int margin, bool wide) {
  return [margin, wide](int x, int y, int width, int height) {
    const int along = wide ? x : y, length = wide ? width : height;
    if (along < margin || along >= length - margin) return Yellow;
    return wide ? Quarters(x - margin, y, width - 2 * margin, height)
                : Quarters(x, y - margin, width, height - 2 * margin);
  };
}

class DefaultLogoTest : public testing::TestWithParam<LogoCase> {};

TEST_P(DefaultLogoTest, FillsTheFrameWithThePicturesMiddle) {
  ScratchFolder scratch;
  const LogoCase& c = GetParam();
  const bool wide = c.width * 200 > c.height * 350;
  const int margin = (wide ? c.width : c.height) / 10;
  WriteTestFile(scratch / "Show/a.jpg",
                EncodeTestJpeg(MakePixels(c.width, c.height, FramedQuarters(margin, wide))));
  const std::string saver = (scratch / "Show.scr").u8string();
  std::string err;
  ASSERT_EQ(RunBuild({"-e", WriteTestEngine(scratch).u8string(), "-o", saver, "-q",
                      (scratch / "Show").u8string()},
                     &err),
            0)
      << err;
  std::vector<uint8_t> installer = {'M', 'Z'};
  WriteTestFile(scratch / "Setup.exe", installer);
  std::vector<std::string> args = {
      "setup", "--setup", (scratch / "Setup.exe").u8string(),    "--payload",
      saver,   "-o",      (scratch / "ShowSetup.exe").u8string()};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  ASSERT_EQ(RunSetupCommand(static_cast<int>(argv.size()), argv.data()), 0);

  const std::vector<uint8_t> logo =
      ReadSetupBackdrop(MemoryByteSource(ReadTestFile(scratch / "ShowSetup.exe"))).logo;
  const BmpLayout bmp = CheckBmpFile(logo.data(), logo.size());
  ASSERT_EQ(bmp.width, 350);
  ASSERT_EQ(bmp.height, 200);
  ASSERT_EQ(bmp.bitCount, 24);
  auto pixel = [&](int x, int y) {
    const size_t row = static_cast<size_t>(bmp.topDown ? y : bmp.height - 1 - y);
    const uint8_t* p =
        &logo[bmp.pixelOffset + row * Bitmap24::StrideFor(bmp.width) + 3 * size_t(x)];
    return Rgb{p[2], p[1], p[0]};
  };
  // Every pixel of the outermost rows and columns is picture: no black bar, no margin.
  for (int x = 0; x < 350; ++x) {
    for (int y : {0, 199}) {
      const Rgb p = pixel(x, y);
      EXPECT_GT(p.r + p.g + p.b, 60) << x << "," << y;
      EXPECT_FALSE(Near(p, Yellow, 60)) << x << "," << y;
    }
  }
  for (int y = 0; y < 200; ++y) {
    for (int x : {0, 349}) {
      const Rgb p = pixel(x, y);
      EXPECT_GT(p.r + p.g + p.b, 60) << x << "," << y;
      EXPECT_FALSE(Near(p, Yellow, 60)) << x << "," << y;
    }
  }
  // The middle of the picture: its four quarters meet in the middle of the logo.
  EXPECT_TRUE(Near(pixel(2, 2), Red, 40));
  EXPECT_TRUE(Near(pixel(347, 2), Green, 40));
  EXPECT_TRUE(Near(pixel(2, 197), Blue, 40));
  EXPECT_TRUE(Near(pixel(347, 197), White, 40));
  EXPECT_TRUE(Near(pixel(150, 80), Red, 40));
  EXPECT_TRUE(Near(pixel(200, 80), Green, 40));
  EXPECT_TRUE(Near(pixel(150, 120), Blue, 40));
  EXPECT_TRUE(Near(pixel(200, 120), White, 40));
}

const LogoCase LogoCases[] = {
    {"wide", 1000, 200},      // as high as the frame: cut at the sides
    {"tall", 200, 1000},      // enlarged to the frame's width, cut at top and bottom
    {"small_wide", 120, 40},  // enlarged to the frame's height, cut at the sides
};

INSTANTIATE_TEST_SUITE_P(Cases, DefaultLogoTest, testing::ValuesIn(LogoCases),
                         [](const testing::TestParamInfo<LogoCase>& info) {
                           return std::string(info.param.name);
                         });

// A logo chosen as a file: a BMP that Setup shows is kept byte for byte; other pictures are made
// upright and fitted in 800 x 600; anything else is refused at once, with the file's name and why.
struct LogoFileCase {
  const char* name;
  std::function<std::vector<uint8_t>()> file;
  int width, height;     // of the logo made; 0: refused
  const char* reason;    // part of the refusal
};
void PrintTo(const LogoFileCase& c, std::ostream* out) { *out << c.name; }

class LogoFromFileTest : public testing::TestWithParam<LogoFileCase> {};

TEST_P(LogoFromFileTest, TakesPicturesAndRefusesTheRestWithItsReason) {
  ScratchFolder scratch;
  const LogoFileCase& c = GetParam();
  const std::vector<uint8_t> file = c.file();
  WriteTestFile(scratch / "logo", file);
  if (c.width == 0) {
    try {
      SetupLogoFromFile(scratch / "logo");
      ADD_FAILURE() << "accepted";
    } catch (const AppError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind((scratch / "logo").u8string() + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    return;
  }
  const std::vector<uint8_t> logo = SetupLogoFromFile(scratch / "logo");
  const BmpLayout bmp = CheckBmpFile(logo.data(), logo.size());
  EXPECT_EQ(bmp.width, c.width);
  EXPECT_EQ(bmp.height, c.height);
  if (file[0] == 'B' && file[1] == 'M') {
    EXPECT_EQ(logo, file);
    return;
  }
  // Upright, whole: red top left, white bottom right.
  auto pixel = [&](int x, int y) {
    const size_t row = static_cast<size_t>(bmp.topDown ? y : bmp.height - 1 - y);
    const uint8_t* p = &logo[bmp.pixelOffset + row * Bitmap24::StrideFor(bmp.width) + 3 * size_t(x)];
    return Rgb{p[2], p[1], p[0]};
  };
  EXPECT_TRUE(Near(pixel(2, 2), Red, 40));
  EXPECT_TRUE(Near(pixel(c.width - 3, c.height - 3), White, 40));
}

std::vector<uint8_t> QuarterJpeg(int width, int height) { return EncodeTestJpeg(MakePixels(width, height, Quarters)); }

std::vector<uint8_t> QuarterPng(int width, int height) {
  const RgbPixels rgb = MakePixels(width, height, Quarters);
  std::vector<uint8_t> rgba;
  for (size_t i = 0; i < rgb.bytes.size(); i += 3) rgba.insert(rgba.end(), {rgb.bytes[i], rgb.bytes[i + 1], rgb.bytes[i + 2], 255});
  return EncodeTestPng(width, height, rgba);
}

const LogoFileCase LogoFileCases[] = {
    {"bmp", [] { return EncodeBmp24(Bitmap24(40, 30)); }, 40, 30, ""},
    {"jpeg", [] { return QuarterJpeg(120, 80); }, 120, 80, ""},
    {"jpeg_on_its_side", [] { return EncodeTestJpeg(StoredForOrientation(MakePixels(120, 80, Quarters), 6), 6); },
     120, 80, ""},
    {"large_png", [] { return QuarterPng(1600, 1000); }, 800, 500, ""},
    {"text", [] { return std::vector<uint8_t>{'l', 'o', 'g', 'o', '\n'}; }, 0, 0,
     "it is not a picture picpack can read"},
    {"damaged_jpeg", [] {
       std::vector<uint8_t> jpeg = QuarterJpeg(120, 80);
       jpeg.resize(jpeg.size() / 2);
       return jpeg;
     }, 0, 0, "damaged"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LogoFromFileTest, testing::ValuesIn(LogoFileCases),
                         [](const testing::TestParamInfo<LogoFileCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
