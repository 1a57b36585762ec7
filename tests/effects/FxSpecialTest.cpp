// The edge cases of effects 34 to 41.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include <effects/FxRandom.h>

#include "FxTestSupport.h"

namespace {

// Splits effect 34's copies into its lines: each line is a whole column downward (R boxes) or
// a whole row rightward (C boxes). Returns false when the copies are not such lines.
struct Line {
  bool row;
  int index;
};
bool SplitLines(const Boxes& boxes, int C, int R, std::vector<Line>* lines) {
  size_t i = 0;
  while (i < boxes.size()) {
    const Box first = boxes[i];
    // A column entry c copies (c, 1) .. (c, R); a row entry r copies (1, r) .. (C, r). With
    // C = 1 or R = 1 the two look alike for one box; prefer the column reading then, which
    // the counts below still tell apart.
    bool asColumn = first.r == 1 && i + R <= boxes.size();
    for (int r = 1; asColumn && r <= R; ++r) asColumn = boxes[i + r - 1] == (Box{first.c, r});
    if (asColumn) {
      lines->push_back(Line{false, first.c});
      i += R;
      continue;
    }
    bool asRow = first.c == 1 && i + C <= boxes.size();
    for (int c = 1; asRow && c <= C; ++c) asRow = boxes[i + c - 1] == (Box{c, first.r});
    if (!asRow) return false;
    lines->push_back(Line{true, first.r});
    i += C;
  }
  return true;
}

TEST(FxSpecial, Effect34On161By121DrawsEveryLineOnce) {
  SeedFxRandom(1234);
  const int C = 161, R = 121;
  const Boxes boxes = RecordBoxes(34, C, R, 2);
  EXPECT_EQ(boxes.size(), 2u * C * R);  // every box twice
  std::vector<Line> lines;
  ASSERT_TRUE(SplitLines(boxes, C, R, &lines));
  ASSERT_EQ(lines.size(), 282u);
  std::set<int> columns, rows;
  for (const Line& l : lines) (l.row ? rows : columns).insert(l.index);
  EXPECT_EQ(columns.size(), static_cast<size_t>(C));
  EXPECT_EQ(rows.size(), static_cast<size_t>(R));
  EXPECT_EQ(*columns.begin(), 1);
  EXPECT_EQ(*columns.rbegin(), C);
  EXPECT_EQ(*rows.begin(), 1);
  EXPECT_EQ(*rows.rbegin(), R);
}

TEST(FxSpecial, Effect34LinesOnLargeGrids) {
  // Past the original's 8-bit entries: 385 + 217 lines on a 1920 by 1080 screen at width 5.
  SeedFxRandom(99);
  const auto copies = FxRecordEffect(34, FxRect{0, 0, 1920, 1080}, 5);
  EXPECT_EQ(copies.size(), 2u * 385 * 217);
  std::map<std::pair<int, int>, int> count;
  for (const FxCopy& c : copies) ++count[{c.dst.left, c.dst.top}];
  EXPECT_EQ(count.size(), 385u * 217u);
  for (const auto& kv : count) ASSERT_EQ(kv.second, 2);
}

TEST(FxSpecial, Effect34OrderDiffersBetweenSeedsAndRepeatsForOneSeed) {
  SeedFxRandom(1);
  const Boxes a = RecordBoxes(34, 20, 15);
  SeedFxRandom(2);
  const Boxes b = RecordBoxes(34, 20, 15);
  SeedFxRandom(1);
  const Boxes c = RecordBoxes(34, 20, 15);
  EXPECT_NE(a, b);
  EXPECT_EQ(a, c);
}

TEST(FxSpecial, Effect35On1By1IsOneCopy) {
  EXPECT_EQ(RecordBoxes(35, 1, 1), (Boxes{{1, 1}}));
}

TEST(FxSpecial, Effect35CopiesEveryBoxOnce) {
  for (const auto& [C, R] : std::vector<std::pair<int, int>>{{1, 7}, {7, 1}, {12, 9}, {256, 255}}) {
    SeedFxRandom(static_cast<uint32_t>(C * 1000 + R));
    std::vector<int> count(static_cast<size_t>(C) * R, 0);
    for (const Box& b : RecordBoxes(35, C, R, 2)) {
      ASSERT_TRUE(b.c >= 1 && b.c <= C && b.r >= 1 && b.r <= R);
      ++count[static_cast<size_t>(b.r - 1) * C + (b.c - 1)];
    }
    for (int n : count) ASSERT_EQ(n, 1) << "C=" << C << " R=" << R;
  }
}

TEST(FxSpecial, Effect35OnAFullScreenCopiesEveryBoxOnce) {
  SeedFxRandom(7);
  const auto copies = FxRecordEffect(35, FxRect{0, 0, 3840, 2160}, 4);
  EXPECT_EQ(copies.size(), 961u * 541u);
  std::vector<char> seen(961 * 541, 0);
  for (const FxCopy& c : copies) {
    const size_t i = static_cast<size_t>(c.dst.top / 4) * 961 + c.dst.left / 4;
    ASSERT_FALSE(seen[i]);
    seen[i] = 1;
  }
}

TEST(FxSpecial, Effect35OrderDiffersBetweenSeedsAndRepeatsForOneSeed) {
  SeedFxRandom(1);
  const Boxes a = RecordBoxes(35, 20, 15);
  SeedFxRandom(2);
  const Boxes b = RecordBoxes(35, 20, 15);
  SeedFxRandom(1);
  const Boxes c = RecordBoxes(35, 20, 15);
  EXPECT_NE(a, b);
  EXPECT_EQ(a, c);
  // Unseeded further calls go on drawing from the same generator: a new order each time.
  EXPECT_NE(RecordBoxes(35, 20, 15), RecordBoxes(35, 20, 15));
}

TEST(FxSpecial, Effect35FirstBoxIsSpreadOverTheGrid) {
  // Every box is about equally likely to come first (the removal is swap-with-last, the pick
  // uniform). 3 x 2 grid, 6000 plays: each box first about 1000 times.
  SeedFxRandom(42);
  std::map<std::pair<int, int>, int> first;
  for (int i = 0; i < 6000; ++i) {
    const Boxes b = RecordBoxes(35, 3, 2);
    ++first[{b[0].c, b[0].r}];
  }
  ASSERT_EQ(first.size(), 6u);
  for (const auto& kv : first) {
    EXPECT_GT(kv.second, 850);
    EXPECT_LT(kv.second, 1150);
  }
}

TEST(FxSpecial, Effect36On3By2) {
  EXPECT_EQ(RecordBoxes(36, 3, 2), (Boxes{{1, 1}, {3, 1}, {2, 2}, {2, 1}, {1, 2}, {3, 2}}));
}

std::vector<std::pair<int, int>> StripSequence(int bw, int height) {
  // Reads effect 37's copies as (source row strip, destination row strip).
  std::vector<std::pair<int, int>> out;
  const int W = 3 * bw;
  for (const FxCopy& c : FxRecordEffect(37, FxRect{0, 0, W - 1, height}, static_cast<uint8_t>(bw))) {
    EXPECT_EQ(c.dst.left, 0);
    EXPECT_EQ(c.dst.right, W);
    EXPECT_EQ(c.src.left, 0);
    EXPECT_EQ(c.src.right, W);
    out.push_back({c.src.top / bw + 1, c.dst.top / bw + 1});
  }
  return out;
}

TEST(FxSpecial, Effect37On3Rows) {
  EXPECT_EQ(StripSequence(4, 3 * 4 - 1),
            (std::vector<std::pair<int, int>>{{3, 1}, {3, 2}, {3, 3}, {2, 1}, {2, 2}, {1, 1}}));
}

TEST(FxSpecial, Effect37On1Row) {
  EXPECT_EQ(StripSequence(4, 3), (std::vector<std::pair<int, int>>{{1, 1}}));
}

TEST(FxSpecial, Effect37StretchesTheShortLastRow) {
  // Picture 100 high at 5: H = 101, row 21 is one pixel (100 to 101).
  const auto copies = FxRecordEffect(37, FxRect{0, 0, 50, 100}, 5);
  ASSERT_EQ(copies.size(), 21u * 22u / 2u);
  EXPECT_EQ(copies[0].src, (FxRect{0, 100, 51, 101}));
  EXPECT_EQ(copies[0].dst, (FxRect{0, 0, 51, 5}));
  EXPECT_EQ(copies[20].src, (FxRect{0, 100, 51, 101}));
  EXPECT_EQ(copies[20].dst, (FxRect{0, 100, 51, 101}));
  EXPECT_EQ(copies.back().src, (FxRect{0, 0, 51, 5}));
  EXPECT_EQ(copies.back().dst, (FxRect{0, 0, 51, 5}));
}

TEST(FxSpecial, Effect38On2By2) {
  EXPECT_EQ(RecordBoxes(38, 2, 2), (Boxes{{2, 2}, {2, 1}, {1, 2}, {1, 1}}));
}

TEST(FxSpecial, Effect39On1Column) {
  EXPECT_EQ(RecordBoxes(39, 1, 3),
            (Boxes{{1, 1}, {1, 1}, {1, 2}, {1, 3}, {1, 3}, {1, 3}, {1, 2}, {1, 1}}));
}

TEST(FxSpecial, Effect39On3By3) {
  EXPECT_EQ(RecordBoxes(39, 3, 3),
            (Boxes{{1, 1}, {2, 1}, {3, 1}, {3, 1}, {3, 2}, {3, 3}, {3, 3}, {2, 3}, {1, 3},
                   {1, 3}, {1, 2}, {1, 1}, {2, 2}, {2, 2}, {2, 2}, {2, 2}}));
}

TEST(FxSpecial, Effect39On4By2) {
  EXPECT_EQ(RecordBoxes(39, 4, 2),
            (Boxes{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 1}, {4, 2}, {4, 2}, {3, 2}, {2, 2}, {1, 2},
                   {1, 2}, {1, 1}, {2, 2}, {3, 2}, {3, 1}, {2, 1}}));
}

