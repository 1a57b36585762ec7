#pragma once
// Where the play list's pictures lie in the picture stream, and their shapes, learnt only as far
// as the show asks: a show on several monitors names pictures out of turn (monitor k starts k
// pictures in), and one matched to the monitors' shapes looks a few pictures ahead. Records are
// found by their length fields, as the slideshow's cursor walks them; a shape is read from the
// first bytes of its record (the JPEG's headers), once.
#include <cstdint>
#include <vector>

#include <package/ByteSource.h>
#include <package/ScreensaverPackage.h>

#include "engine/MonitorSchedule.h"
#include "engine/SlideshowStep.h"

class PictureLocator : public PictureShapes {
 public:
  // Locates the stream; fails as LocatePictureStream does. The source must outlive the locator.
  explicit PictureLocator(const ByteSource& source);

  // The cursor of the picture at `index` (0 to COUNT). Fails with "Stream read error" when a
  // record before it reaches past the stream, or its position does not fit the cursor.
  PictureCursor CursorOf(int16_t index);
  // The shape of the picture at `index`; Unknown when its record cannot be found or read.
  Shape ShapeAt(int32_t index) override;

 private:
  const ByteSource& source_;
  PictureRecordWalker walker_;
  std::vector<PictureRecordLocation> records_;  // the first records, in order
  std::vector<Shape> shapes_;                   // beside them; Unknown until read
  std::vector<bool> shapeRead_;
};
