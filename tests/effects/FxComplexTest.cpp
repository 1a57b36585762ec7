// The edge-case sequences of effects 9 to 17.
#include <gtest/gtest.h>

#include "FxTestSupport.h"

namespace {

TEST(FxComplex, Effect9On3By3) {
  EXPECT_EQ(RecordBoxes(9, 3, 3),
            (Boxes{{1, 1}, {3, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {1, 2}, {3, 3}}));
}

TEST(FxComplex, Effect9On2By4) {
  EXPECT_EQ(RecordBoxes(9, 2, 4),
            (Boxes{{1, 1}, {2, 2}, {1, 3}, {2, 4}, {2, 1}, {1, 2}, {2, 3}, {1, 4}}));
}

TEST(FxComplex, Effect10On3By3) {
  EXPECT_EQ(RecordBoxes(10, 3, 3),
            (Boxes{{1, 1}, {2, 3}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 1}, {3, 3}}));
}

TEST(FxComplex, Effect11On2By3) {
  EXPECT_EQ(RecordBoxes(11, 2, 3), (Boxes{{1, 1}, {1, 3}, {2, 1}, {2, 3}, {1, 2}, {2, 2}}));
}

TEST(FxComplex, Effect12On3By2) {
  EXPECT_EQ(RecordBoxes(12, 3, 2), (Boxes{{1, 1}, {3, 1}, {1, 2}, {3, 2}, {2, 1}, {2, 2}}));
}

TEST(FxComplex, Effect13On2By4) {
  EXPECT_EQ(RecordBoxes(13, 2, 4),
            (Boxes{{1, 1}, {1, 3}, {2, 1}, {2, 3}, {2, 2}, {2, 4}, {1, 2}, {1, 4}}));
}

TEST(FxComplex, Effect14On4By2) {
  EXPECT_EQ(RecordBoxes(14, 4, 2),
            (Boxes{{1, 1}, {3, 1}, {1, 2}, {3, 2}, {2, 2}, {4, 2}, {2, 1}, {4, 1}}));
}

TEST(FxComplex, Effects9To14WithOneRowOrColumnOnlyOddSweep) {
  // R = 1: only row 1; every box once, in a single left-to-right pass for 9, 11 and 13.
  EXPECT_EQ(RecordBoxes(9, 4, 1), (Boxes{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));
  EXPECT_EQ(RecordBoxes(11, 4, 1), (Boxes{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));
  EXPECT_EQ(RecordBoxes(13, 4, 1), (Boxes{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));
  EXPECT_EQ(RecordBoxes(10, 1, 4), (Boxes{{1, 1}, {1, 2}, {1, 3}, {1, 4}}));
  EXPECT_EQ(RecordBoxes(12, 1, 4), (Boxes{{1, 1}, {1, 2}, {1, 3}, {1, 4}}));
  EXPECT_EQ(RecordBoxes(14, 1, 4), (Boxes{{1, 1}, {1, 2}, {1, 3}, {1, 4}}));
}

TEST(FxComplex, Effects9To14On255By255CopyEveryBoxOnce) {
  for (int effect = 9; effect <= 14; ++effect)
    for (const auto& [C, R] : std::vector<std::pair<int, int>>{{255, 255}, {254, 255}, {255, 254}, {385, 217}}) {
      size_t strays = 0;
      for (int n : BoxCounts(static_cast<uint8_t>(effect), C, R, 2, &strays))
        ASSERT_EQ(n, 1) << "effect " << effect << " C=" << C << " R=" << R;
      ASSERT_EQ(strays, 0u);
    }
}

// The blinds. The reference line positions run up to and including H (or W), one row past the
// area, and effect 17's past the area's shorter side; the routine does not copy those (they lie
// outside the area). So each table is the reference list with the outside lines dropped.
FxCopy HLine(int y, int W) { return FxCopy{{0, y, W, y + 1}, {0, y, W, y + 1}}; }
FxCopy VLine(int x, int H) { return FxCopy{{x, 0, x + 1, H}, {x, 0, x + 1, H}}; }

std::vector<FxCopy> InsideOnly(const std::vector<FxCopy>& listed, int W, int H) {
  std::vector<FxCopy> out;
  for (const FxCopy& c : listed)
    if (InsideArea(c.dst, W, H)) out.push_back(c);
  return out;
}

TEST(FxComplex, Effect15On9By9At5) {
  const int W = 10, H = 10;
  std::vector<FxCopy> listed;
  for (int y : {0, 5, 10, 1, 6, 2, 7, 3, 8, 4, 9}) listed.push_back(HLine(y, W));
  const auto expected = InsideOnly(listed, W, H);
  EXPECT_EQ(expected.size(), 10u);  // y = 10 dropped
  EXPECT_EQ(FxRecordEffect(15, FxRect{0, 0, 9, 9}, 5), expected);
}

TEST(FxComplex, Effect16On11By9At5) {
  const int W = 12, H = 10;
  std::vector<FxCopy> listed;
  for (int x : {0, 5, 10, 1, 6, 11, 2, 7, 12, 3, 8, 4, 9}) listed.push_back(VLine(x, H));
  const auto expected = InsideOnly(listed, W, H);
  EXPECT_EQ(expected.size(), 12u);  // x = 12 dropped
  EXPECT_EQ(FxRecordEffect(16, FxRect{0, 0, 11, 9}, 5), expected);
}

TEST(FxComplex, Effect17On11By6At5) {
  const int W = 12, H = 7;
  std::vector<FxCopy> listed;
  for (int v : {0, 5, 10, 1, 6, 11, 2, 7, 12, 3, 8, 4, 9}) {
    listed.push_back(VLine(v, H));
    listed.push_back(HLine(v, W));
  }
  const auto expected = InsideOnly(listed, W, H);
  EXPECT_EQ(expected.size(), 12u + 7u);  // every pixel column and row of the area once
  EXPECT_EQ(FxRecordEffect(17, FxRect{0, 0, 11, 6}, 5), expected);
}

TEST(FxComplex, Effect15AtBoxWidth255) {
  // H = 11: passes 1 to 12 name one line each (y = 0 to 11), y = 11 lies outside the area;
  // passes 13 to 255 name none.
  const int W = 11, H = 11;
  std::vector<FxCopy> listed;
  for (int y = 0; y <= 11; ++y) listed.push_back(HLine(y, W));
  EXPECT_EQ(FxRecordEffect(15, FxRect{0, 0, 10, 10}, 255), InsideOnly(listed, W, H));
}

}  // namespace
