/*
 * Pins down the decisions a slideshow makes for one tick: where the picture goes, how long it
 * stays, which effect brings it in, what caption it carries and which record comes next. The input
 * is a play list entry read by position: character 0 switches the local caption, 1 and 2 hold
 * WAIT, 3 holds SIZE, 4 and 5 the effect, and the caption text follows. The readers are first
 * tested one by one with tables of entries, then together through PlanSlideshowStep, which bundles
 * their results. Random draws come from a fixed generator, so results are exact, and failures are
 * compared by their message. The cursor tests at the end follow the index and the byte offset from
 * record to record.
 */
#include <engine/SlideshowStep.h>

#include <gtest/gtest.h>

#include <base/AppError.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A generator that always answers the same number and remembers the range it was asked for.
struct FixedRandom {
  uint32_t answer = 0;
  uint32_t askedFor = 0;
  int calls = 0;
  // The returned function captures this, so the FixedRandom must outlive it. The range and the
  // call count land in the object itself, where a test can read them afterwards.
  RandomBelow AsSource() {
    return [this](uint32_t n) {
      askedFor = n;
      ++calls;
      return answer;
    };
  }
};

// Only AppError is turned into text; another exception type passes through and fails the test. The
// "<no failure>" result also serves as an expected value in tables that mix good and bad entries.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const AppError& error) {
    return error.what();
  }
  return "<no failure>";
}

// Takes the placement part alone, so a whole SlideshowStep can be passed as well. EXPECT rather
// than ASSERT lets one run report each field that differs.
void ExpectPlacement(const PicturePlacement& actual, const PicturePlacement& expected) {
  EXPECT_EQ(actual.left, expected.left);
  EXPECT_EQ(actual.top, expected.top);
  EXPECT_EQ(actual.width, expected.width);
  EXPECT_EQ(actual.height, expected.height);
  EXPECT_EQ(actual.boxWidth, expected.boxWidth);
  EXPECT_EQ(actual.stretch, expected.stretch);
}

constexpr PictureScale Fit = PictureScale::Fit;
constexpr PictureScale Fill = PictureScale::Fill;

struct PlacementCase {
  std::string entry;
  int32_t bitmapWidth, bitmapHeight, screenWidth, screenHeight;
  PicturePlacement expected;
};

// With a scale given, the SIZE character has no say, and even an empty entry is placed. Fit makes
// 3000x2000 on 1024x768 into 1024 x 682.67, rounded to 683, with top 384 - 341 = 43. By SIZE 1 the
// same picture keeps its own size and starts at 512 - 1500 = -988. The scaled cases expect stretch
// false and box width 4; stretching by the SIZE rule goes with box width 5.
TEST(PlacePicture, FitOrFillWhateverTheSizeCharacterWithBoxWidthFour) {
  struct ScaledPlacementCase {
    std::string entry;
    PictureScale scale;
    PicturePlacement expected;
  };
  const ScaledPlacementCase cases[] = {
      {"003100", Fit, {0, 43, 1024, 683, 4, false}},
      {"003000", Fit, {0, 43, 1024, 683, 4, false}},
      {"", Fit, {0, 43, 1024, 683, 4, false}},
      {"003000", Fill, {0, 0, 1024, 768, 4, false}},
      {"003100", Fill, {0, 0, 1024, 768, 4, false}},
      // Without a SCALE the SIZE rule stands.
      {"003100", PictureScale::BySize, {-988, -616, 3000, 2000, 4, false}},
      {"003000", PictureScale::BySize, {0, 0, 1024, 768, 5, true}},
  };
  for (const ScaledPlacementCase& c : cases) {
    SCOPED_TRACE("entry '" + c.entry + "', scale " + std::to_string(static_cast<int>(c.scale)));
    ExpectPlacement(PlacePicture(c.entry, 3000, 2000, 1024, 768, c.scale), c.expected);
  }
}

