#include <gtest/gtest.h>
#include <package/PictureView.h>

#include <cstdlib>
#include <limits>
#include <random>

#include "PackageTestSupport.h"
#include "PictureViewReference.h"

namespace {

Bitmap24 RandomPicture(int width, int height, std::mt19937& random) {
  Bitmap24 picture(width, height);
  for (uint8_t& byte : picture.pixels) byte = static_cast<uint8_t>(random());
  return picture;
}

bool Inside(const PixelRect& place, int x, int y) {
  return x >= place.left && x < place.left + place.width && y >= place.top &&
         y < place.top + place.height;
}

// Every byte of `after` outside `place` (row padding included) is as it was in `before`.
void ExpectUntouchedOutside(const Bitmap24& before, const Bitmap24& after, const PixelRect& place) {
  ASSERT_EQ(before.pixels.size(), after.pixels.size());
  for (int y = 0; y < after.height; ++y) {
    for (size_t byte = 0; byte < after.stride; ++byte) {
      const int x = static_cast<int>(byte / 3);
      if (x < after.width && Inside(place, x, y)) continue;
      ASSERT_EQ(after.Row(y)[byte], before.Row(y)[byte]) << "byte " << byte << " of row " << y;
    }
  }
}

// Draws the view both ways into copies of `target` and expects every byte within one level,
// and nothing outside the rectangle changed.
void ExpectMatchesReference(const Bitmap24& source, const PictureWindow& window,
                            const Bitmap24& target, const PixelRect& place) {
  Bitmap24 fast = target;
  Bitmap24 exact = target;
  DrawPictureView(source, window, fast, place);
  DrawPictureViewReference(source, window, exact, place);
  int worst = 0;
  for (size_t i = 0; i < fast.pixels.size(); ++i)
    worst = std::max(worst, std::abs(fast.pixels[i] - exact.pixels[i]));
  EXPECT_LE(worst, 1) << "window " << window.left << ", " << window.top << ", " << window.width
                      << " x " << window.height;
  ExpectUntouchedOutside(target, fast, place);
}

struct ViewCase {
  const char* name;
  int sourceWidth, sourceHeight;
  int shownWidth, shownHeight;  // the rectangle
  double zoom;                  // rectangle pixels per window pixel
};

const ViewCase ViewCases[] = {
    {"one pixel shown from one pixel", 1, 1, 1, 1, 1.0},
    {"one pixel picture filling a rectangle", 1, 1, 9, 5, 1.0},
    {"one pixel shown from a picture", 17, 9, 1, 1, 0.5},
    {"odd widths with padded rows", 13, 7, 11, 6, 1.0},
    {"slightly enlarged", 61, 35, 53, 31, 1.1},
    {"slightly reduced", 61, 35, 47, 29, 0.9},
    {"doubled", 40, 30, 61, 45, 2.0},
    {"halved", 90, 70, 37, 29, 0.5},
    {"wide rows at the size shown", 257, 5, 241, 5, 1.0},
    {"reduced to a quarter", 120, 40, 29, 9, 0.25},
};

class PictureViewTest : public testing::TestWithParam<ViewCase> {};

// Random windows at the case's zoom anywhere over the picture, partly beyond its edges too,
// drawn into a rectangle of a larger target filled with other bytes.
TEST_P(PictureViewTest, MatchesTheExactBlendWithinOneLevel) {
  const ViewCase& c = GetParam();
  std::mt19937 random(1234);
  const Bitmap24 source = RandomPicture(c.sourceWidth, c.sourceHeight, random);
  const Bitmap24 target = RandomPicture(c.shownWidth + 3, c.shownHeight + 2, random);
  const PixelRect place{2, 1, c.shownWidth, c.shownHeight};
  const double width = c.shownWidth / c.zoom;
  const double height = c.shownHeight / c.zoom;
  std::uniform_real_distribution<double> left(-1.5, c.sourceWidth - width + 1.5);
  std::uniform_real_distribution<double> top(-1.5, c.sourceHeight - height + 1.5);
  for (int n = 0; n < 25; ++n) {
    ExpectMatchesReference(source, {left(random), top(random), width, height}, target, place);
  }
  // The whole picture, and a window just inside its edges.
  ExpectMatchesReference(source, {0, 0, double(c.sourceWidth), double(c.sourceHeight)}, target,
                         place);
  ExpectMatchesReference(source, {0.25, 0.75, c.sourceWidth - 0.5, c.sourceHeight - 1.0}, target,
                         place);
}

// A 32-bit screen buffer gets the same B, G, R as a 24-bit picture, and a clip keeps every
// pixel outside it (and outside the rectangle) as it was, whole pixels of four bytes.
TEST_P(PictureViewTest, FourBytePixelsAndAClipGiveTheSamePixelsWhereTheyAreDrawn) {
  const ViewCase& c = GetParam();
  std::mt19937 random(99);
  const Bitmap24 source = RandomPicture(c.sourceWidth, c.sourceHeight, random);
  const PixelRect place{2, 1, c.shownWidth, c.shownHeight};
  const int width = c.shownWidth + 3, height = c.shownHeight + 2;
  const PictureWindow window{0.3, -0.4, c.shownWidth / c.zoom, c.shownHeight / c.zoom};
  Bitmap24 reference(width, height);
  DrawPictureView(source, window, reference, place);
  const PixelRect clips[] = {{0, 0, width, height}, {3, 2, c.shownWidth / 2 + 1, c.shownHeight},
                             {place.left + c.shownWidth - 1, 0, 5, 1}};
  for (const PixelRect& clip : clips) {
    std::vector<uint8_t> plane(static_cast<size_t>(4 * width * height) + 16, 0xA5);
    const PixelPlane target{plane.data(), 4 * width, width, height, 4};
    Bitmap24 from = source;
    DrawPictureView(PixelPlane::Of(from), window, target, place, &clip);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint8_t* got = plane.data() + 4 * (y * width + x);
        const bool drawn = Inside(place, x, y) && Inside(clip, x, y);
        for (int ch = 0; ch < 3; ++ch) {
          ASSERT_EQ(got[ch], drawn ? reference.Row(y)[3 * x + ch] : 0xA5)
              << "pixel " << x << ", " << y << " channel " << ch;
        }
        if (!drawn) {
          ASSERT_EQ(got[3], 0xA5) << "pixel " << x << ", " << y;
        }
      }
    }
    for (size_t i = static_cast<size_t>(4 * width * height); i < plane.size(); ++i) {
      ASSERT_EQ(plane[i], 0xA5) << "past the plane";
    }
  }
}

