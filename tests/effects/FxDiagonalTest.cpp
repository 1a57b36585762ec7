// The edge-case sequences of effects 18 to 26.
#include <gtest/gtest.h>

#include "FxTestSupport.h"

namespace {

// Compares the order in which effects 18 to 26 copy their boxes with fixed lists, then checks
// coverage on further grids by counts alone. Each case hands its effect and grid to RecordBoxes,
// while Issued reduces the list to the boxes that really copy, so a list may name column 0. Order
// and repeats both matter in that comparison.
struct DiagonalCase {
  int effect, C, R;
  Boxes listed;  // as listed, including boxes that copy nothing
};

// GoogleTest finds this operator through the namespace of DiagonalCase, so the two must stay
// together; without it a failing case is printed as raw bytes.
std::ostream& operator<<(std::ostream& os, const DiagonalCase& d) {
  return os << "effect " << d.effect << " C=" << d.C << " R=" << d.R;
}

class FxDiagonalSequence : public ::testing::TestWithParam<DiagonalCase> {};

TEST_P(FxDiagonalSequence, MatchesTheTable) {
  const DiagonalCase& d = GetParam();
  EXPECT_EQ(RecordBoxes(static_cast<uint8_t>(d.effect), d.C, d.R), Issued(d.listed, d.C, d.R));
}

// Boxes are {column, row}. Effect 18 on 3 x 2 moves by column plus row: 2, 3, 3, 4, 4, 5. Effect
// 22 takes whole diagonals from both ends, sums 2, 5, 3, 4, then back 4, 3, 5, 2, so its 12
// entries are the 6 boxes twice. Effect 25 on 1 x 1 names {0, 1}, which copies nothing, and leaves
// three copies of {1, 1}.
INSTANTIATE_TEST_SUITE_P(
    DiagonalEdgeCases, FxDiagonalSequence,
    ::testing::Values(
        DiagonalCase{18, 3, 2, {{1, 1}, {2, 1}, {1, 2}, {3, 1}, {2, 2}, {3, 2}}},
        DiagonalCase{19, 3, 2, {{1, 2}, {1, 1}, {2, 2}, {2, 1}, {3, 2}, {3, 1}}},
        DiagonalCase{19, 1, 3, {{1, 3}, {1, 2}, {1, 1}}},
        DiagonalCase{20, 3, 2, {{3, 1}, {2, 1}, {3, 2}, {1, 1}, {2, 2}, {1, 2}}},
        DiagonalCase{21, 3, 2, {{3, 2}, {3, 1}, {2, 2}, {2, 1}, {1, 2}, {1, 1}}},
        DiagonalCase{22, 3, 2, {{1, 1}, {3, 2}, {2, 1}, {1, 2}, {3, 1}, {2, 2},
                                {3, 1}, {2, 2}, {2, 1}, {1, 2}, {3, 2}, {1, 1}}},
        DiagonalCase{23, 3, 2, {{3, 1}, {1, 2}, {2, 1}, {3, 2}, {1, 1}, {2, 2},
                                {1, 1}, {2, 2}, {2, 1}, {3, 2}, {1, 2}, {3, 1}}},
        DiagonalCase{23, 1, 2, {{1, 1}, {1, 2}, {1, 2}, {1, 1}}},
        DiagonalCase{24, 4, 3, {{3, 1}, {2, 2}, {1, 3}, {3, 1}, {2, 2}, {1, 3}, {2, 1}, {1, 2},
                                {4, 1}, {3, 2}, {2, 3}, {1, 1}, {4, 2}, {3, 3}, {1, 1}, {4, 3}}},
        DiagonalCase{25, 4, 3, {{1, 1}, {2, 2}, {3, 3}, {1, 1}, {2, 2}, {3, 3}, {1, 2}, {2, 3},
                                {2, 1}, {3, 2}, {4, 3}, {1, 3}, {3, 1}, {4, 2}, {1, 3}, {4, 1}}},
        DiagonalCase{25, 3, 4, {{1, 2}, {2, 3}, {3, 4}, {0, 1}, {1, 2}, {2, 3}, {3, 4}, {1, 3},
                                {2, 4}, {1, 1}, {2, 2}, {3, 3}, {1, 4}, {2, 1}, {3, 2}, {1, 4},
                                {3, 1}}},
        DiagonalCase{25, 1, 1, {{1, 1}, {0, 1}, {1, 1}, {1, 1}}},
        DiagonalCase{26, 2, 2, {{1, 1}, {2, 2}, {2, 1}, {1, 2}, {1, 1}, {2, 1}, {1, 2}, {1, 1},
                                {2, 2}, {1, 1}, {2, 2}, {1, 1}, {1, 1}, {1, 1}, {2, 2}, {2, 1}}},
        DiagonalCase{26, 4, 3, {{1, 1}, {4, 3}, {4, 1}, {1, 3}, {2, 1}, {1, 2}, {4, 2},
                                {3, 3}, {3, 1}, {4, 2}, {1, 2}, {2, 3}, {2, 2}, {3, 2},
                                {2, 3}, {2, 1}, {3, 2}, {4, 3}, {2, 2}, {3, 3}, {2, 2},
                                {2, 2}, {2, 2}, {3, 3}, {3, 2}, {4, 3}}}));

// Effects 18 to 21 copy every box once, 22 and 23 twice; 24 to 26 at least once. Checked on
// thin grids (C or R of 1) and on the original's largest grid and past it.
TEST(FxDiagonal, EveryEffectEndsAndCoversTheGrid) {
  const std::vector<std::pair<int, int>> grids = {{1, 1}, {1, 2}, {2, 1}, {1, 9}, {9, 1},
                                                  {255, 255}, {255, 3}, {3, 255}, {256, 257},
                                                  {385, 217}};
  for (int effect = 18; effect <= 26; ++effect)
    for (const auto& [C, R] : grids) {
      size_t strays = 0;
      for (int n : BoxCounts(static_cast<uint8_t>(effect), C, R, 2, &strays)) {
        // The chain needs no braces because GoogleTest's macros guard against a dangling else.
        // ASSERT leaves the test at the first wrong box, which avoids thousands of messages on a
        // large grid.
        if (effect <= 21) ASSERT_EQ(n, 1) << "effect " << effect << " C=" << C << " R=" << R;
        else if (effect <= 23) ASSERT_EQ(n, 2) << "effect " << effect << " C=" << C << " R=" << R;
        else ASSERT_GE(n, 1) << "effect " << effect << " C=" << C << " R=" << R;
      }
      ASSERT_EQ(strays, 0u);
    }
}

}  // namespace
