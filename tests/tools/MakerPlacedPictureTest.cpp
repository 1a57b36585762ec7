// The effect preview's pictures placed as the show places them, over the show's background.
#include <gtest/gtest.h>

#include <maker/PlacedPicture.h>

namespace {
using maker::PlacedPicture;

constexpr uint8_t Red[3] = {200, 0, 0};
constexpr uint8_t Blue[3] = {0, 0, 255};

// A 16 × 12 thumbnail holding a picture of `width` × `height` in `rgb`, centred on black bars.
Bitmap24 Thumbnail(int width, int height, const uint8_t rgb[3]) {
  Bitmap24 thumb(16, 12);
  for (int y = (12 - height) / 2; y < (12 + height) / 2; ++y) {
    for (int x = (16 - width) / 2; x < (16 + width) / 2; ++x) {
      uint8_t* p = thumb.Row(y) + 3 * x;
      p[0] = rgb[2], p[1] = rgb[1], p[2] = rgb[0];
    }
  }
  return thumb;
}

bool Is(const Bitmap24& b, int x, int y, const uint8_t rgb[3]) {
  const uint8_t* p = b.Row(y) + 3 * x;
  return p[0] == rgb[2] && p[1] == rgb[1] && p[2] == rgb[0];
}

TEST(MakerPlacedPicture, TheThumbnailsBarsAreLeftOut) {
  const maker::PictureArea upright = maker::ThumbnailPictureArea(Thumbnail(8, 12, Red));
  EXPECT_EQ((std::vector<int>{upright.left, upright.top, upright.width, upright.height}),
            (std::vector<int>{4, 0, 8, 12}));
  const maker::PictureArea wide = maker::ThumbnailPictureArea(Thumbnail(16, 6, Red));
  EXPECT_EQ((std::vector<int>{wide.left, wide.top, wide.width, wide.height}), (std::vector<int>{0, 3, 16, 6}));
}

TEST(MakerPlacedPicture, EachPlacementDrawsThePictureWhereTheShowWould) {
  // An upright picture (8 × 12 in the thumbnail) in a 32 × 18 preview on blue.
  struct Case {
    Placement placement;
    int pictureWidth, pictureHeight;
    std::vector<std::pair<int, int>> red, blue;
  };
  const Case cases[] = {
      // Fit: 12 × 18 in the middle, background beside it.
      {Placement::Fit, 0, 0, {{16, 9}, {10, 0}, {21, 17}}, {{2, 9}, {9, 9}, {22, 9}}},
      // Fill: 32 wide, cut at the top and bottom: no background.
      {Placement::Fill, 0, 0, {{0, 0}, {31, 17}, {16, 9}}, {}},
      // Stretched over the whole preview.
      {Placement::Stretched, 0, 0, {{0, 0}, {31, 17}}, {}},
      // Centred: its 720 × 480 pixels (as the header gives them, before the picture is turned
      // upright) at the preview's scale of a 1920 screen (32 / 1920): 8 × 12 in its middle.
      {Placement::Centred, 720, 480, {{12, 3}, {19, 14}}, {{11, 9}, {20, 9}, {16, 2}, {16, 15}}},
      // Centred, its size not known yet: as Fit.
      {Placement::Centred, 0, 0, {{16, 9}, {10, 0}}, {{2, 9}}},
  };
  for (const Case& c : cases) {
    const Bitmap24 placed = PlacedPicture(Thumbnail(8, 12, Red), c.placement, c.pictureWidth, c.pictureHeight, 32, 18, Blue);
    ASSERT_EQ(placed.width, 32);
    ASSERT_EQ(placed.height, 18);
    for (auto [x, y] : c.red) EXPECT_TRUE(Is(placed, x, y, Red)) << static_cast<int>(c.placement) << " " << x << "," << y;
    for (auto [x, y] : c.blue) EXPECT_TRUE(Is(placed, x, y, Blue)) << static_cast<int>(c.placement) << " " << x << "," << y;
  }
}

TEST(MakerPlacedPicture, NoPictureYetShowsTheBackground) {
  const Bitmap24 placed = PlacedPicture(Bitmap24(), Placement::Fit, 0, 0, 8, 6, Blue);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_TRUE(Is(placed, x, y, Blue));
  }
}

}  // namespace
