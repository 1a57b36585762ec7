// The edge-case sequences of effects 1 to 8. Steps written (0) in the reference lists name column
// or row 0 and copy nothing; they are written here as 0 and dropped by Issued(), since the
// routine does not issue them.
#include <gtest/gtest.h>

#include "FxTestSupport.h"

namespace {

TEST(FxTypical, Effect1On3By2) {
  EXPECT_EQ(RecordBoxes(1, 3, 2), (Boxes{{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}}));
}

TEST(FxTypical, Effect2On3By2) {
  EXPECT_EQ(RecordBoxes(2, 3, 2), (Boxes{{3, 1}, {3, 2}, {2, 1}, {2, 2}, {1, 1}, {1, 2}}));
}

TEST(FxTypical, Effect3On3By2) {
  EXPECT_EQ(RecordBoxes(3, 3, 2), (Boxes{{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}}));
}

TEST(FxTypical, Effect4On3By2) {
  EXPECT_EQ(RecordBoxes(4, 3, 2), (Boxes{{1, 2}, {2, 2}, {3, 2}, {1, 1}, {2, 1}, {3, 1}}));
}

struct LineCase {
  int effect;
  int count;               // C for effects 5 and 6, R for effects 7 and 8
  std::vector<int> lines;  // columns or rows in step order; 0 copies nothing
};

class FxWipeSequence : public ::testing::TestWithParam<LineCase> {};

TEST_P(FxWipeSequence, MatchesTheTable) {
  const LineCase& p = GetParam();
  const int other = 3;  // R for the column wipes, C for the row wipes
  if (p.effect == 5 || p.effect == 6) {
    EXPECT_EQ(RecordBoxes(static_cast<uint8_t>(p.effect), p.count, other),
              Issued(ColumnsDown(p.lines, other), p.count, other));
  } else {
    EXPECT_EQ(RecordBoxes(static_cast<uint8_t>(p.effect), other, p.count),
              Issued(RowsRight(p.lines, other), other, p.count));
  }
}

INSTANTIATE_TEST_SUITE_P(
    WipeEdgeCases, FxWipeSequence,
    ::testing::Values(
        // Effect 5, columns
        LineCase{5, 1, {1, 1}}, LineCase{5, 4, {1, 4, 2, 3, 3, 2}},
        LineCase{5, 5, {1, 5, 2, 4, 3, 3}}, LineCase{5, 7, {1, 7, 2, 6, 3, 5, 4, 4, 5, 3}},
        LineCase{5, 8, {1, 8, 2, 7, 3, 6, 4, 5, 5, 4}},
        // Effect 6, columns
        LineCase{6, 1, {0, 1, 1}}, LineCase{6, 2, {1, 1, 2}}, LineCase{6, 3, {2, 1, 3}},
        LineCase{6, 4, {2, 2, 3, 1, 4}}, LineCase{6, 5, {2, 3, 3, 2, 4, 1, 5}},
        LineCase{6, 7, {4, 3, 5, 2, 6, 1, 7}},
        // Effect 7, rows
        LineCase{7, 3, {1, 3, 2, 2, 3, 1}},
        // Effect 8, rows
        LineCase{8, 1, {1, 0, 1, 0, 1}}, LineCase{8, 3, {1, 2, 1, 0, 3}},
        LineCase{8, 4, {2, 2, 2, 1, 3, 1, 0, 4}},
        LineCase{8, 5, {3, 2, 3, 2, 3, 2, 1, 4, 1, 0, 5}}));

// "Every one of effects 1 to 8 leaves every box of the grid copied, for every C and R from 1 to
// 255": every C against a spread of R and the other way round (the full square is covered at
// pixel level for smaller grids in FxCoverageTest).
TEST(FxTypical, EveryBoxCopiedUpTo255) {
  for (int effect = 1; effect <= 8; ++effect)
    for (int n = 1; n <= 255; ++n)
      for (int m : {1, 2, 3, 4, 5, 254, 255})
        for (int swap = 0; swap < 2; ++swap) {
          const int C = swap ? m : n, R = swap ? n : m;
          size_t strays = 0;
          for (int k : BoxCounts(static_cast<uint8_t>(effect), C, R, 2, &strays))
            ASSERT_GE(k, 1) << "effect " << effect << " C=" << C << " R=" << R;
          ASSERT_EQ(strays, 0u);
        }
}

}  // namespace
