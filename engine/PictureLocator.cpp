/*
 * Walks the picture stream only as far as the highest index asked for, keeping each record found,
 * so later cursor and shape lookups reuse the earlier walk.
 */
#include "engine/PictureLocator.h"

#include <algorithm>

#include <package/PictureRecord.h>

PictureLocator::PictureLocator(const ByteSource& source) : source_(source), walker_(source) {}

PictureCursor PictureLocator::CursorOf(int16_t index) {
  if (index < 0) FailStreamRead();
  while (records_.size() <= static_cast<size_t>(index)) {
    PictureRecordLocation record;
    if (!walker_.Next(record)) FailStreamRead();
    records_.push_back(record);
    shapes_.push_back(Shape::Unknown);
    shapeRead_.push_back(false);
  }
  // Counted from the stream's start, 4 bytes before the record's data: with the stream at 1000 and
  // data at 1504, the cursor gets 500.
  const uint64_t offset = records_[static_cast<size_t>(index)].offset - 4 - walker_.Stream().start;
  if (offset > UINT32_MAX) FailStreamRead();
  return PictureCursor{index, static_cast<uint32_t>(offset)};
}

Shape PictureLocator::ShapeAt(int32_t index) {
  if (index < 0 || index > INT16_MAX) return Shape::Unknown;
  try {
    // Called for its side effect: it extends the three parallel vectors to cover index, or throws
    // into the catch below.
    CursorOf(static_cast<int16_t>(index));
    const size_t n = static_cast<size_t>(index);
    if (!shapeRead_[n]) {
      // Set before reading, so a record whose read throws stays Unknown and is not read again.
      shapeRead_[n] = true;
      const PictureRecordLocation& record = records_[n];
      const std::vector<uint8_t> head =
          source_.ReadBytesAt(record.offset, std::min<uint64_t>(record.length, RecordHeadBytes));
      const PictureSize size = RecordPictureSize(source_, record.offset, record.length, head);
      shapes_[n] = ShapeOf(size.width, size.height);
    }
    return shapes_[static_cast<size_t>(index)];
  } catch (...) {
    // A record that cannot be found or read is never matched; its turn shows the failure.
    return Shape::Unknown;
  }
}
