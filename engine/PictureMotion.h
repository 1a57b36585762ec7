#pragma once
// Pictures that move while they stand: the part of the shown picture that fills its place on the
// screen drifts and grows smaller (zoom, pan, both), so the picture seems to move slowly toward
// the viewer or across the screen. A path is two windows inside the shown part of the picture, in
// the decoded picture's pixels: the first frame shows `from`, the last `to`, and the frames
// between show a window between the two, eased so that the move starts and ends at rest. Both
// windows lie inside the shown part, so a filled picture never shows its edge, and have the
// part's shape, so the picture is never distorted.
#include <cstdint>

#include <package/Settings.h>

struct ViewWindow {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

struct MotionPath {
  ViewWindow from;
  ViewWindow to;
};

// How much the picture grows over its standing time: the smallest window is the shown part
// divided by this.
inline constexpr double kMotionZoom = 1.08;

// Eased progress: 0 at 0, 1 at 1, with no speed at either end (half a cosine wave).
double EaseMotion(double t);

// The window at progress t (0..1, clamped) along the path.
ViewWindow WindowAt(const MotionPath& path, double t);

// Chooses each picture's move from a seeded generator, so that a show looks different each time
// it starts and never makes the same move twice in a row.
//   zoom:     from the whole part to the part / 1.08 about one of nine points (the centre, the
//             quarter points);
//   pan:      the part / 1.08 drifts across the whole overhang in one of eight directions;
//   kenburns: zoom in toward, or out from, one of the eight edges' and corners' points, so the
//             picture drifts while it grows or shrinks (sixteen moves).
// `None` gives a path that stands still on the whole part.
class MotionChooser {
 public:
  explicit MotionChooser(uint64_t seed);
  MotionPath Next(PictureMotion kind, const ViewWindow& shown);

  // The move last chosen: its kind and its number among the kind's moves.
  PictureMotion LastKind() const { return lastKind_; }
  int LastMove() const { return lastMove_; }

 private:
  uint32_t Below(uint32_t n);
  int ChooseMove(PictureMotion kind, int moves);

  uint64_t state_;
  PictureMotion lastKind_ = PictureMotion::None;
  int lastMove_ = -1;
};

// The path of one move, by number (as MotionChooser numbers them), for tests and tools.
MotionPath MotionPathOf(PictureMotion kind, int move, const ViewWindow& shown);
// How many moves each kind has.
int MotionMoveCount(PictureMotion kind);
