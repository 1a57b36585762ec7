// The rectangle that presents a frame: for every effect on a spread of pictures and box widths,
// the transition is cut into frames as the player cuts it, and each frame's rectangle holds
// every pixel of the frame's boxes inside the picture, lies inside the picture, and is no larger
// than they need: each of its four edges touches a box.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include <effects/FxFrameMerge.h>
#include <effects/FxNames.h>
#include <effects/FxRecordingCanvas.h>

#include "FxTestSupport.h"

namespace {

// Checks every frame of `copies` cut into `frames` frames of (nearly) equal counts; returns ""
// or what is wrong with the first wrong frame.
std::string CheckFrames(const std::vector<FxCopy>& copies, int w, int h, size_t frames) {
  const FxRect clip{0, 0, w, h};
  size_t from = 0;
  for (size_t f = 1; f <= frames; ++f) {
    const size_t to = copies.size() * f / frames;
    const FxRect r = FxMergeFrame(copies.data() + from, to - from, clip);
    std::ostringstream where;
    where << "frame " << f << " of " << frames << " (copies " << from << " to " << to << ") "
          << r << ": ";
    bool any = false, left = false, top = false, right = false, bottom = false;
    for (size_t i = from; i < to; ++i) {
      const FxRect& d = copies[i].dst;
      const FxRect in{std::max(d.left, 0), std::max(d.top, 0), std::min(d.right, w),
                      std::min(d.bottom, h)};
      if (in.left >= in.right || in.top >= in.bottom) continue;
      any = true;
      if (in.left < r.left || in.top < r.top || in.right > r.right || in.bottom > r.bottom) {
        std::ostringstream os;
        os << where.str() << "box " << in << " is not inside";
        return os.str();
      }
      left |= in.left == r.left;
      top |= in.top == r.top;
      right |= in.right == r.right;
      bottom |= in.bottom == r.bottom;
    }
    if (!any && r != FxRect{0, 0, 0, 0}) return where.str() + "no box, yet a rectangle";
    if (any && !(left && top && right && bottom)) return where.str() + "larger than its boxes";
    if (r.left < 0 || r.top < 0 || r.right > w || r.bottom > h) return where.str() + "outside";
    from = to;
  }
  return "";
}

struct Picture {
  int w, h, bw;
};

TEST(FxFrameMerge, EachFrameOfEveryEffectIsBoundedExactly) {
  const Picture pictures[] = {{4, 4, 5},      {99, 99, 5},    {100, 100, 5}, {333, 201, 2},
                              {640, 480, 13}, {1280, 720, 5}, {1016, 9, 4}};
  // 90 frames: 1.5 s at 60 Hz; 7: a slow machine's few large frames; 1: finished at once;
  // one copy a frame: the smallest frames.
  for (const Picture& p : pictures) {
    for (int effect = 0; effect <= kFxLastEffect; ++effect) {
      const std::vector<FxCopy> copies =
          FxRecordEffect(static_cast<uint8_t>(effect), FxRect{0, 0, p.w, p.h},
                         static_cast<uint8_t>(p.bw));
      for (size_t frames : {size_t{90}, size_t{7}, size_t{1}, copies.size()}) {
        SCOPED_TRACE(testing::Message() << "effect " << effect << ", " << p.w << "x" << p.h
                                        << " box " << p.bw << ", " << frames << " frames");
        EXPECT_EQ(CheckFrames(copies, p.w, p.h, frames), "");
      }
    }
  }
}

// The cases the table meets only by chance: copies past the picture's edge, copies wholly
// outside it, empty copies, and a picture shown at a place other than the origin.
TEST(FxFrameMerge, CutsToThePictureAndSkipsWhatLiesOutside) {
  auto copy = [](int l, int t, int r, int b) {
    return FxCopy{FxRect{l, t, r, b}, FxRect{l, t, r, b}};
  };
  struct Case {
    const char* what;
    std::vector<FxCopy> copies;
    FxRect clip, bounds;
  };
  const Case cases[] = {
      {"two boxes apart", {copy(50, 50, 55, 55), copy(0, 10, 5, 15)}, {0, 0, 100, 100},
       {0, 10, 55, 55}},
      {"a box past the edge", {copy(98, 0, 103, 5)}, {0, 0, 100, 100}, {98, 0, 100, 5}},
      {"nothing inside", {copy(100, 0, 105, 5), copy(3, 3, 3, 9)}, {0, 0, 100, 100}, {0, 0, 0, 0}},
      {"no copies", {}, {0, 0, 100, 100}, {0, 0, 0, 0}},
      {"a clip away from the origin", {copy(0, 0, 30, 30), copy(40, 40, 45, 45)}, {20, 10, 42, 60},
       {20, 10, 42, 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FxMergeFrame(c.copies.data(), c.copies.size(), c.clip), c.bounds);
  }
}

}  // namespace