// Each instruction set this build and processor have gives the plain code's B, G, R bytes
// everywhere in targets of 3 and 4 bytes a pixel, at random windows reaching past the picture's
// edges.
TEST_P(PictureViewTest, EveryInstructionSetGivesThePlainCodesPixels) {
  const ViewCase& c = GetParam();
  std::mt19937 random(77);
  Bitmap24 source = RandomPicture(c.sourceWidth, c.sourceHeight, random);
  const PixelRect place{2, 1, c.shownWidth, c.shownHeight};
  const int width = c.shownWidth + 3, height = c.shownHeight + 2;
  const auto draw = [&](PictureViewCode code, const PictureWindow& window, int bytes) {
    CapPictureViewCode(code);
    std::vector<uint8_t> plane(static_cast<size_t>(bytes * width * height), 0xA5);
    const PixelPlane target{plane.data(), bytes * width, width, height, bytes};
    DrawPictureView(PixelPlane::Of(source), window, target, place);
    for (size_t i = 3; bytes == 4 && i < plane.size(); i += 4) plane[i] = 0;  // left as it comes
    return plane;
  };
  std::uniform_real_distribution<double> offset(-1.5, 1.5);
  for (const PictureViewCode code :
       {PictureViewCode::Sse2, PictureViewCode::Ssse3, PictureViewCode::Avx2}) {
    if (CapPictureViewCode(code) != code) continue;  // not in this build or processor
    for (int n = 0; n < 10; ++n) {
      // From the bottom left corner to the top right one.
      const double across = c.shownWidth / c.zoom, down = c.shownHeight / c.zoom;
      const PictureWindow window{offset(random) + (c.sourceWidth - across) * n / 9,
                                 offset(random) + (c.sourceHeight - down) * (9 - n) / 9, across,
                                 down};
      for (const int bytes : {3, 4}) {
        EXPECT_EQ(draw(code, window, bytes), draw(PictureViewCode::Plain, window, bytes))
            << "code " << static_cast<int>(code) << ", " << bytes << " bytes a pixel, window "
            << window.left << ", " << window.top;
      }
    }
  }
  CapPictureViewCode(PictureViewCode::Avx2);
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureViewTest, testing::ValuesIn(ViewCases), CaseName());

TEST(PictureViewTest, AWindowAtWholePixelsAndTheSameSizeCopiesThePicture) {
  std::mt19937 random(7);
  const Bitmap24 source = RandomPicture(37, 23, random);
  Bitmap24 target(25, 18);
  DrawPictureView(source, {5, 3, 20, 15}, target, {2, 1, 20, 15});
  for (int y = 0; y < 15; ++y) {
    for (int byte = 0; byte < 3 * 20; ++byte) {
      ASSERT_EQ(target.Row(1 + y)[6 + byte], source.Row(3 + y)[15 + byte])
          << "byte " << byte << " of row " << y;
    }
  }
}

// A black picture with a white right half (or bottom half) seen through a window moved on by
// quarter pixels: the pixel at the edge brightens a quarter of the way each step, not at once.
TEST(PictureViewTest, QuarterPixelMovesBlendTheNeighboursInSteps) {
  for (const bool across : {true, false}) {
    Bitmap24 source(8, 8);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        if ((across ? x : y) >= 4) std::fill_n(source.Row(y) + 3 * x, 3, uint8_t{255});
      }
    }
    for (int quarter = 0; quarter <= 4; ++quarter) {
      const double shift = quarter / 4.0;
      const PictureWindow window{across ? shift : 0.0, across ? 0.0 : shift, 8, 8};
      Bitmap24 target(8, 8);
      DrawPictureView(source, window, target, {0, 0, 8, 8});
      const int expected = (255 * quarter + 2) / 4;
      const uint8_t* edge = across ? target.Row(5) + 3 * 3 : target.Row(3) + 3 * 5;
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(edge[c], expected, 1)
            << (across ? "across" : "down") << ", " << quarter << " quarters";
      }
    }
  }
}

