#include <engine/SlideshowStep.h>

#include <algorithm>

#include <base/AppError.h>
#include <effects/FxNames.h>
#include <base/Centring.h>
#include <package/Settings.h>

namespace {

// Whether the single character at the 1-based position is "1".
bool FlagSet(const std::string& entry, size_t position) {
  return entry.size() >= position && entry[position - 1] == '1';
}

// n × numerator / denominator rounded to the nearest integer (halves up), at least 1.
int32_t ScaledSide(int32_t n, int32_t numerator, int32_t denominator) {
  const int64_t scaled = (int64_t{2} * n * numerator + denominator) / (int64_t{2} * denominator);
  return static_cast<int32_t>(std::clamp<int64_t>(scaled, 1, INT32_MAX));
}

}  // namespace

PictureScale ScaleAt(const std::vector<PictureScale>& scales, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= scales.size()) return PictureScale::BySize;
  return scales[static_cast<size_t>(index)];
}

ScreenScaling ScaleToScreen(PictureScale scale, int32_t pictureWidth, int32_t pictureHeight,
                            int32_t screenWidth, int32_t screenHeight) {
  ScreenScaling scaling;
  ScaledPart& part = scaling.part;
  if (pictureWidth <= 0 || pictureHeight <= 0) {
    part.scaledWidth = screenWidth;
    part.scaledHeight = screenHeight;
  } else {
    // The picture is wider than the screen (in shape) when w / h > W / H. Fit meets the screen's
    // sides across the wider one, fill along the narrower one.
    const bool wider = int64_t{pictureWidth} * screenHeight >= int64_t{pictureHeight} * screenWidth;
    if (wider == (scale == PictureScale::Fill)) {
      part.scaledWidth = ScaledSide(pictureWidth, screenHeight, pictureHeight);
      part.scaledHeight = screenHeight;
    } else {
      part.scaledWidth = screenWidth;
      part.scaledHeight = ScaledSide(pictureHeight, screenWidth, pictureWidth);
    }
  }
  const Position corner = CenterInArea(screenWidth, screenHeight, part.scaledWidth, part.scaledHeight);
  // What lies off the screen is cut: the part starts where the screen does.
  part.left = std::max(0, -corner.left);
  part.top = std::max(0, -corner.top);
  part.width = std::min(part.scaledWidth - part.left, screenWidth);
  part.height = std::min(part.scaledHeight - part.top, screenHeight);
  scaling.screenLeft = std::max(0, corner.left);
  scaling.screenTop = std::max(0, corner.top);
  return scaling;
}

std::string EntryField(const std::string& entry, size_t first, size_t count) {
  if (first == 0 || first > entry.size()) return std::string();
  return entry.substr(first - 1, count);
}

const std::string& PlayListEntryAt(const std::vector<std::string>& playList, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= playList.size()) {
    throw AppError("List index out of bounds (" + std::to_string(index) + ")");
  }
  return playList[static_cast<size_t>(index)];
}

PicturePlacement PlacePicture(const std::string& entry, int32_t bitmapWidth, int32_t bitmapHeight,
                              int32_t screenWidth, int32_t screenHeight, PictureScale scale) {
  PicturePlacement placement;
  if (scale != PictureScale::BySize) {
    const ScreenScaling scaling =
        ScaleToScreen(scale, bitmapWidth, bitmapHeight, screenWidth, screenHeight);
    placement.left = scaling.screenLeft;
    placement.top = scaling.screenTop;
    placement.width = scaling.part.width;
    placement.height = scaling.part.height;
    placement.boxWidth = kCentredBoxWidth;
    placement.stretch = false;
  } else if (FlagSet(entry, 4)) {
    const Position position = CenterInArea(screenWidth, screenHeight, bitmapWidth, bitmapHeight);
    placement.left = position.left;
    placement.top = position.top;
    placement.width = bitmapWidth;
    placement.height = bitmapHeight;
    placement.boxWidth = kCentredBoxWidth;
    placement.stretch = false;
  } else {
    placement.width = screenWidth;
    placement.height = screenHeight;
    placement.boxWidth = kStretchedBoxWidth;
    placement.stretch = true;
  }
  return placement;
}

uint32_t DisplayIntervalMs(const std::string& entry) {
  const int32_t wait = StrToInt(EntryField(entry, 2, 2));
  // Two characters hold at most 99 (or $F), so the product stays far below 32 bits.
  return wait > 0 ? static_cast<uint32_t>(wait) * kWaitUnitMs : 0;
}

uint8_t EffectOfTransitionValue(int32_t value) {
  return StoredEffect(static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFFu));
}

uint8_t ChooseEffect(const std::string& entry, const RandomBelow& random) {
  const std::string transition = EntryField(entry, 5, 2);
  if (transition == "00") {
    // A generator that answers out of range must not pick effect 41 or beyond.
    return static_cast<uint8_t>(random(kRandomEffectCount) % kRandomEffectCount);
  }
  return EffectOfTransitionValue(StrToInt(transition));
}

LocalCaption LocalCaptionOf(const std::string& entry) {
  LocalCaption caption;
  caption.shown = FlagSet(entry, 1);
  if (caption.shown) caption.text = EntryField(entry, 7, std::string::npos);
  return caption;
}

SlideshowStep PlanSlideshowStep(const std::string& entry, int32_t bitmapWidth,
                                int32_t bitmapHeight, int32_t screenWidth, int32_t screenHeight,
                                const RandomBelow& random, PictureScale scale) {
  SlideshowStep step;
  static_cast<PicturePlacement&>(step) =
      PlacePicture(entry, bitmapWidth, bitmapHeight, screenWidth, screenHeight, scale);
  step.intervalMs = DisplayIntervalMs(entry);
  step.effect = ChooseEffect(entry, random);
  LocalCaption caption = LocalCaptionOf(entry);
  step.showLocalCaption = caption.shown;
  step.localCaption = std::move(caption.text);
  return step;
}

PictureCursor AdvancePictureCursor(PictureCursor cursor, int16_t count, uint32_t recordLength) {
  // The index never passes COUNT in a running show; treating anything beyond it like COUNT keeps
  // the index from running past the play list or overflowing.
  if (cursor.index >= count) return PictureCursor{};
  const uint64_t next = uint64_t{cursor.offset} + 4u + recordLength;
  if (next > UINT32_MAX) throw AppError("Stream read error");
  return PictureCursor{static_cast<int16_t>(cursor.index + 1), static_cast<uint32_t>(next)};
}
