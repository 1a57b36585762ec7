/*
 * Locates records in the picture stream and hands the JPEG inside each to the decoder. Measuring,
 * decoding and resampling all find that JPEG through one helper, so they reject the same malformed
 * headers, while the function that extracts the JPEG shortens it instead of failing. The size
 * lookup from a record's first bytes falls back to reading the whole body.
 */
#include <package/PictureRecord.h>

#include <base/AppError.h>
#include <package/ByteSource.h>
#include <package/JpegDecoder.h>

#include <algorithm>
#include <cstring>

PictureRecordSpan PictureRecordAt(const uint8_t* stream, size_t streamSize, size_t offset) {
  ByteCursor cursor(stream, streamSize);
  cursor.Seek(offset);
  uint32_t length = cursor.ReadU32();
  PictureRecordSpan record;
  record.body = cursor.Take(length);
  record.size = length;
  // Taken after the body, so it is past both length field and body: offset 100 with length 20
  // gives a body at 104 and 124 here.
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
  // A body of 5 to 11 bytes can carry the mark without a whole header; stopping here keeps the
  // length read inside the body and the subtraction below from wrapping.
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

Bitmap24 ReadPictureRecordResampled(const uint8_t* body, size_t size, const ScaledPart& part,
                                    bool smooth) {
  const JpegBytes jpeg = JpegOfRecord(body, size);
  return DecodeJpegResampled(jpeg.data, jpeg.size, part, smooth);
}

std::vector<uint8_t> RecordJpeg(std::vector<uint8_t> body) {
  if (!HasJfifRecordHeader(body.data(), body.size())) return body;
  if (body.size() < PictureRecordHeaderSize) return {};
  const uint64_t jpegLength = LoadU32(body.data() + 8);
  // The sum is made in 64 bits so a huge length cannot wrap. A 50-byte body claiming 100 bytes of
  // JPEG stays at 50 and yields 38.
  body.resize(static_cast<size_t>(std::min<uint64_t>(body.size(), PictureRecordHeaderSize + jpegLength)));
  body.erase(body.begin(), body.begin() + PictureRecordHeaderSize);
  return body;
}

PictureSize RecordPictureSize(const ByteSource& source, uint64_t offset, uint32_t length,
                              const std::vector<uint8_t>& head) {
  if (head.size() >= length) return PictureRecordSize(head.data(), head.size());
  try {
    if (!HasJfifRecordHeader(head.data(), head.size())) return ReadJpegSize(head.data(), head.size());
    // The header form's JPEG length is checked against the whole body, as the engine checks it.
    const uint64_t jpegLength = LoadU32(head.data() + 8);
    // A length too large for the body skips this and fails in the full read below.
    if (jpegLength <= length - PictureRecordHeaderSize) {
      return ReadJpegSize(head.data() + PictureRecordHeaderSize,
                          static_cast<size_t>(std::min<uint64_t>(jpegLength, head.size() - PictureRecordHeaderSize)));
    }
  } catch (const AppError&) {
    // The headers reach past the first bytes, or are broken: the whole body says which.
  }
  const std::vector<uint8_t> body = source.ReadBytesAt(offset, length);
  return PictureRecordSize(body.data(), body.size());
}
