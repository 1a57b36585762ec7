// The screensaver package as the engine walks it behind its own code: the preview bitmap
// checked, the settings text and the play list, the sound, then the picture records shown one
// per tick, each decoded and placed, until the show wraps round or a failure ends it.
#include <base/AppError.h>
#include <engine/SlideshowStep.h>
#include <package/BmpFile.h>
#include <package/PictureRecord.h>
#include <package/ScreensaverPackage.h>
#include <package/Settings.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"

namespace {

// Ticks walked per input: later pictures take the same paths as the first ones.
constexpr int MaxTicks = 64;

void WalkShow(const ByteSource& source) {
  const IniFile ini(ReadSettingsText(source));
  const int16_t count = ReadCount(ini);
  ReadBackgroundColor(ini);
  ReadGlobalCaption(ini);
  HasSound(ini);
  const std::vector<std::string> playList = BuildPlayList(ini, count);
  const std::vector<PictureScale> scales = BuildScaleList(ini, count);
  ReadSound(source);
  const std::vector<uint8_t> stream = ReadPictureStream(source);
  PictureCursor cursor;
  for (int tick = 0; tick < MaxTicks; ++tick) {
    PictureRecordSpan record = PictureRecordAt(stream.data(), stream.size(), cursor.offset);
    if (!SmallPicturesOnly(record.body, record.size)) return;
    Bitmap24 bitmap = ReadPictureRecord(record.body, record.size);
    const std::string& entry = PlayListEntryAt(playList, cursor.index);
    const PictureScale scale = ScaleAt(scales, cursor.index);
    PlanSlideshowStep(entry, bitmap.width, bitmap.height, 1024, 768,
                      [](uint32_t n) { return n / 2; }, scale);
    if (scale != PictureScale::BySize) {
      // Prepared as the worker prepares it, on a small screen to keep each run short.
      const PictureSize own = PictureRecordSize(record.body, record.size);
      ResampleSmooth(bitmap, ScaleToScreen(scale, own.width, own.height, 64, 48).part);
    }
    cursor = AdvancePictureCursor(cursor, count, static_cast<uint32_t>(record.size));
    if (cursor.index == 0) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const PackageBehindProgram source(ScreensaverPackageOffset, data, size);
  try {
    const std::vector<uint8_t> preview = ReadPreviewBitmap(source);
    CheckBmpFile(preview.data(), preview.size());
  } catch (const AppError&) {
  }
  try {
    WalkShow(source);
  } catch (const AppError&) {
  }
  return 0;
}
