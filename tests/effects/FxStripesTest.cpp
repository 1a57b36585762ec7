// The edge cases of effects 27 to 33, written out as box sequences, and the rest steps
// that reveal the columns or rows the bands of effects 27 to 32 leave uncovered.
#include <gtest/gtest.h>

#include "FxTestSupport.h"

namespace {

struct StripeCase {
  const char* what;
  int effect, C, R;
  Boxes listed;  // including the boxes past the grid that copy nothing
};

std::ostream& operator<<(std::ostream& os, const StripeCase& s) { return os << s.what; }

class FxStripeSequence : public ::testing::TestWithParam<StripeCase> {};

TEST_P(FxStripeSequence, MatchesTheTable) {
  const StripeCase& s = GetParam();
  EXPECT_EQ(RecordBoxes(static_cast<uint8_t>(s.effect), s.C, s.R), Issued(s.listed, s.C, s.R));
}

INSTANTIATE_TEST_SUITE_P(
    StripeEdgeCases, FxStripeSequence,
    ::testing::Values(
        // q = 2 (1.5 to even); band 4 is columns 7 and 8, past the grid.
        StripeCase{"27 C=6", 27, 6, 2,
                   {{1, 1}, {3, 2}, {5, 1}, {7, 2}, {2, 1}, {4, 2}, {6, 1}, {8, 2},
                    {1, 2}, {3, 1}, {5, 2}, {7, 1}, {2, 2}, {4, 1}, {6, 2}, {8, 1}}},
        // p = 4; band 2 is columns 5 to 8, column 8 past the grid.
        StripeCase{"29 C=7", 29, 7, 2,
                   {{1, 1}, {5, 2}, {2, 1}, {6, 2}, {3, 1}, {7, 2}, {4, 1}, {8, 2},
                    {1, 2}, {5, 1}, {2, 2}, {6, 1}, {3, 2}, {7, 1}, {4, 2}, {8, 1}}},
        // p = 2; columns 1 and 2 from the top, 3 and 4 from the bottom, column 4 past the grid.
        StripeCase{"29 C=3", 29, 3, 2,
                   {{1, 1}, {3, 2}, {2, 1}, {4, 2}, {1, 2}, {3, 1}, {2, 2}, {4, 1}}},
        // q = 4, five passes; the fifth copies rows 5 and 9 on the left, -1 and 3 on the right.
        StripeCase{"31 R=7", 31, 2, 7,
                   {{1, 1}, {1, 5}, {2, 3}, {2, 7}, {1, 2}, {1, 6}, {2, 2}, {2, 6},
                    {1, 3}, {1, 7}, {2, 1}, {2, 5}, {1, 4}, {1, 8}, {2, 0}, {2, 4},
                    {1, 5}, {1, 9}, {2, -1}, {2, 3}}},
        // q = 2, three passes; the middle row 3 is filled from both sides.
        StripeCase{"31 R=5", 31, 2, 5,
                   {{1, 1}, {1, 3}, {2, 3}, {2, 5}, {1, 2}, {1, 4}, {2, 2}, {2, 4},
                    {1, 3}, {1, 5}, {2, 1}, {2, 3}}},
        // t = 1, p = 2: step 1 fills the whole grid, step 2 copies row 1 again and row 3.
        StripeCase{"32 R=2 C=4", 32, 4, 2,
                   {{2, 1}, {3, 1}, {2, 2}, {3, 2}, {1, 1}, {4, 1}, {1, 2}, {4, 2},
                    {1, 1}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 3}, {4, 1}, {4, 3}}},
        // t = 0: step 1 copies nothing; step 2 copies rows 0 and 1 from both ends inward.
        StripeCase{"33 R=1", 33, 4, 1,
                   {{1, 0}, {4, 0}, {1, 1}, {4, 1}, {2, 0}, {3, 0}, {2, 1}, {3, 1},
                    {3, 0}, {2, 0}, {3, 1}, {2, 1}}},
        // p = 0: step 2 has a single pass copying box (1, j) twice for each j.
        StripeCase{"33 C=1", 33, 1, 3,
                   {{1, 1}, {1, 3}, {1, 1}, {1, 1}, {1, 2}, {1, 2}, {1, 3}, {1, 3}}},
        // t = 1, p = 2: rows 1 and 4, then rows 1 to 3 in columns 1 and 5, 2 and 4, 3 and 3.
        StripeCase{"33 R=4 C=5", 33, 5, 4,
                   {{1, 1}, {1, 4}, {2, 1}, {2, 4}, {3, 1}, {3, 4}, {4, 1}, {4, 4}, {5, 1}, {5, 4},
                    {1, 1}, {5, 1}, {1, 2}, {5, 2}, {1, 3}, {5, 3},
                    {2, 1}, {4, 1}, {2, 2}, {4, 2}, {2, 3}, {4, 3},
                    {3, 1}, {3, 1}, {3, 2}, {3, 2}, {3, 3}, {3, 3}}},

        // Rest steps (our decision): the uncovered columns or rows are revealed after the
        // specified steps, in the effect's own direction.
        // 27, C = 9: q = 2 covers columns 1 to 8; column 9 follows top-down, like bands 1 and 3.
        StripeCase{"27 C=9 rest", 27, 9, 2,
                   {{1, 1}, {3, 2}, {5, 1}, {7, 2}, {2, 1}, {4, 2}, {6, 1}, {8, 2},
                    {1, 2}, {3, 1}, {5, 2}, {7, 1}, {2, 2}, {4, 1}, {6, 2}, {8, 1},
                    {9, 1}, {9, 2}}},
        // 27, C = 2: q = 0, the bands copy nothing; the rest fills the grid top-down.
        StripeCase{"27 C=2 rest", 27, 2, 2, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
        // 28, R = 9: q = 2 covers rows 1 to 8; row 9 follows left to right.
        StripeCase{"28 R=9 rest", 28, 2, 9,
                   {{1, 1}, {2, 3}, {1, 5}, {2, 7}, {1, 2}, {2, 4}, {1, 6}, {2, 8},
                    {2, 1}, {1, 3}, {2, 5}, {1, 7}, {2, 2}, {1, 4}, {2, 6}, {1, 8},
                    {1, 9}, {2, 9}}},
        // 29, C = 5: p = 2 covers columns 1 to 4; column 5 follows top-down.
        StripeCase{"29 C=5 rest", 29, 5, 2,
                   {{1, 1}, {3, 2}, {2, 1}, {4, 2}, {1, 2}, {3, 1}, {2, 2}, {4, 1},
                    {5, 1}, {5, 2}}},
        // 29, C = 1: p = 0; the single column fills top-down.
        StripeCase{"29 C=1 rest", 29, 1, 3, {{1, 1}, {1, 2}, {1, 3}}},
        // 30, R = 5: q = 2 covers rows 1 to 4; row 5 follows left to right.
        StripeCase{"30 R=5 rest", 30, 2, 5,
                   {{1, 1}, {2, 3}, {1, 2}, {2, 4}, {2, 1}, {1, 3}, {2, 2}, {1, 4},
                    {1, 5}, {2, 5}}},
        // 30, R = 1: q = 0; the single row fills left to right.
        StripeCase{"30 R=1 rest", 30, 3, 1, {{1, 1}, {2, 1}, {3, 1}}},
        // 31, C = 5: p = 2 covers columns 1 to 4; column 5 fills like the right half, upward
        // with its two fronts.
        StripeCase{"31 C=5 rest", 31, 5, 3,
                   {{1, 1}, {1, 3}, {3, 1}, {3, 3}, {2, 1}, {2, 3}, {4, 1}, {4, 3},
                    {1, 2}, {1, 4}, {3, 0}, {3, 2}, {2, 2}, {2, 4}, {4, 0}, {4, 2},
                    {1, 3}, {1, 5}, {3, -1}, {3, 1}, {2, 3}, {2, 5}, {4, -1}, {4, 1},
                    {5, 1}, {5, 3}, {5, 0}, {5, 2}, {5, -1}, {5, 1}}},
        // 31, C = 1: p = 0; the column fills upward.
        StripeCase{"31 C=1 rest", 31, 1, 2, {{1, 1}, {1, 2}, {1, 0}, {1, 1}}},
        // 32, R = 4, C = 5: t = 1, p = 2. Then column 5 of the middle band (rows 1 to 2), then
        // row 4, continuing both steps outward.
        StripeCase{"32 R=4 C=5 rest", 32, 5, 4,
                   {{2, 1}, {3, 1}, {2, 2}, {3, 2}, {1, 1}, {4, 1}, {1, 2}, {4, 2},
                    {1, 1}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 3}, {4, 1}, {4, 3}, {5, 1}, {5, 3},
                    {5, 1}, {5, 2},
                    {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}}},
        // 32, R = 1: t = 0, nothing as specified (the middle band is row 0); the rest fills
        // row 1 left to right.
        StripeCase{"32 R=1 rest", 32, 3, 1,
                   {{2, 0}, {3, 0}, {1, 0}, {4, 0}, {1, 1}, {2, 1}, {3, 1}}}));

}  // namespace
