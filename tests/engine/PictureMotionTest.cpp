// Moving pictures: every window of every move lies inside the shown part and has its shape, moves
// start and end at rest, and the chooser varies its moves.
#include "engine/PictureMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

const ViewWindow Shown{12.5, 0, 1920, 1080};

void ExpectInside(const ViewWindow& w, const ViewWindow& shown, const std::string& what) {
  const double e = 1e-9;
  EXPECT_GE(w.left, shown.left - e) << what;
  EXPECT_GE(w.top, shown.top - e) << what;
  EXPECT_LE(w.left + w.width, shown.left + shown.width + e) << what;
  EXPECT_LE(w.top + w.height, shown.top + shown.height + e) << what;
  EXPECT_NEAR(w.width / w.height, shown.width / shown.height, 1e-9) << what << ": the shape is kept";
}

TEST(PictureMotionTest, EveryFrameOfEveryMoveStaysInsideTheShownPartAndKeepsItsShape) {
  for (PictureMotion kind : {PictureMotion::Zoom, PictureMotion::Pan, PictureMotion::KenBurns}) {
    for (int move = 0; move < MotionMoveCount(kind); ++move) {
      const MotionPath path = MotionPathOf(kind, move, Shown);
      for (int step = 0; step <= 100; ++step) {
        ExpectInside(WindowAt(path, step / 100.0), Shown,
                     "kind " + std::to_string(int(kind)) + " move " + std::to_string(move) + " at " + std::to_string(step));
      }
    }
  }
}

TEST(PictureMotionTest, EachKindMovesAsItsNameSays) {
  const double small = Shown.width / kMotionZoom;
  // Zoom: from the whole part to 1/1.08 of it; the centre's move keeps the centre.
  const MotionPath zoom = MotionPathOf(PictureMotion::Zoom, 4, Shown);
  EXPECT_DOUBLE_EQ(zoom.from.width, Shown.width);
  EXPECT_DOUBLE_EQ(zoom.to.width, small);
  EXPECT_DOUBLE_EQ(zoom.to.left + zoom.to.width / 2, Shown.left + Shown.width / 2);
  // Pan: the same size all the way, across the whole overhang (rightward: left edge to right edge).
  const MotionPath pan = MotionPathOf(PictureMotion::Pan, 0, Shown);
  EXPECT_DOUBLE_EQ(pan.from.width, small);
  EXPECT_DOUBLE_EQ(pan.to.width, small);
  EXPECT_DOUBLE_EQ(pan.from.left, Shown.left);
  EXPECT_DOUBLE_EQ(pan.to.left + pan.to.width, Shown.left + Shown.width);
  EXPECT_DOUBLE_EQ(pan.from.top, pan.to.top);
  // Ken Burns: in for the first eight moves, out for the others; the window drifts as it changes size.
  const MotionPath in = MotionPathOf(PictureMotion::KenBurns, 1, Shown);
  const MotionPath out = MotionPathOf(PictureMotion::KenBurns, 9, Shown);
  EXPECT_GT(in.from.width, in.to.width);
  EXPECT_LT(out.from.width, out.to.width);
  EXPECT_NE(in.to.left + in.to.width / 2, Shown.left + Shown.width / 2);
  // None stands still on the whole part.
  const MotionPath none = MotionPathOf(PictureMotion::None, 0, Shown);
  EXPECT_DOUBLE_EQ(WindowAt(none, 0.5).width, Shown.width);
}

TEST(PictureMotionTest, TheMoveStartsAndEndsAtRest) {
  EXPECT_DOUBLE_EQ(EaseMotion(0), 0);
  EXPECT_DOUBLE_EQ(EaseMotion(1), 1);
  EXPECT_DOUBLE_EQ(EaseMotion(-1), 0);
  EXPECT_DOUBLE_EQ(EaseMotion(2), 1);
  const double h = 1e-4;
  EXPECT_LT(EaseMotion(h) / h, 0.01) << "no speed at the start";
  EXPECT_LT((1 - EaseMotion(1 - h)) / h, 0.01) << "none at the end";
  for (int i = 1; i <= 100; ++i) EXPECT_GE(EaseMotion(i / 100.0), EaseMotion((i - 1) / 100.0)) << "never back";
}

TEST(PictureMotionTest, TheChooserVariesItsMovesAndNeverRepeatsOneTwiceInARow) {
  for (uint64_t seed : {1u, 2u, 99u}) {
    MotionChooser chooser(seed);
    std::map<int, int> used;
    int last = -1;
    for (int i = 0; i < 800; ++i) {
      chooser.Next(PictureMotion::KenBurns, Shown);
      ASSERT_NE(chooser.LastMove(), last) << "seed " << seed << " at " << i;
      last = chooser.LastMove();
      ++used[last];
    }
    EXPECT_EQ(used.size(), 16u) << "every move comes";
    for (const auto& [move, times] : used) EXPECT_GT(times, 20) << "move " << move << " is rare";
  }
  MotionChooser a(5), b(6);
  std::string movesA, movesB;
  for (int i = 0; i < 20; ++i) {
    a.Next(PictureMotion::Pan, Shown);
    b.Next(PictureMotion::Pan, Shown);
    movesA += std::to_string(a.LastMove());
    movesB += std::to_string(b.LastMove());
  }
  EXPECT_NE(movesA, movesB) << "another seed, another show";
}

}  // namespace
