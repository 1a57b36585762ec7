// The effect preview's pictures placed as the show places them, over the show's background.
#include <gtest/gtest.h>

#include <engine/PictureMotion.h>
#include <maker/PlacedPicture.h>
#include <package/PictureView.h>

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

namespace {

TEST(MakerPlacedPicture, AMovingPictureMovesWithinThePartOfItThePlacementShows) {
  // The upright 8 x 12 picture of the cases above in a 32 x 18 preview: where it stands and the
  // part of the picture shown there.
  struct Case {
    Placement placement;
    int pictureWidth, pictureHeight;
    PixelRect place;
    PictureWindow shown;
  };
  const Case cases[] = {
      {Placement::Fit, 0, 0, {10, 0, 12, 18}, {0, 0, 8, 12}},
      // 32 x 48 reaching 15 rows past each edge: the middle 4.5 rows of the picture are shown.
      {Placement::Fill, 0, 0, {0, 0, 32, 18}, {0, 3.75, 8, 4.5}},
      {Placement::Stretched, 0, 0, {0, 0, 32, 18}, {0, 0, 8, 12}},
      {Placement::Centred, 720, 480, {12, 3, 8, 12}, {0, 0, 8, 12}},
  };
  const Bitmap24 thumbnail = Thumbnail(8, 12, Red);
  for (const Case& c : cases) {
    const std::string what = std::to_string(static_cast<int>(c.placement));
    const maker::PlacedView view = maker::PlacedViewOf(thumbnail, c.placement, c.pictureWidth, c.pictureHeight, 32, 18);
    EXPECT_EQ((std::vector<int>{view.picture.width, view.picture.height}), (std::vector<int>{8, 12})) << what;
    EXPECT_EQ((std::vector<int>{view.place.left, view.place.top, view.place.width, view.place.height}),
              (std::vector<int>{c.place.left, c.place.top, c.place.width, c.place.height})) << what;
    EXPECT_EQ((std::vector<double>{view.shown.left, view.shown.top, view.shown.width, view.shown.height}),
              (std::vector<double>{c.shown.left, c.shown.top, c.shown.width, c.shown.height})) << what;
    // Every move of every kind, drawn over the placed picture at its start, middle and end,
    // covers the same rectangle with the picture alone: never a black bar, never the background.
    const Bitmap24 placed = PlacedPicture(thumbnail, c.placement, c.pictureWidth, c.pictureHeight, 32, 18, Blue);
    const ViewWindow shown{view.shown.left, view.shown.top, view.shown.width, view.shown.height};
    for (PictureMotion kind : {PictureMotion::Zoom, PictureMotion::Pan, PictureMotion::KenBurns}) {
      for (int move = 0; move < MotionMoveCount(kind); ++move) {
        for (double t : {0.0, 0.5, 1.0}) {
          const ViewWindow w = WindowAt(MotionPathOf(kind, move, shown), t);
          Bitmap24 frame = placed;
          DrawPictureView(view.picture, PictureWindow{w.left, w.top, w.width, w.height}, frame, view.place);
          EXPECT_EQ(frame.pixels, placed.pixels) << what << " " << MotionValue(kind) << " " << move << " at " << t;
        }
      }
    }
  }
  EXPECT_EQ(maker::PlacedViewOf(Bitmap24(), Placement::Fit, 0, 0, 32, 18).place.width, 0);
}

}  // namespace