// SIZE '1' centres, and each other character here stretches. The first row shows why the halves
// are truncated separately: 1024 / 2 - 333 / 2 = 512 - 166 = 346, while (1024 - 333) / 2 would
// give 345.
TEST(PlacePicture, CentresAtOwnSizeOrStretchesOverScreen) {
  const PlacementCase cases[] = {
      {"003100", 333, 201, 1024, 768, {346, 284, 333, 201, 4, false}},
      {"003100", 1024, 768, 1024, 768, {0, 0, 1024, 768, 4, false}},
      // Larger than the screen: negative corner, the middle of the picture on screen.
      {"003100", 1600, 1200, 1024, 768, {-288, -216, 1600, 1200, 4, false}},
      // Odd sizes: each half is truncated before subtracting.
      {"003100", 3, 3, 5, 5, {1, 1, 3, 3, 4, false}},
      {"003000", 333, 201, 1024, 768, {0, 0, 1024, 768, 5, true}},
      {"003200", 333, 201, 1024, 768, {0, 0, 1024, 768, 5, true}},
      {"003x00", 333, 201, 1024, 768, {0, 0, 1024, 768, 5, true}},
      // An entry too short to have a SIZE character is stretched, never read beyond its end.
      {"003", 333, 201, 1024, 768, {0, 0, 1024, 768, 5, true}},
      {"", 333, 201, 1024, 768, {0, 0, 1024, 768, 5, true}},
  };
  for (const PlacementCase& c : cases) {
    // The call leaves out the scale, so these cases also check that the default is the SIZE rule.
    const PicturePlacement p =
        PlacePicture(c.entry, c.bitmapWidth, c.bitmapHeight, c.screenWidth, c.screenHeight);
    SCOPED_TRACE("entry '" + c.entry + "', bitmap " + std::to_string(c.bitmapWidth) + "x" +
                 std::to_string(c.bitmapHeight));
    ExpectPlacement(p, c.expected);
  }
}

// The two corners use different coordinates: left and top count within the scaled picture,
// screenLeft and screenTop on the screen. A cut picture has the first pair above 0, a banded one
// the second.
struct ScalingCase {
  const char* name;
  PictureScale scale;
  int32_t pictureWidth, pictureHeight, screenWidth, screenHeight;
  // scaled size, part of it on screen (left, top, width, height), corner of the part on screen
  int scaledWidth, scaledHeight, left, top, width, height;
  int32_t screenLeft, screenTop;
};

