#pragma once
// The decisions of one slideshow timer tick, worked out from the picture's play-list entry, the
// decoded picture's size and the screen size. The entry is read by fixed character positions,
// counted from 1:
//   1      LOCAL       "1": show the caption at the bottom of the screen
//   2..3   WAIT        display time in units of 2 seconds
//   4      SIZE        "1": centred at the picture's own size, otherwise stretched full screen
//   5..6   TRANSITION  "00": a random effect, otherwise the effect number
//   7..    CAPTION     the bottom caption
// An entry shorter than that reads its missing positions as empty text, never beyond its end.
// A picture's SCALE, kept beside its entry, may replace the SIZE rule by fit or fill.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <package/PictureScaling.h>
#include <package/Settings.h>

// Draws a number from 0 to n - 1 (the process-wide generator, or a fixed one in tests).
using RandomBelow = std::function<uint32_t(uint32_t n)>;

// Effects 0 to 40 are drawn at random; 41 is only ever chosen by number.
constexpr uint32_t kRandomEffectCount = 41;
constexpr uint8_t kCentredBoxWidth = 4;
constexpr uint8_t kStretchedBoxWidth = 5;
constexpr uint32_t kWaitUnitMs = 2000;

// Up to count characters of the entry from the 1-based position first; shorter or empty when the
// entry ends before.
std::string EntryField(const std::string& entry, size_t first, size_t count);

// The entry at index; fails with "List index out of bounds (<index>)" when there is none.
const std::string& PlayListEntryAt(const std::vector<std::string>& playList, int32_t index);

// The SCALE of the picture at index, kept beside the play list; BySize where there is none.
PictureScale ScaleAt(const std::vector<PictureScale>& scales, int32_t index);

struct PicturePlacement {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint8_t boxWidth = kStretchedBoxWidth;
  bool stretch = true;  // true: stretch the picture over the whole screen
};

// A picture of pictureWidth x pictureHeight scaled to fit or fill the screen, keeping its shape:
// the scaled size (the side that does not meet the screen's edges rounded to the nearest pixel,
// at least 1) and the part of it on the screen, centred (each half truncated, the halves
// subtracted). Fit: the whole picture as large as the screen allows, so the part is all of it,
// with background around it along one axis. Fill: the picture covers the screen, so the part is
// the screen's size, its overhang cut off. The corner of the part on the screen is
// (screenLeft, screenTop). BySize is treated as fit.
struct ScreenScaling {
  ScaledPart part;
  int32_t screenLeft = 0;
  int32_t screenTop = 0;
};
ScreenScaling ScaleToScreen(PictureScale scale, int32_t pictureWidth, int32_t pictureHeight,
                            int32_t screenWidth, int32_t screenHeight);

// SCALE fit or fill: the part of the scaled picture on the screen (ScaleToScreen), box width 4.
// Otherwise the SIZE rule: SIZE "1" centred at the picture's own size (negative left and top for
// a picture larger than the screen), box width 4; anything else the whole screen, box width 5.
PicturePlacement PlacePicture(const std::string& entry, int32_t bitmapWidth, int32_t bitmapHeight,
                              int32_t screenWidth, int32_t screenHeight,
                              PictureScale scale = PictureScale::BySize);

// WAIT × 2000 ms. A negative WAIT gives 0, which like WAIT 00 keeps the picture until the saver
// closes. Fails with "'<text>' is not a valid integer value" when WAIT is not a number.
uint32_t DisplayIntervalMs(const std::string& entry);

// The effect number a TRANSITION value gives the effect control: the control takes an 8-bit value
// (the low 8 bits) and stores anything above 41 as 41.
uint8_t EffectOfTransitionValue(int32_t value);

// TRANSITION "00": random(41), so 0 to 40. Otherwise its number, through EffectOfTransitionValue. Fails
// with "'<text>' is not a valid integer value" when TRANSITION is not a number.
uint8_t ChooseEffect(const std::string& entry, const RandomBelow& random);

struct LocalCaption {
  bool shown = false;  // LOCAL "1": the caption label is brought to the front
  std::string text;    // CAPTION when shown, otherwise empty
};
LocalCaption LocalCaptionOf(const std::string& entry);

// Everything one tick decides, in the order the tick applies it: placement, interval, effect,
// bottom caption. Fails on the first field that cannot be converted.
struct SlideshowStep : PicturePlacement {
  uint32_t intervalMs = 0;
  uint8_t effect = 0;
  bool showLocalCaption = false;
  std::string localCaption;
};
// With SCALE fit or fill, bitmapWidth x bitmapHeight is the picture's own size.
SlideshowStep PlanSlideshowStep(const std::string& entry, int32_t bitmapWidth,
                                int32_t bitmapHeight, int32_t screenWidth, int32_t screenHeight,
                                const RandomBelow& random,
                                PictureScale scale = PictureScale::BySize);

// Which picture comes next: its index in the play list and the byte position of its record's
// length field in the picture stream.
struct PictureCursor {
  int16_t index = 0;
  uint32_t offset = 0;
};

// After showing the picture at cursor, whose record body is recordLength bytes long: back to
// 0 / 0 when it was the last picture (index COUNT), otherwise the next record. Fails with
// "Stream read error" should the next position not fit in 32 bits.
PictureCursor AdvancePictureCursor(PictureCursor cursor, int16_t count, uint32_t recordLength);
