#pragma once
// Picture records of the picture stream: a u32 length N followed by N bytes of body. A body is
// either "JFIF\0", 3 filler bytes, a u32 JPEG length J and J bytes of JPEG (the header form), or
// the JPEG stream itself (the bare form); the first five bytes alone tell them apart.
#include <base/Bitmap24.h>
#include <package/ByteSource.h>
#include <package/JpegDecoder.h>
#include <package/PictureScaling.h>

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr size_t PictureRecordHeaderSize = 12;

// One record located in the picture stream.
struct PictureRecordSpan {
  const uint8_t* body = nullptr;  // points into the picture stream
  size_t size = 0;                // N
  size_t nextOffset = 0;          // offset of the following record's length field
};

// Locates the record whose length field is at `offset` in a picture stream of `streamSize`
// bytes. Fails with "Stream read error" when the length field or the N bytes of body do not fit.
PictureRecordSpan PictureRecordAt(const uint8_t* stream, size_t streamSize, size_t offset);

// True when the body starts with the header form's "JFIF\0".
bool HasJfifRecordHeader(const uint8_t* body, size_t size);

// The size of the picture in one record body, from its JPEG's headers, without decoding it. Fails
// as ReadPictureRecord does on a body whose JPEG cannot be found or whose headers cannot be read.
PictureSize PictureRecordSize(const uint8_t* body, size_t size);

// Decodes one record body into a 24-bit bitmap of the JPEG's pixel size. Fails with
// "unrecognized JPEG stream" when the body holds no JPEG the decoder can read, including a
// header whose J reaches past the end of the body. Given a size to fit, the picture may come out
// reduced, never below that size (see DecodeJpeg).
Bitmap24 ReadPictureRecord(const uint8_t* body, size_t size, int fitWidth = 0, int fitHeight = 0);

// The record's picture brought to a part of its scaled size while it is decoded (see
// DecodeJpegResampled); fails as ReadPictureRecord does.
Bitmap24 ReadPictureRecordResampled(const uint8_t* body, size_t size, const ScaledPart& part,
                                    bool smooth);

// The JPEG inside a record body: behind the header form's 12 bytes, as long as its J says within
// the body (nothing of a header cut short), or the whole bare body.
std::vector<uint8_t> RecordJpeg(std::vector<uint8_t> body);

// The first bytes of a record body read for its headers: the JFIF header and the JPEG's headers
// lie within them in all but pictures with very large metadata.
inline constexpr uint64_t RecordHeadBytes = 256 * 1024;

// The pixel size of the record body of `length` bytes at `offset` in the source, from `head`, its
// first bytes (RecordHeadBytes or more); the whole body is read only when the headers reach
// further or are broken. Fails exactly as PictureRecordSize on the whole body does.
PictureSize RecordPictureSize(const ByteSource& source, uint64_t offset, uint32_t length,
                              const std::vector<uint8_t>& head);