// Fill takes the larger of the two possible scales and fit the smaller. For 3000x2000 on 1024x768,
// fill meets the height, giving 1152x768, and cuts 576 - 512 = 64 from the left. The last rows
// hold the rounding: 4x2 on 3x3 gives a height of 1.5, which becomes 2, and 10000x1 gives 0.1,
// which is raised to 1 so that the picture does not vanish.
TEST(ScaleToScreen, FitShowsTheWholePictureFillCoversTheScreen) {
  const ScalingCase cases[] = {
      {"3:2 photo fit: bands above and below", Fit, 3000, 2000, 1024, 768,
       1024, 683, 0, 0, 1024, 683, 0, 43},
      {"3:2 photo fill: sides cut", Fill, 3000, 2000, 1024, 768,
       1152, 768, 64, 0, 1024, 768, 0, 0},
      {"portrait on landscape fit: bands left and right", Fit, 2000, 3000, 1024, 768,
       512, 768, 0, 0, 512, 768, 256, 0},
      {"portrait on landscape fill: top and bottom cut", Fill, 2000, 3000, 1024, 768,
       1024, 1536, 0, 384, 1024, 768, 0, 0},
      {"landscape on portrait fit", Fit, 3000, 2000, 768, 1024, 768, 512, 0, 0, 768, 512, 0, 256},
      {"landscape on portrait fill", Fill, 3000, 2000, 768, 1024,
       1536, 1024, 384, 0, 768, 1024, 0, 0},
      {"the screen's shape fit", Fit, 1600, 1200, 1024, 768, 1024, 768, 0, 0, 1024, 768, 0, 0},
      {"the screen's shape fill", Fill, 1600, 1200, 1024, 768, 1024, 768, 0, 0, 1024, 768, 0, 0},
      {"smaller, the screen's shape, enlarged", Fill, 640, 480, 1920, 1440,
       1920, 1440, 0, 0, 1920, 1440, 0, 0},
      {"tiny picture enlarged to fit", Fit, 10, 5, 1024, 768, 1024, 512, 0, 0, 1024, 512, 0, 128},
      {"tiny picture enlarged to fill", Fill, 10, 5, 1024, 768, 1536, 768, 256, 0, 1024, 768, 0, 0},
      {"1x1 fit is a square in the middle", Fit, 1, 1, 1024, 768, 768, 768, 0, 0, 768, 768, 128, 0},
      {"1x1 fill is a square cut top and bottom", Fill, 1, 1, 1024, 768,
       1024, 1024, 0, 128, 1024, 768, 0, 0},
      // 201 x 1023 / 333 = 617.49; 333 x 767 / 201 = 1270.70. Halves are truncated.
      {"odd sizes fit", Fit, 333, 201, 1023, 767, 1023, 617, 0, 0, 1023, 617, 0, 75},
      {"odd sizes fill", Fill, 333, 201, 1023, 767, 1271, 767, 124, 0, 1023, 767, 0, 0},
      {"a half pixel rounds up", Fit, 4, 2, 3, 3, 3, 2, 0, 0, 3, 2, 0, 0},
      {"a hair of a picture keeps one pixel", Fit, 10000, 1, 1024, 768,
       1024, 1, 0, 0, 1024, 1, 0, 384},
  };
  for (const ScalingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ScreenScaling s =
        ScaleToScreen(c.scale, c.pictureWidth, c.pictureHeight, c.screenWidth, c.screenHeight);
    EXPECT_EQ(s.part.scaledWidth, c.scaledWidth);
    EXPECT_EQ(s.part.scaledHeight, c.scaledHeight);
    EXPECT_EQ(s.part.left, c.left);
    EXPECT_EQ(s.part.top, c.top);
    EXPECT_EQ(s.part.width, c.width);
    EXPECT_EQ(s.part.height, c.height);
    EXPECT_EQ(s.screenLeft, c.screenLeft);
    EXPECT_EQ(s.screenTop, c.screenTop);
  }
}

