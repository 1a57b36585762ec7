/*
 * Locates a JPEG's frame header by stepping from marker to marker, without decoding image data.
 * The walk sees the file only through a reader callback and the offset `at`; the overload for
 * memory wraps its buffer in such a callback, so both share one set of checks. Each round finds a
 * marker code, then reads the frame or moves on, and `at` stays within the file size, which the
 * subtractions rely on.
 */
#include "JpegFrame.h"

#include <base/AppError.h>

#include <algorithm>
#include <string>

namespace {

[[noreturn]] void Damaged(const std::string& why) { throw AppError("it is a damaged JPEG (" + why + ")"); }

// SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool IsFrameMarker(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: TEM and the restart markers (SOI and EOI are
// handled where they may appear).
bool IsStandalone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

}  // namespace

bool StartsLikeJpeg(const uint8_t* data, size_t size) {
  return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

JpegFrame ReadJpegFrame(const ReadBytesAt& read, uint64_t fileSize) {
  uint8_t start[3] = {};
  if (read(0, start, 3) < 3 || !StartsLikeJpeg(start, 3)) Damaged("it does not start as a JPEG");
  uint64_t at = 2;
  for (size_t segments = 0;; ++segments) {
    if (segments >= MaxJpegSegmentsBeforeFrame) {
      Damaged(std::to_string(segments) + " segments before its frame header");
    }
    // A marker: 0xFF, any number of 0xFF fill bytes, then its code. Fill is read in chunks.
    uint8_t marker = 0;
    // Kept across chunks: a fill run longer than 64 bytes goes on in the next chunk, whose first
    // byte may then be the marker code itself.
    bool sawFF = false;
    for (;;) {
      uint8_t chunk[64];
      const size_t got = at < fileSize ? read(at, chunk, static_cast<size_t>(std::min<uint64_t>(sizeof chunk, fileSize - at))) : 0;
      if (got == 0) Damaged("it ends before its frame header");
      size_t i = 0;
      if (!sawFF) {
        if (chunk[0] != 0xFF) Damaged("no marker at byte " + std::to_string(at));
        sawFF = true;
        i = 1;
      }
      while (i < got && chunk[i] == 0xFF) ++i;
      at += i;
      if (i < got) {
        marker = chunk[i];
        ++at;
        break;
      }
    }
    if (marker == 0xD9 || marker == 0xDA) throw AppError("it has no pixels");  // EOI or SOS first
    if (marker == 0xD8 || marker == 0x00) Damaged("no marker at byte " + std::to_string(at - 1));
    if (IsStandalone(marker)) continue;
    uint8_t length[2] = {};
    if (fileSize - at < 2 || read(at, length, 2) < 2) Damaged("it ends before its frame header");
    // Big-endian, and it counts its own two bytes: 00 10 is 16, of which 14 are content. A length
    // of 0 would leave the walk in place.
    const uint64_t segment = (uint64_t(length[0]) << 8) | length[1];
    if (segment < 2) Damaged("a segment of length " + std::to_string(segment) + " at byte " + std::to_string(at));
    if (segment > fileSize - at) Damaged("a segment runs past the end of the file");
    if (IsFrameMarker(marker)) {
      uint8_t frame[6] = {};
      // The two length bytes and the six read here make 8. Height comes before width: 08 01 E0 02
      // 80 03 is 8 bits, 480 rows, 640 columns, 3 components.
      if (segment < 8 || read(at + 2, frame, 6) < 6) Damaged("its frame header is cut short");
      JpegFrame found;
      found.precision = frame[0];
      found.height = (frame[1] << 8) | frame[2];
      found.width = (frame[3] << 8) | frame[4];
      found.components = frame[5];
      found.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
      // `at` is on the length, so two bytes back is the 0xFF directly before the code, after any
      // fill.
      found.offset = at - 2;
      if (found.width == 0 || found.height == 0) throw AppError("it has no pixels");
      return found;
    }
    at += segment;
  }
}

JpegFrame ReadJpegFrame(const uint8_t* data, size_t size) {
  return ReadJpegFrame(
      [data, size](uint64_t offset, uint8_t* to, size_t count) -> size_t {
        // Checked first because size - offset would otherwise wrap to a huge count.
        if (offset >= size) return 0;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count, size - offset));
        std::copy(data + offset, data + offset + n, to);
        return n;
      },
      size);
}
