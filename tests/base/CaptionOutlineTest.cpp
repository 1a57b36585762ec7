#include <base/CaptionOutline.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

TEST(CaptionOutlineColor, DarkBehindLightTextLightBehindDark) {
  struct Case {
    uint32_t text, outline;
  };
  const Case cases[] = {
      {0xFFFFFF, 0x000000}, {0x00FFFF, 0x000000},  // white, yellow
      {0x00FF00, 0x000000}, {0xC0C0C0, 0x000000},  // lime, silver
      {0x000000, 0xFFFFFF}, {0x800000, 0xFFFFFF},  // black, navy
      {0x0000FF, 0xFFFFFF}, {0xFF0000, 0xFFFFFF},  // red, blue: dark by luminance
      {0x808080, 0x000000}, {0x7F7F7F, 0xFFFFFF},  // the middle grey decides
  };
  for (const Case& c : cases) EXPECT_EQ(CaptionOutlineColor(c.text), c.outline) << std::hex << c.text;
}

TEST(CaptionOutlineReach, GrowsWithTheLineAndIsNeverLessThanTwo) {
  EXPECT_EQ(CaptionOutlineReach(0), 2);
  EXPECT_EQ(CaptionOutlineReach(16), 2);   // 13-pixel text
  EXPECT_EQ(CaptionOutlineReach(48), 4);   // 40-pixel text
  EXPECT_EQ(CaptionOutlineReach(97), 8);   // the same at 192 DPI
  EXPECT_EQ(CaptionOutlineReach(480), 40);
}

// A one-pixel vertical stroke in the middle of an area: the shade is full beside it, fades
// outwards, is the same on both sides and stops at the reach.
TEST(CaptionOutlineAlpha, SpreadsTheGlyphsByTheReachWithASoftEdge) {
  for (int reach : {2, 4, 8}) {
    SCOPED_TRACE(reach);
    const int w = 61, h = 61, mid = 30;
    std::vector<uint8_t> coverage(w * h, 0);
    for (int y = 15; y < 46; ++y) coverage[y * w + mid] = 255;
    const std::vector<uint8_t> alpha = CaptionOutlineAlpha(coverage, w, h, reach);
    ASSERT_EQ(alpha.size(), coverage.size());
    const int y = mid;
    for (int d = 1; d <= reach / 2; ++d) EXPECT_EQ(alpha[y * w + mid + d], 255) << d;
    for (int d = 1; d < 2 * reach; ++d) {
      EXPECT_EQ(alpha[y * w + mid + d], alpha[y * w + mid - d]) << d;
      EXPECT_GE(alpha[y * w + mid + d], alpha[y * w + mid + d + 1]) << d;
    }
    EXPECT_GT(alpha[y * w + mid + reach], 0);
    EXPECT_EQ(alpha[y * w + mid + reach + 1], 0);
    // Above and below the stroke's ends as far, and nowhere further.
    EXPECT_GT(alpha[(15 - reach) * w + mid], 0);
    EXPECT_EQ(alpha[(15 - reach - 1) * w + mid], 0);
    EXPECT_GT(alpha[(45 + reach) * w + mid], 0);
    EXPECT_EQ(alpha[(45 + reach + 1) * w + mid], 0);
  }
}

TEST(CaptionOutlineAlpha, NoTextNoShadeAndGlyphsAtTheEdgeStayInside) {
  const std::vector<uint8_t> none = CaptionOutlineAlpha(std::vector<uint8_t>(30 * 10, 0), 30, 10, 4);
  for (uint8_t a : none) EXPECT_EQ(a, 0);
  // Coverage in the corner pixel: the shade is there, within the area, and the sums do not wrap.
  std::vector<uint8_t> corner(30 * 10, 0);
  corner[0] = 255;
  const std::vector<uint8_t> alpha = CaptionOutlineAlpha(corner, 30, 10, 4);
  EXPECT_GT(alpha[0], 0);
  EXPECT_EQ(alpha[29], 0);
  EXPECT_EQ(alpha[9 * 30], 0);
  // A full area is fully shaded, but for the pixels whose filter reaches past its edge.
  const std::vector<uint8_t> full = CaptionOutlineAlpha(std::vector<uint8_t>(8 * 8, 255), 8, 8, 2);
  for (int y = 1; y < 7; ++y) {
    for (int x = 1; x < 7; ++x) EXPECT_EQ(full[y * 8 + x], 255) << x << "," << y;
  }
}

}  // namespace
