#include "engine/PictureMotion.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The eight directions, clockwise from the right; each a step of -1, 0 or 1 along each axis.
constexpr int kDirections[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

ViewWindow Smaller(const ViewWindow& shown) {
  return {0, 0, shown.width / kMotionZoom, shown.height / kMotionZoom};
}

// The smaller window placed so that the point (fx, fy), given as fractions of the shown part,
// keeps its place: the part shrunk about that point.
ViewWindow ShrunkAbout(const ViewWindow& shown, double fx, double fy) {
  ViewWindow w = Smaller(shown);
  w.left = shown.left + (shown.width - w.width) * fx;
  w.top = shown.top + (shown.height - w.height) * fy;
  return w;
}

}  // namespace

double EaseMotion(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return 0.5 - 0.5 * std::cos(kPi * t);
}

ViewWindow WindowAt(const MotionPath& path, double t) {
  const double e = EaseMotion(t);
  auto mix = [e](double a, double b) { return a + (b - a) * e; };
  return {mix(path.from.left, path.to.left), mix(path.from.top, path.to.top),
          mix(path.from.width, path.to.width), mix(path.from.height, path.to.height)};
}

int MotionMoveCount(PictureMotion kind) {
  switch (kind) {
    case PictureMotion::Zoom: return 9;
    case PictureMotion::Pan: return 8;
    case PictureMotion::KenBurns: return 16;
    default: return 1;
  }
}

MotionPath MotionPathOf(PictureMotion kind, int move, const ViewWindow& shown) {
  switch (kind) {
    case PictureMotion::Zoom: {
      // Nine points: the quarter points of each axis, the centre among them.
      const double fx = 0.25 * (1 + move % 3), fy = 0.25 * (1 + move / 3 % 3);
      return {shown, ShrunkAbout(shown, fx, fy)};
    }
    case PictureMotion::Pan: {
      // From one side of the overhang to the other: the fraction goes from 0 to 1 along a
      // direction's axis, stays at the middle across it.
      const int dx = kDirections[move % 8][0], dy = kDirections[move % 8][1];
      auto from = [](int d) { return d > 0 ? 0.0 : d < 0 ? 1.0 : 0.5; };
      return {ShrunkAbout(shown, from(dx), from(dy)), ShrunkAbout(shown, 1 - from(dx), 1 - from(dy))};
    }
    case PictureMotion::KenBurns: {
      // Toward an edge's middle or a corner: the point the picture grows about lies on its edge,
      // so it drifts that way as it grows (zoom in), or comes back from it (zoom out).
      const int dx = kDirections[move % 8][0], dy = kDirections[move % 8][1];
      const ViewWindow small = ShrunkAbout(shown, 0.5 + 0.5 * dx, 0.5 + 0.5 * dy);
      return move < 8 ? MotionPath{shown, small} : MotionPath{small, shown};
    }
    default: return {shown, shown};
  }
}

MotionChooser::MotionChooser(uint64_t seed) : state_(seed ^ 0x9E3779B97F4A7C15ull) {}

uint32_t MotionChooser::Below(uint32_t n) {
  // SplitMix64: small, and every seed gives a good sequence.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<uint32_t>(z % n);
}

int MotionChooser::ChooseMove(PictureMotion kind, int moves) {
  if (moves <= 1) return 0;
  // Another kind than last time may take any move; the same kind any but the last one.
  if (kind != lastKind_ || lastMove_ < 0) return static_cast<int>(Below(static_cast<uint32_t>(moves)));
  const int move = static_cast<int>(Below(static_cast<uint32_t>(moves - 1)));
  return move >= lastMove_ ? move + 1 : move;
}

MotionPath MotionChooser::Next(PictureMotion kind, const ViewWindow& shown) {
  const int move = ChooseMove(kind, MotionMoveCount(kind));
  lastKind_ = kind;
  lastMove_ = move;
  return MotionPathOf(kind, move, shown);
}
