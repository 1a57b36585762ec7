// The frame of the effect routine, effect 0, the box copy, names and store rules.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <effects/FxNames.h>
#include <effects/FxRtns.h>

#include "FxTestSupport.h"

namespace {

// Checks how a picture and a box width become a grid, which rectangles the effects then copy, and
// the rules for effect names and stored settings. FxFrameFor gives the numbers of the grid, and
// FxRecordEffect plays an effect on the same picture so that its copies can be held against them.
// The area is one pixel wider and higher than the picture, and the column and row counts are the
// area divided by the box width, rounded up.
FxRect Picture(int w, int h) { return FxRect{0, 0, w, h}; }

// 101 / 5 = 20.2, which rounds up to 21 columns and rows.
TEST(FxFrame, PictureOf100At5HasAreaOf101And21Boxes) {
  const FxFrame f = FxFrameFor(Picture(100, 100), 5);
  EXPECT_EQ(f.W, 101);
  EXPECT_EQ(f.H, 101);
  EXPECT_EQ(f.C, 21);
  EXPECT_EQ(f.R, 21);
  EXPECT_EQ(f.bw, 5);
}

TEST(FxFrame, LastColumnAndRowOf101AreaAreOnePixel) {
  // Effect 1 copies column 21 last; its boxes are one pixel wide, outside the picture.
  const auto copies = FxRecordEffect(1, Picture(100, 100), 5);
  ASSERT_EQ(copies.size(), 21u * 21u);
  const FxRect last = copies.back().dst;
  EXPECT_EQ(last, (FxRect{100, 100, 101, 101}));
  // Effect 1 goes down one column after another, 21 boxes each, so index 20 * 21 is the top of
  // column 21. That column starts at x = 20 * 5 = 100 and is cut off at the area's edge, 101.
  const FxRect column21Top = copies[20 * 21].dst;
  EXPECT_EQ(column21Top, (FxRect{100, 0, 101, 5}));
}

// The area of 100 divides evenly by 5, so no box is cut short; one more picture pixel would add a
// column and a row.
TEST(FxFrame, PictureOf99At5HasAllBoxesFull) {
  const FxFrame f = FxFrameFor(Picture(99, 99), 5);
  EXPECT_EQ(f.W, 100);
  EXPECT_EQ(f.C, 20);
  EXPECT_EQ(f.R, 20);
  for (const FxCopy& c : FxRecordEffect(3, Picture(99, 99), 5)) {
    EXPECT_EQ(FxRectWidth(c.dst), 5);
    EXPECT_EQ(FxRectHeight(c.dst), 5);
  }
}

TEST(FxFrame, PictureOf4At5IsOneColumn) {
  const FxFrame f = FxFrameFor(Picture(4, 10), 5);
  EXPECT_EQ(f.W, 5);
  EXPECT_EQ(f.C, 1);
}

// 1017 / 4 = 254.25, rounded up to 255.
TEST(FxFrame, PictureOf1016At4IsTheOriginalsLargestGrid) {
  const FxFrame f = FxFrameFor(Picture(1016, 10), 4);
  EXPECT_EQ(f.W, 1017);
  EXPECT_EQ(f.C, 255);
}

TEST(FxFrame, CountsAreWidenedPast255) {
  // The original's 8-bit counts stop at 255; full-screen pictures need more.
  EXPECT_EQ(FxFrameFor(Picture(1017, 10), 4).C, 255);  // W = 1018: 254.5 rounded up
  // W = 1021 gives 255.25, the first count that no longer fits in 8 bits.
  EXPECT_EQ(FxFrameFor(Picture(1020, 10), 4).C, 256);
  EXPECT_EQ(FxFrameFor(Picture(1920, 1080), 5).C, 385);
  EXPECT_EQ(FxFrameFor(Picture(1920, 1080), 5).R, 217);
  EXPECT_EQ(FxFrameFor(Picture(3840, 2160), 4).C, 961);
  EXPECT_EQ(FxFrameFor(Picture(3840, 2160), 4).R, 541);
}

// The floor also keeps a width of 0 from being used as a divisor. The area of 10 then holds 5 x 5
// boxes, and playing an effect applies the same floor, hence 25 copies.
TEST(FxFrame, BoxWidthBelow2IsTakenAs2) {
  EXPECT_EQ(FxFrameFor(Picture(9, 9), 0).bw, 2);
  EXPECT_EQ(FxFrameFor(Picture(9, 9), 1).bw, 2);
  EXPECT_EQ(FxFrameFor(Picture(9, 9), 0).C, 5);
  EXPECT_EQ(FxRecordEffect(1, Picture(9, 9), 0).size(), 25u);
}

// Effect 0 ignores the grid: it copies the 640 x 480 picture itself, not the 641 x 481 area.
TEST(FxEffect0, CopiesTheClipRectangleOnce) {
  const auto copies = FxRecordEffect(0, Picture(640, 480), 5);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].dst, (FxRect{0, 0, 640, 480}));
  EXPECT_EQ(copies[0].src, (FxRect{0, 0, 640, 480}));
}