TEST(PictureViewTest, AFlatPictureStaysExactlyFlatAtAnyWindow) {
  std::mt19937 random(99);
  std::uniform_real_distribution<double> offset(-3, 40);
  std::uniform_real_distribution<double> zoom(0.5, 2.0);
  for (const uint8_t level : {uint8_t{0}, uint8_t{1}, uint8_t{127}, uint8_t{254}, uint8_t{255}}) {
    const Bitmap24 source = Filled(51, 43, level, 255 - level, 77);
    for (int n = 0; n < 10; ++n) {
      Bitmap24 target(33, 21);
      const double scale = zoom(random);
      DrawPictureView(source, {offset(random), offset(random), 33 / scale, 21 / scale}, target,
                      {0, 0, 33, 21});
      for (int y = 0; y < 21; ++y) {
        for (int x = 0; x < 33; ++x) {
          const uint8_t* pixel = target.Row(y) + 3 * x;
          ASSERT_EQ(pixel[0], level);
          ASSERT_EQ(pixel[1], 255 - level);
          ASSERT_EQ(pixel[2], 77);
        }
      }
    }
  }
}

// A rectangle partly beyond every edge of the target writes only the part inside, with the
// pixels it would have there if the target were larger.
TEST(PictureViewTest, ARectangleBeyondTheTargetIsCutToIt) {
  std::mt19937 random(5);
  const Bitmap24 source = RandomPicture(40, 30, random);
  const Bitmap24 target = RandomPicture(21, 13, random);
  const PictureWindow window{3.3, 2.7, 30.5, 21.25};
  for (const PixelRect place :
       {PixelRect{-5, -4, 31, 22}, PixelRect{10, 6, 31, 22}, PixelRect{-7, 3, 40, 5}}) {
    ExpectMatchesReference(source, window, target, place);
    Bitmap24 whole(place.width, place.height);
    DrawPictureView(source, window, whole, {0, 0, place.width, place.height});
    Bitmap24 cut = target;
    DrawPictureView(source, window, cut, place);
    for (int y = std::max(0, place.top); y < std::min(target.height, place.top + place.height);
         ++y) {
      for (int x = std::max(0, place.left); x < std::min(target.width, place.left + place.width);
           ++x) {
        for (int c = 0; c < 3; ++c) {
          ASSERT_EQ(cut.Row(y)[3 * x + c], whole.Row(y - place.top)[3 * (x - place.left) + c]);
        }
      }
    }
  }
}

// A rectangle of nearly the largest size, nearly all of it above and left of the target: the
// target holds its last pixels, which show the picture's last pixel.
TEST(PictureViewTest, AHugeRectangleMostlyOutsideTheTargetShowsItsOwnCorner) {
  std::mt19937 random(8);
  const Bitmap24 source = RandomPicture(6, 5, random);
  Bitmap24 target(10, 10);
  const int huge = std::numeric_limits<int>::max() - 10;
  DrawPictureView(source, {0, 0, 6, 5}, target, {10 - huge, 10 - huge, huge, huge});
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      for (int c = 0; c < 3; ++c) ASSERT_EQ(target.Row(y)[3 * x + c], source.Row(4)[3 * 5 + c]);
    }
  }
}

TEST(PictureViewTest, NothingIsDrawnWithoutAPictureARectangleOrAWindow) {
  std::mt19937 random(3);
  const Bitmap24 source = RandomPicture(10, 10, random);
  const Bitmap24 target = RandomPicture(10, 10, random);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Attempt {
    Bitmap24 picture;
    PictureWindow window;
    PixelRect place;
  };
  const Attempt attempts[] = {
      {Bitmap24(), {0, 0, 10, 10}, {0, 0, 10, 10}},   {source, {0, 0, 0, 10}, {0, 0, 10, 10}},
      {source, {0, 0, 10, -1}, {0, 0, 10, 10}},       {source, {nan, 0, 10, 10}, {0, 0, 10, 10}},
      {source, {0, 0, infinity, 10}, {0, 0, 10, 10}}, {source, {0, 0, 10, 10}, {0, 0, 0, 10}},
      {source, {0, 0, 10, 10}, {10, 0, 5, 5}},        {source, {0, 0, 10, 10}, {-5, -5, 5, 20}},
  };
  for (const Attempt& attempt : attempts) {
    Bitmap24 drawn = target;
    DrawPictureView(attempt.picture, attempt.window, drawn, attempt.place);
    EXPECT_EQ(drawn.pixels, target.pixels);
  }
}

}  // namespace
