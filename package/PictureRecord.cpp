#include <package/PictureRecord.h>

#include <base/AppError.h>
#include <package/ByteSource.h>
#include <package/JpegDecoder.h>

#include <cstring>

PictureRecordSpan PictureRecordAt(const uint8_t* stream, size_t streamSize, size_t offset) {
  ByteCursor cursor(stream, streamSize);
  cursor.Seek(offset);
  uint32_t length = cursor.ReadU32();
  PictureRecordSpan record;
  record.body = cursor.Take(length);
  record.size = length;
  record.nextOffset = cursor.Position();
  return record;
}

bool HasJfifRecordHeader(const uint8_t* body, size_t size) {
  return size >= 5 && std::memcmp(body, "JFIF", 5) == 0;
}

namespace {

// The JPEG stream of a record body: after the header form's 12 bytes, or the whole bare body.
struct JpegBytes {
  const uint8_t* data;
  size_t size;
};

JpegBytes JpegOfRecord(const uint8_t* body, size_t size) {
  if (!HasJfifRecordHeader(body, size)) return JpegBytes{body, size};
  if (size < PictureRecordHeaderSize) throw AppError(UnrecognizedJpegStream);
  uint32_t jpegLength = LoadU32(body + 8);
  if (jpegLength > size - PictureRecordHeaderSize) throw AppError(UnrecognizedJpegStream);
  return JpegBytes{body + PictureRecordHeaderSize, jpegLength};
}

}  // namespace

PictureSize PictureRecordSize(const uint8_t* body, size_t size) {
  const JpegBytes jpeg = JpegOfRecord(body, size);
  return ReadJpegSize(jpeg.data, jpeg.size);
}

Bitmap24 ReadPictureRecord(const uint8_t* body, size_t size, int fitWidth, int fitHeight) {
  const JpegBytes jpeg = JpegOfRecord(body, size);
  return DecodeJpeg(jpeg.data, jpeg.size, fitWidth, fitHeight);
}