// Checks rules instead of fixed numbers, over 14 x 14 picture sizes on 4 screens. The sides mix
// tiny, odd and very long values so that rounding, truncated halves and the one pixel minimum all
// come into play.
TEST(ScaleToScreen, KeepsTheShapeAndStaysOnScreenForAnySizes) {
  const int32_t sides[] = {1, 2, 3, 7, 100, 333, 480, 767, 1024, 1080, 1920, 2001, 4000, 65500};
  const std::pair<int32_t, int32_t> screens[] = {{1024, 768}, {1920, 1080}, {768, 1024}, {5, 3}};
  for (auto [sw, sh] : screens) {
    for (int32_t w : sides) {
      for (int32_t h : sides) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " on " + std::to_string(sw) +
                     "x" + std::to_string(sh));
        const ScreenScaling fit = ScaleToScreen(Fit, w, h, sw, sh);
        const ScaledPart& f = fit.part;
        // The whole picture, one side meeting the screen's, within the screen and centred.
        EXPECT_TRUE(f.scaledWidth == sw || f.scaledHeight == sh);
        EXPECT_EQ(f.width, f.scaledWidth);
        EXPECT_EQ(f.height, f.scaledHeight);
        EXPECT_LE(fit.screenLeft + f.width, sw);
        EXPECT_LE(fit.screenTop + f.height, sh);
        // The same separately truncated halves as in PlacePicture; centring by (sw - f.width) / 2
        // could differ by one pixel when the screen side is even and the picture side odd.
        EXPECT_EQ(fit.screenLeft, sw / 2 - f.width / 2);
        EXPECT_EQ(fit.screenTop, sh / 2 - f.height / 2);
        const ScreenScaling fill = ScaleToScreen(Fill, w, h, sw, sh);
        const ScaledPart& p = fill.part;
        // The screen exactly, cut from the middle of the scaled picture.
        EXPECT_TRUE(p.scaledWidth == sw || p.scaledHeight == sh);
        EXPECT_EQ(p.width, sw);
        EXPECT_EQ(p.height, sh);
        EXPECT_EQ(fill.screenLeft, 0);
        EXPECT_EQ(fill.screenTop, 0);
        // Here the screen's half is taken from the picture's half, the reverse of the fit case,
        // because the offset lies inside the scaled picture.
        EXPECT_EQ(p.left, p.scaledWidth / 2 - sw / 2);
        EXPECT_EQ(p.top, p.scaledHeight / 2 - sh / 2);
        EXPECT_LE(p.left + p.width, p.scaledWidth);
        EXPECT_LE(p.top + p.height, p.scaledHeight);
        // The shape is kept to within the rounding of the side that does not meet the screen.
        for (const ScaledPart* s : {&f, &p}) {
          const double ratio = static_cast<double>(w) / h;
          const double widthForHeight = ratio * s->scaledHeight;
          const double heightForWidth = s->scaledWidth / ratio;
          // One side is exact and the other rounded, so it is enough that one of the two
          // differences is within half a pixel. A 3x2 picture fitted on 1024x768 gives 1024 / 1.5
          // = 682.67, which is 0.33 from 683. The one pixel sides need their own way out: 65500x1
          // fitted to a width of 1024 has a true height of about 0.016 but is given 1.
          EXPECT_TRUE(std::abs(widthForHeight - s->scaledWidth) <= 0.5 ||
                      std::abs(heightForWidth - s->scaledHeight) <= 0.5 ||
                      s->scaledWidth == 1 || s->scaledHeight == 1);
        }
      }
    }
  }
}

// An entry and what one of the tick's readers makes of it.
template <typename Value>
struct EntryCase {
  std::string entry;
  Value expected;
};

// WAIT takes at most two characters, so 99 is the largest decimal value and gives 198000 ms. A
// leading blank is accepted, and '$' starts a hexadecimal number: "$F" is 15, hence 30000.
TEST(DisplayIntervalMs, IsWaitTimesTwoSeconds) {
  const EntryCase<uint32_t> cases[] = {
      {"003100", 6000}, {"000100", 0},  {"099100", 198000}, {"001100", 2000},
      {"0 5100", 10000}, {"0$F100", 30000},
      // A negative WAIT keeps the picture like WAIT 00 instead of wrapping to a huge interval.
      {"0-1100", 0},
      // Short entries: the field holds what is there.
      {"03", 6000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DisplayIntervalMs(c.entry), c.expected) << "entry '" << c.entry << "'";
  }
}

struct FailureCase {
  std::string entry;
  std::string message;
};

// The message quotes the field cut from the entry, not the entry itself. A blank after the digit
// fails although one before it is accepted, and an empty field is an error, not 0.
TEST(DisplayIntervalMs, FailsWithConversionMessage) {
  const FailureCase cases[] = {
      {"0ab100", "'ab' is not a valid integer value"},
      {"03 100", "'3 ' is not a valid integer value"},
      {"0", "'' is not a valid integer value"},
      {"", "'' is not a valid integer value"},
  };
  for (const FailureCase& c : cases) {
    EXPECT_EQ(MessageOf([&] { DisplayIntervalMs(c.entry); }), c.message) << "entry '" << c.entry << "'";
  }
}

