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

Bitmap24 ReadPictureRecord(const uint8_t* body, size_t size, int fitWidth, int fitHeight) {
  if (!HasJfifRecordHeader(body, size)) return DecodeJpeg(body, size, fitWidth, fitHeight);
  if (size < PictureRecordHeaderSize) throw AppError(UnrecognizedJpegStream);
  uint32_t jpegLength = LoadU32(body + 8);
  if (jpegLength > size - PictureRecordHeaderSize) throw AppError(UnrecognizedJpegStream);
  return DecodeJpeg(body + PictureRecordHeaderSize, jpegLength, fitWidth, fitHeight);
}
