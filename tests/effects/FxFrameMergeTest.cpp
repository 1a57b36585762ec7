// The merging of a frame's copies: for every effect on a spread of pictures and box widths, the
// transition is cut into frames as the player cuts it, and each frame's merged rectangles cover
// exactly the frame's boxes inside the picture: every pixel of a box once, nothing else, no
// pixel twice. The cover that is presented may take more of the picture, but still every pixel
// of a box, each pixel once, nothing outside the picture.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include <effects/FxFrameMerge.h>
#include <effects/FxNames.h>
#include <effects/FxRecordingCanvas.h>

#include "FxTestSupport.h"

namespace {

enum class Rule { Exact, Cover };

// Checks every frame of `copies` cut into `frames` frames of (nearly) equal counts; returns ""
// or the first frame whose merge (Exact) or cover (Cover) is wrong. stamp marks a pixel with the number of the frame
// whose boxes hold it (positive) or whose merged rectangles took it (negative).
std::string CheckFrames(const std::vector<FxCopy>& copies, int w, int h, size_t frames, Rule rule) {
  const FxRect clip{0, 0, w, h};
  std::vector<int> stamp(static_cast<size_t>(w) * h, 0);
  auto at = [&](int x, int y) -> int& { return stamp[static_cast<size_t>(y) * w + x]; };
  FxFrameMerge merge;
  size_t from = 0;
  for (size_t f = 1; f <= frames; ++f) {
    const size_t to = copies.size() * f / frames;
    const int id = static_cast<int>(f);
    std::ostringstream where;
    where << "frame " << f << " of " << frames << " (copies " << from << " to " << to << "): ";
    auto boxes = [&](auto&& visit) {
      for (size_t i = from; i < to; ++i) {
        const FxRect& d = copies[i].dst;
        for (int y = std::max(d.top, 0); y < std::min(d.bottom, h); ++y)
          for (int x = std::max(d.left, 0); x < std::min(d.right, w); ++x) visit(x, y);
      }
    };
    boxes([&](int x, int y) { at(x, y) = id; });
    const std::vector<FxRect>& rects = rule == Rule::Exact
                                           ? merge.Merge(copies.data() + from, to - from, clip)
                                           : (merge.Merge(copies.data() + from, to - from, clip), merge.Cover());
    for (const FxRect& r : rects) {
      if (r.left < 0 || r.top < 0 || r.right > w || r.bottom > h || r.left >= r.right ||
          r.top >= r.bottom)
        return where.str() + "rectangle outside the picture or empty";
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
          if (at(x, y) == -id) return where.str() + "pixel presented twice";
          if (at(x, y) != id && rule == Rule::Exact) {
            std::ostringstream os;
            os << where.str() << "pixel " << x << "," << y << " is in no box of the frame";
            return os.str();
          }
          at(x, y) = -id;
        }
    }
    std::string missing;
    boxes([&](int x, int y) {
      if (missing.empty() && at(x, y) != -id) {
        std::ostringstream os;
        os << where.str() << "pixel " << x << "," << y << " of a box is not presented";
        missing = os.str();
      }
    });
    if (!missing.empty()) return missing;
    from = to;
  }
  return "";
}

struct Picture {
  int w, h, bw;
};

TEST(FxFrameMerge, EachFrameOfEveryEffectIsMergedExactlyAndCovered) {
  const Picture pictures[] = {{4, 4, 5},   {99, 99, 5},  {100, 100, 5}, {333, 201, 2},
                              {640, 480, 13}, {1280, 720, 5}, {1016, 9, 4}};
  // 90 frames: 1.5 s at 60 Hz; 7: a slow machine's few large frames; 1: finished at once.
  const size_t frameCounts[] = {90, 7, 1};
  for (const Picture& p : pictures) {
    for (int effect = 0; effect <= kFxLastEffect; ++effect) {
      const std::vector<FxCopy> copies =
          FxRecordEffect(static_cast<uint8_t>(effect), FxRect{0, 0, p.w, p.h},
                         static_cast<uint8_t>(p.bw));
      for (size_t frames : frameCounts) {
        SCOPED_TRACE(testing::Message() << "effect " << effect << ", " << p.w << "x" << p.h
                                        << " box " << p.bw << ", " << frames << " frames");
        EXPECT_EQ(CheckFrames(copies, p.w, p.h, frames, Rule::Exact), "");
        EXPECT_EQ(CheckFrames(copies, p.w, p.h, frames, Rule::Cover), "");
      }
    }
  }
}