// The number is cut to its low 8 bits and then capped at 41, so 45 and 99 both become 41.
TEST(ChooseEffect, TakesNumberStoredByControlRule) {
  const EntryCase<uint8_t> cases[] = {
      {"003101", 1}, {"003141", 41}, {"003145", 41}, {"003199", 41},
      {"0031 7", 7}, {"0031$A", 10},
      // One digit only: "0" is not "00", so it is effect 0 by number.
      {"00310", 0},
      // Negative numbers keep their low 8 bits (247 to 255), which the control stores as 41.
      {"0031-1", 41}, {"0031-9", 41},
  };
  // One generator serves the whole table, so the count of 0 checked after the loop proves that
  // none of these entries caused a draw.
  FixedRandom random;
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseEffect(c.entry, random.AsSource()), c.expected) << "entry '" << c.entry << "'";
  }
  EXPECT_EQ(random.calls, 0);
}

// The range asked for is 41, which yields 0 to 40; effect 41 can be had by number but not by a
// draw. The text after the two digits must not disturb the "00".
TEST(ChooseEffect, DoubleZeroDrawsFromZeroToForty) {
  for (const uint32_t answer : {0u, 17u, 40u}) {
    FixedRandom random{answer};
    EXPECT_EQ(ChooseEffect("003100caption", random.AsSource()), answer);
    EXPECT_EQ(random.askedFor, 41u);
  }
  // Even a generator answering out of range never yields 41 or more.
  FixedRandom outOfRange{41};
  // Checks the upper bound alone, leaving open which effect a bad answer turns into.
  EXPECT_LE(ChooseEffect("003100", outOfRange.AsSource()), 40);
}

TEST(ChooseEffect, FailsWithConversionMessage) {
  const FailureCase cases[] = {
      {"0031xy", "'xy' is not a valid integer value"},
      {"0031", "'' is not a valid integer value"},
      {"0031 ", "' ' is not a valid integer value"},
  };
  FixedRandom random;
  for (const FailureCase& c : cases) {
    EXPECT_EQ(MessageOf([&] { ChooseEffect(c.entry, random.AsSource()); }), c.message)
        << "entry '" << c.entry << "'";
  }
}

