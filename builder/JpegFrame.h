#pragma once
// Where a JPEG's pixel size is: its frame header (SOF), found by walking the marker segments from
// the start by their lengths. Metadata may come first in any amount (a phone or an editor writes
// megabytes of EXIF and XMP before the frame), so the walk is bounded by the file's size and by a
// count of segments, never by a window of bytes. A file that ends before its frame header is a
// damaged picture; one whose image data or end comes with no frame header before it has no
// pixels. picpack's header check, its build and PicShow Maker's thumbnails and saves all read
// the frame here, so they agree about every picture.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct JpegFrame {
  int width = 0;
  int height = 0;
  int precision = 8;    // bits per sample
  int components = 0;
  bool progressive = false;
  uint64_t offset = 0;  // where the frame header's marker is
};

// Segments looked at before the frame header at most: each is at least 4 bytes, and real photos
// have a few dozen (111 APP1 segments of XMP in one wallpaper photo).
inline constexpr size_t MaxJpegSegmentsBeforeFrame = 100000;

// Copies up to `size` bytes at `offset` of the file into `to`; returns how many it copied (fewer
// only at the end of the file).
using ReadBytesAt = std::function<size_t(uint64_t offset, uint8_t* to, size_t size)>;

// The bytes start like a JPEG (SOI, then a marker).
bool StartsLikeJpeg(const uint8_t* data, size_t size);

// The frame header of the JPEG of `fileSize` bytes that `read` reads. Fails with AppError: "it is
// a damaged JPEG (it ends before its frame header)", "... (a segment runs past the end of the
// file)", "... (N segments before its frame header)", "... (no marker at byte N)", or "it has no
// pixels" when its image data or its end comes first, or the frame declares 0 columns or rows.
JpegFrame ReadJpegFrame(const ReadBytesAt& read, uint64_t fileSize);
JpegFrame ReadJpegFrame(const uint8_t* data, size_t size);
