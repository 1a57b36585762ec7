// The backdrop's gradient bands for the client heights a screen gives.
#include "setup/Gradient.h"

#include <gtest/gtest.h>

namespace {

// The band colour a person sees on row y of a client area of height H, or -1 for none.
int GreenAtRow(int32_t clientHeight, int32_t y) {
  const uint16_t h = GradientBandHeight(clientHeight);
  int green = -1;
  for (int i = 0; i < kGradientBands; ++i) {
    GradientBand band = GradientBandAt(i, h);
    if (y >= band.top && y < band.bottom && y < clientHeight) green = band.green;
  }
  return green;
}

TEST(GradientTest, BandHeightIsTheCeilingOfAFraction256th) {
  struct Case {
    int32_t clientHeight;
    uint16_t bandHeight;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {255, 1}, {256, 1}, {257, 2}, {600, 3}, {768, 3},
                        {1030, 5}, {1080, 5}, {2160, 9}, {-5, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(GradientBandHeight(c.clientHeight), c.bandHeight) << c.clientHeight;
  }
}

TEST(GradientTest, VisibleBandsForScreenHeights) {
  struct Case {
    int32_t clientHeight;
    int topGreen, lowestRowGreen;
  };
  // 768: 3-pixel bands fill exactly, band 255 ends at the bottom edge. 600: bands 0 to 199 show.
  // 256: one band per row. The others are Wine's backdrop client heights on common screens.
  const Case cases[] = {{768, 0, 255}, {600, 0, 199}, {256, 0, 255}, {1, 0, 0},
                        {745, 0, 248}, {1057, 0, 211}};
  for (const Case& c : cases) {
    EXPECT_EQ(GreenAtRow(c.clientHeight, 0), c.topGreen) << c.clientHeight;
    EXPECT_EQ(GreenAtRow(c.clientHeight, c.clientHeight - 1), c.lowestRowGreen) << c.clientHeight;
  }
  EXPECT_EQ(GradientBandAt(255, 3).bottom, 768);
  EXPECT_EQ(GreenAtRow(600, 597), 199);
  EXPECT_EQ(GreenAtRow(256, 100), 100);
}

TEST(GradientTest, ZeroHeightDrawsNothing) {
  for (int i = 0; i < kGradientBands; ++i) {
    GradientBand band = GradientBandAt(i, GradientBandHeight(0));
    EXPECT_EQ(band.top, band.bottom) << i;
  }
}

TEST(GradientTest, ProductsDoNotWrapIn16Bits) {
  // A very tall client area: 256 bands of 300 rows reach past 65535.
  EXPECT_EQ(GradientBandAt(255, 300).top, 76500);
  EXPECT_EQ(GradientBandAt(255, 300).bottom, 76800);
}

}  // namespace