// The order matters: the low byte is taken first and the cap comes second. So 256 becomes 0 rather
// than 41, 297 becomes 297 - 256 = 41, and -1 becomes 255 and then 41.
TEST(EffectOfTransitionValue, KeepsLowByteAndCapsAtFortyOne) {
  const std::pair<int32_t, uint8_t> cases[] = {
      {0, 0}, {41, 41}, {42, 41}, {255, 41}, {256, 0}, {297, 41}, {-1, 41}, {-256, 0},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(EffectOfTransitionValue(value), expected) << value;
}

struct CaptionCase {
  std::string entry;
  bool shown;
  std::string text;
};

// The first character must be exactly '1'; '2' hides the caption as '0' does. A hidden caption
// also comes back with empty text, and an entry that ends before the caption starts gives a shown
// but empty one.
TEST(LocalCaptionOf, ShowsCaptionOnlyWithLocalOne) {
  const CaptionCase cases[] = {
      {"103100Sea & sky", true, "Sea & sky"},
      {"103100", true, ""},
      {"003100Hidden", false, ""},
      {"203100Hidden", false, ""},
      {"1031", true, ""},
      {"", false, ""},
  };
  for (const CaptionCase& c : cases) {
    const LocalCaption caption = LocalCaptionOf(c.entry);
    EXPECT_EQ(caption.shown, c.shown) << "entry '" << c.entry << "'";
    EXPECT_EQ(caption.text, c.text) << "entry '" << c.entry << "'";
  }
}

struct StepCase {
  std::string entry;
  int32_t screenWidth, screenHeight;
  uint32_t randomAnswer;
  SlideshowStep expected;
};

// Builds an expected step in one expression, for use inside the case table.
SlideshowStep Step(PicturePlacement placement, uint32_t intervalMs, uint8_t effect, bool shown,
                   std::string caption) {
  SlideshowStep step;
  // SlideshowStep contains the placement as its base, so assigning through the base reference
  // fills those fields together and leaves the rest of the step alone.
  static_cast<PicturePlacement&>(step) = placement;
  step.intervalMs = intervalMs;
  step.effect = effect;
  step.showLocalCaption = shown;
  step.localCaption = std::move(caption);
  return step;
}

// "102100Hello" reads as caption on, WAIT 02 for 4000 ms, SIZE 1 for own size, and effect 00,
// which takes the generator's 12. In "099045" the effect 45 is capped at 41 and the 12 goes
// unused.
TEST(PlanSlideshowStep, BundlesTheTickDecisions) {
  const StepCase cases[] = {
      {"102100Hello", 1024, 768, 12, Step({346, 284, 333, 201, 4, false}, 4000, 12, true, "Hello")},
      {"099045", 800, 600, 12, Step({0, 0, 800, 600, 5, true}, 198000, 41, false, "")},
  };
  for (const StepCase& c : cases) {
    FixedRandom random{c.randomAnswer};
    const SlideshowStep step =
        PlanSlideshowStep(c.entry, 333, 201, c.screenWidth, c.screenHeight, random.AsSource());
    SCOPED_TRACE("entry '" + c.entry + "'");
    ExpectPlacement(step, c.expected);
    EXPECT_EQ(step.intervalMs, c.expected.intervalMs);
    EXPECT_EQ(step.effect, c.expected.effect);
    EXPECT_EQ(step.showLocalCaption, c.expected.showLocalCaption);
    EXPECT_EQ(step.localCaption, c.expected.localCaption);
  }
}

// SIZE is 0 here, which alone would stretch with box width 5; Fill overrides that, while WAIT 05,
// the drawn effect 7 and the caption are still read. The last check shows that a scale does not
// excuse a malformed WAIT.
TEST(PlanSlideshowStep, AScaledPictureReadsTheRestOfItsEntryAsBefore) {
  FixedRandom random{7};
  const SlideshowStep step =
      PlanSlideshowStep("105000Wide", 3000, 2000, 1024, 768, random.AsSource(), Fill);
  ExpectPlacement(step, {0, 0, 1024, 768, 4, false});
  EXPECT_EQ(step.intervalMs, 10000u);
  EXPECT_EQ(step.effect, 7);
  EXPECT_TRUE(step.showLocalCaption);
  EXPECT_EQ(step.localCaption, "Wide");
  EXPECT_EQ(MessageOf([&] { PlanSlideshowStep("0xx000", 10, 10, 100, 100, random.AsSource(), Fit); }),
            "'xx' is not a valid integer value");
}

// The scale list may be shorter than the index asks for, and the index is signed: outside the list
// on either side the answer is BySize, not a failure.
TEST(ScaleAt, TheScaleBesideTheEntryOrTheSizeRule) {
  const std::vector<PictureScale> scales = {Fit, Fill};
  EXPECT_EQ(ScaleAt(scales, 0), Fit);
  EXPECT_EQ(ScaleAt(scales, 1), Fill);
  EXPECT_EQ(ScaleAt(scales, 2), PictureScale::BySize);
  EXPECT_EQ(ScaleAt(scales, -1), PictureScale::BySize);
}

// The message names the bad text but not its field: "1" already lacks a WAIT, while "003" has a
// good WAIT of 03 and fails at the missing effect. "00310" passes because one effect digit is
// enough.
TEST(PlanSlideshowStep, ShortOrMalformedEntriesFailCleanly) {
  const FailureCase cases[] = {
      {"", "'' is not a valid integer value"},
      {"1", "'' is not a valid integer value"},
      {"0x3100", "'x3' is not a valid integer value"},
      {"003", "'' is not a valid integer value"},
      {"00310", "<no failure>"},
      {"0031-", "'-' is not a valid integer value"},
  };
  FixedRandom random;
  for (const FailureCase& c : cases) {
    EXPECT_EQ(MessageOf([&] { PlanSlideshowStep(c.entry, 10, 10, 100, 100, random.AsSource()); }),
              c.message)
        << "entry '" << c.entry << "'";
  }
}

// Unlike ScaleAt, an index outside the list is an error here, and the message carries the index as
// given, including a negative one.
TEST(PlayListEntryAt, FailsWhenThereIsNoEntryAtIndex) {
  const std::vector<std::string> list = {"003100", "103101x"};
  EXPECT_EQ(PlayListEntryAt(list, 1), "103101x");
  EXPECT_EQ(MessageOf([&] { PlayListEntryAt({}, 0); }), "List index out of bounds (0)");
  EXPECT_EQ(MessageOf([&] { PlayListEntryAt(list, 2); }), "List index out of bounds (2)");
  EXPECT_EQ(MessageOf([&] { PlayListEntryAt(list, -1); }), "List index out of bounds (-1)");
}

// count is the highest index, not the number of pictures: a count of 2 means the three pictures 0,
// 1 and 2.
struct CursorCase {
  PictureCursor cursor;
  int16_t count;
  uint32_t recordLength;
  PictureCursor expected;
};

// The offset grows by the record's length plus 4, so 1004 + 500 + 4 = 1508. At index == count both
// fields return to 0. The last two rows reach the top of int16_t, where the wrap has to come
// before an increment could overflow the index.
TEST(AdvancePictureCursor, StepsToNextRecordAndWrapsAfterCount) {
  const CursorCase cases[] = {
      {{0, 0}, 2, 1000, {1, 1004}},
      {{1, 1004}, 2, 500, {2, 1508}},
      {{2, 1508}, 2, 700, {0, 0}},
      // COUNT 0: the one picture again and again.
      {{0, 0}, 0, 1000, {0, 0}},
      {{32766, 10}, 32767, 6, {32767, 20}},
      {{32767, 20}, 32767, 6, {0, 0}},
  };
  for (const CursorCase& c : cases) {
    const PictureCursor next = AdvancePictureCursor(c.cursor, c.count, c.recordLength);
    EXPECT_EQ(next.index, c.expected.index) << "from index " << c.cursor.index;
    EXPECT_EQ(next.offset, c.expected.offset) << "from index " << c.cursor.index;
  }
}

TEST(AdvancePictureCursor, CyclesThroughAllPictures) {
  const uint32_t lengths[] = {10, 20, 30};
  PictureCursor cursor;
  std::vector<int16_t> visited;
  for (int tick = 0; tick < 7; ++tick) {
    visited.push_back(cursor.index);
    // The length must belong to the record the cursor is on before the step, so it is looked up
    // with the old index.
    cursor = AdvancePictureCursor(cursor, 2, lengths[cursor.index]);
  }
  EXPECT_EQ(visited, (std::vector<int16_t>{0, 1, 2, 0, 1, 2, 0}));
  // The seventh step leaves picture 0 for the third time, so the offset is 10 + 4 = 14: nothing is
  // carried over from the earlier rounds.
  EXPECT_EQ(cursor.offset, 14u);
}

// 0xFFFFFFF0 + 100 + 4 passes the 32-bit limit and would wrap to 88, a plausible but wrong offset,
// so a failure is expected instead. Index 0 lies below the count of 3, which keeps the return to
// the start from hiding the sum.
TEST(AdvancePictureCursor, OffsetBeyondThirtyTwoBitsFails) {
  EXPECT_EQ(MessageOf([] { AdvancePictureCursor({0, 0xFFFFFFF0u}, 3, 100); }), "Stream read error");
}

}  // namespace