TEST(FxSpecial, Effect40On1Row) {
  EXPECT_EQ(RecordBoxes(40, 3, 1), (Boxes{{1, 1}, {2, 1}, {3, 1}}));
}

TEST(FxSpecial, Effect40On3By3) {
  EXPECT_EQ(RecordBoxes(40, 3, 3), (Boxes{{1, 1}, {2, 1}, {3, 1}, {1, 3}, {2, 3}, {3, 3},
                                          {3, 2}, {2, 2}, {1, 2}}));
}

TEST(FxSpecial, Effect41On2Columns) {
  EXPECT_EQ(RecordBoxes(41, 2, 3), (Boxes{{1, 1}, {1, 2}, {1, 3}, {2, 3}, {2, 2}, {2, 1}}));
}

TEST(FxSpecial, Effects36To41EndOnGridsOf254And255) {
  for (int effect : {36, 38, 40, 41})
    for (int n : {254, 255}) {
      std::vector<int> count(static_cast<size_t>(n) * 7, 0);
      for (const Box& b : RecordBoxes(static_cast<uint8_t>(effect), n, 7, 2)) ++count[(b.r - 1) * n + b.c - 1];
      for (int k : count) ASSERT_EQ(k, 1) << "effect " << effect << " C=" << n;
      std::vector<int> count2(static_cast<size_t>(n) * 7, 0);
      for (const Box& b : RecordBoxes(static_cast<uint8_t>(effect), 7, n, 2)) ++count2[(b.c - 1) * n + b.r - 1];
      for (int k : count2) ASSERT_EQ(k, 1) << "effect " << effect << " R=" << n;
    }
}

}  // namespace