TEST(FxRtnsDispatch, NumbersAbove41DrawNothing) {
  EXPECT_TRUE(FxRecordEffect(42, Picture(64, 48), 5).empty());
  EXPECT_TRUE(FxRecordEffect(255, Picture(64, 48), 5).empty());
  // Shows that the limit lies just above 41 and that the empty results do not come from the
  // picture.
  EXPECT_FALSE(FxRecordEffect(41, Picture(64, 48), 5).empty());
}

TEST(FxBoxCopy, BoxesOutsideTheGridAreNotIssued) {
  // Effect 6 with C = 1 names column 0 first; effect 27 with C = 6 names columns 7 and 8.
  // Neither reaches the canvas.
  for (int effect : {6, 8, 25, 27, 29, 31, 32, 33, 36}) {
    // Six columns and seven rows of 4 pixels make an area of 24 x 28, so a box in column 7 would
    // start at x = 24 and fail.
    for (const FxCopy& c : FxRecordEffect(static_cast<uint8_t>(effect), PictureForGrid(6, 7, 4), 4))
      EXPECT_TRUE(InsideArea(c.dst, 24, 28)) << "effect " << effect << " " << c;
  }
}

TEST(FxNames, FortyTwoNamesInNumberOrder) {
  std::set<std::string> names;
  for (int n = 0; n < kFxEffectCount; ++n) {
    EXPECT_EQ(kFxEffects[n].number, n);
    // Must stop the test on null, since building a std::string from a null pointer is undefined.
    ASSERT_NE(FxEffectName(n), nullptr);
    names.insert(FxEffectName(n));
  }
  // The set drops duplicates, so 42 entries mean that no two effects share a name.
  EXPECT_EQ(names.size(), 42u);
  EXPECT_STREQ(FxEffectName(0), "No effect");
  EXPECT_STREQ(FxEffectName(1), "Left To Right");
  EXPECT_STREQ(FxEffectName(17), "Double Blind");
  EXPECT_STREQ(FxEffectName(18), "Diagonal TL-BR");
  EXPECT_STREQ(FxEffectName(31), "Kaleidoscope");
  EXPECT_STREQ(FxEffectName(35), "Random Block");
  EXPECT_STREQ(FxEffectName(41), "Vertical Snake");
  EXPECT_EQ(FxEffectName(42), nullptr);
  EXPECT_EQ(FxEffectName(-1), nullptr);
}

// Pins the first and last effect of each group; a number moved across a border shows up here, one
// changed in the middle does not.
TEST(FxNames, Groups) {
  EXPECT_EQ(kFxEffects[0].group, FxEffectGroup::Typical);
  EXPECT_EQ(kFxEffects[8].group, FxEffectGroup::Typical);
  EXPECT_EQ(kFxEffects[9].group, FxEffectGroup::Complex);
  EXPECT_EQ(kFxEffects[17].group, FxEffectGroup::Complex);
  EXPECT_EQ(kFxEffects[18].group, FxEffectGroup::Diagonal);
  EXPECT_EQ(kFxEffects[26].group, FxEffectGroup::Diagonal);
  EXPECT_EQ(kFxEffects[27].group, FxEffectGroup::Stripes);
  EXPECT_EQ(kFxEffects[33].group, FxEffectGroup::Stripes);
  EXPECT_EQ(kFxEffects[34].group, FxEffectGroup::Special);
  EXPECT_EQ(kFxEffects[41].group, FxEffectGroup::Special);
  EXPECT_STREQ(FxEffectGroupName(FxEffectGroup::Stripes), "Stripes");
}

// Storing clamps where playing does not: 42 passed to the routine draws nothing, but once stored
// it becomes 41 and plays.
TEST(FxStoreRules, EffectAbove41IsStoredAs41) {
  EXPECT_EQ(StoredEffect(42), 41);
  EXPECT_EQ(StoredEffect(255), 41);
  EXPECT_EQ(StoredEffect(41), 41);
  EXPECT_EQ(StoredEffect(0), 0);
  EXPECT_EQ(StoredEffect(17), 17);
}

TEST(FxStoreRules, BoxWidthBelow2IsStoredAs2) {
  EXPECT_EQ(StoredBoxWidth(0), 2);
  EXPECT_EQ(StoredBoxWidth(1), 2);
  EXPECT_EQ(StoredBoxWidth(2), 2);
  EXPECT_EQ(StoredBoxWidth(5), 5);
  EXPECT_EQ(StoredBoxWidth(255), 255);
}

}  // namespace