// Boxes laid column by column come back as one rectangle; boxes apart stay apart; overlapping
// and touching rectangles, lines and strips merge into what they cover.
TEST(FxFrameMerge, MergesRunsAndStacksEqualRuns) {
  auto copy = [](int l, int t, int r, int b) { return FxCopy{FxRect{l, t, r, b}, FxRect{l, t, r, b}}; };
  struct Case {
    const char* what;
    std::vector<FxCopy> copies;
    std::vector<FxRect> merged;
  };
  const FxRect clip{0, 0, 100, 100};
  const Case cases[] = {
      {"two columns of boxes, column by column",
       {copy(0, 0, 5, 5), copy(0, 5, 5, 10), copy(0, 10, 5, 15), copy(5, 0, 10, 5),
        copy(5, 5, 10, 10), copy(5, 10, 10, 15)},
       {FxRect{0, 0, 10, 15}}},
      {"boxes apart",
       {copy(50, 50, 55, 55), copy(0, 0, 5, 5)},
       {FxRect{0, 0, 5, 5}, FxRect{50, 50, 55, 55}}},
      {"an L: the run that differs starts a rectangle",
       {copy(0, 0, 5, 5), copy(0, 5, 5, 10), copy(5, 5, 10, 10)},
       {FxRect{0, 0, 5, 5}, FxRect{0, 5, 10, 10}}},
      {"overlapping copies, and one past the picture's edge",
       {copy(0, 0, 6, 6), copy(3, 3, 9, 9), copy(98, 0, 101, 1)},
       {FxRect{0, 0, 6, 3}, FxRect{98, 0, 100, 1}, FxRect{0, 3, 9, 6}, FxRect{3, 6, 9, 9}}},
      {"a vertical line across horizontal lines",
       {copy(0, 10, 100, 11), copy(40, 0, 41, 100), copy(0, 11, 100, 12)},
       {FxRect{40, 0, 41, 10}, FxRect{0, 10, 100, 12}, FxRect{40, 12, 41, 100}}},
      {"nothing inside the picture", {copy(100, 0, 105, 5), copy(3, 3, 3, 9)}, {}},
  };
  FxFrameMerge merge;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<FxRect>& merged = merge.Merge(c.copies.data(), c.copies.size(), clip);
    EXPECT_EQ(merged, c.merged);
  }
}

// A frame is presented as its merged rectangles until the calls cost more than copying the
// rectangle that bounds them: a few scattered boxes stay apart, many become one rectangle, and
// boxes that merge into one column stay one column.
TEST(FxFrameMerge, CoverTakesTheBoundingRectangleWhenThatCostsLess) {
  const FxRect clip{0, 0, 640, 480};
  auto scattered = [](int step) {
    std::vector<FxCopy> boxes;
    for (int y = 0; y + 5 <= 480; y += step)
      for (int x = (y / step % 2) * 5; x + 5 <= 640; x += step)
        boxes.push_back(FxCopy{{x, y, x + 5, y + 5}, {x, y, x + 5, y + 5}});
    return boxes;
  };
  std::vector<FxCopy> column;
  for (int y = 0; y < 480; y += 5) column.push_back(FxCopy{{20, y, 25, y + 5}, {20, y, 25, y + 5}});
  const std::vector<FxCopy> many = scattered(10), few = scattered(160);
  FxFrameMerge merge;
  const std::vector<FxRect> whole{FxRect{0, 0, 640, 475}};
  EXPECT_EQ((merge.Merge(many.data(), many.size(), clip), merge.Cover(2000)), whole);
  EXPECT_EQ((merge.Merge(few.data(), few.size(), clip), merge.Cover(2000)).size(), few.size());
  // Cheaper calls keep more frames exact.
  EXPECT_EQ((merge.Merge(many.data(), many.size(), clip), merge.Cover(10)).size(), many.size());
  const std::vector<FxRect> oneColumn{FxRect{20, 0, 25, 480}};
  EXPECT_EQ((merge.Merge(column.data(), column.size(), clip), merge.Cover()), oneColumn);
}

}  // namespace

namespace {

// A frame is copied as its merged rectangles only when every copy takes its pixels from where it
// puts them; one moved or stretched copy keeps the recorded order.
TEST(FxFrameMerge, CopiesAreInPlaceOnlyWhenEverySourceIsItsDestination) {
  const FxCopy box{{0, 0, 5, 5}, {0, 0, 5, 5}}, other{{5, 0, 10, 5}, {5, 0, 10, 5}};
  const FxCopy moved{{5, 0, 10, 5}, {6, 0, 11, 5}}, stretched{{0, 0, 5, 5}, {0, 0, 10, 10}};
  const std::vector<FxCopy> inPlace{box, other}, withMoved{box, moved}, withStretched{stretched, other};
  EXPECT_TRUE(FxCopiesInPlace(inPlace.data(), inPlace.size()));
  EXPECT_TRUE(FxCopiesInPlace(nullptr, 0));
  EXPECT_FALSE(FxCopiesInPlace(withMoved.data(), withMoved.size()));
  EXPECT_FALSE(FxCopiesInPlace(withStretched.data(), withStretched.size()));
}

}  // namespace
