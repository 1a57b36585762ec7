#pragma once
// Readers of the screensaver package appended to the engine executable. Each reader seeks to the
// fields it needs by absolute position from ScreensaverPackageOffset:
//
//   +0            L1 (u32)  preview bitmap length, then L1 bytes of BMP file
//   +4+L1         16-byte marker "LUMORA\0" "1500\0" "PIC\0" (never read)
//   +20+L1        L2 (u32)  settings text length, then L2 bytes of INI text
//   +24+L1+L2     reserved u32 (never read)
//   +28+L1+L2     L3 (i32)  sound length, then L3 bytes of WAVE file when L3 > 0
//   +32+L1+L2+L3  u16 picture index field (never read)
//   +34+L1+L2+L3  picture records up to the end of the file
//
// Every length is checked against the source before anything is allocated or copied; a length
// reaching past the end, or a package that is missing or ends inside a field, fails with
// "Stream read error".
#include <package/ByteSource.h>

#include <cstdint>
#include <string>
#include <vector>

// File offset at which the package starts: the size of the engine executable, which the build
// pads to exactly this many bytes.
inline constexpr uint32_t ScreensaverPackageOffset = 526336;

// The 16 marker bytes behind the preview bitmap, as the package writer puts them.
inline constexpr char ScreensaverPackageMarker[16] = {'L', 'U', 'M', 'O', 'R', 'A', '\0', '1',
                                                      '5', '0', '0', '\0', 'P', 'I', 'C', '\0'};

// Where a part of the package lies in the source: `size` bytes from `offset`, found from the
// length fields before it, without reading the part or checking that the source holds it.
struct PackageExtent {
  uint64_t offset = 0;
  uint64_t size = 0;
};

// The preview bitmap's L1 bytes.
PackageExtent LocatePreviewBitmap(const ByteSource& source);

// The sound's L3 bytes; none (size 0) when L3 is 0 or negative.
PackageExtent LocateSound(const ByteSource& source);

// Whether the 16 bytes behind the preview bitmap are the usual marker, which the engine never
// reads. Fails with "Stream read error" when they are not there.
bool HasPackageMarker(const ByteSource& source);

// The L1 bytes of the preview bitmap (a complete BMP file).
std::vector<uint8_t> ReadPreviewBitmap(const ByteSource& source);

// The L2 bytes of the settings text, unchanged (ANSI code page, CR LF lines).
std::string ReadSettingsText(const ByteSource& source);

// The L3 bytes of the sound file; empty when L3 is 0 or negative (no sound).
std::vector<uint8_t> ReadSound(const ByteSource& source);

// Every byte from the first picture record to the end of the source. A negative L3 would point
// the records back into the earlier fields, so it fails with "Stream read error" like any other
// length that does not fit.
std::vector<uint8_t> ReadPictureStream(const ByteSource& source);

// Where the picture stream lies in the source: from `start` to the end of the source as it was
// when the stream was located.
struct PictureStreamExtent {
  uint64_t start = 0;
  uint64_t size = 0;
};

// Locates the picture stream without reading it, with the same checks and failures as
// ReadPictureStream.
PictureStreamExtent LocatePictureStream(const ByteSource& source);

// The body of the record whose length field is at `offset` in the picture stream, read from the
// source only now. Fails with "Stream read error" exactly where the stream held in memory would:
// when the length field or the N bytes of body reach past the stream's end (the body's length is
// checked before anything is allocated), or when the source turns out shorter than it was.
std::vector<uint8_t> ReadPictureRecordAt(const ByteSource& source, const PictureStreamExtent& stream,
                                         uint64_t offset);

// One record of the picture stream: its body of `length` bytes at `offset` in the source, the
// `index`th record from the first (0-based).
struct PictureRecordLocation {
  size_t index = 0;
  uint64_t offset = 0;
  uint32_t length = 0;
};

// Walks the records of a package's picture stream from the first, as the slideshow's cursor walks
// them, by their length fields only (no body is read). The readers of finished files (inspect,
// extract, the Maker's opening) go through it, so they agree on where each record lies and where
// the stream stops making sense.
class PictureRecordWalker {
 public:
  // Locates the stream; fails as LocatePictureStream does.
  explicit PictureRecordWalker(const ByteSource& source);

  // The next record into `record`; false when its length field or its body would reach past the
  // end of the stream (the engine's "Stream read error"; none is there at the end itself). The
  // walk does not move on after false.
  bool Next(PictureRecordLocation& record);
  // Records walked so far.
  size_t Index() const { return index_; }
  // Whether the walk has reached the end of the stream exactly.
  bool AtEnd() const { return offset_ == stream_.size; }
  // Bytes of the stream not walked yet.
  uint64_t RemainingBytes() const { return stream_.size - offset_; }
  const PictureStreamExtent& Stream() const { return stream_; }

 private:
  const ByteSource& source_;
  PictureStreamExtent stream_;
  uint64_t offset_ = 0;  // of the next length field, in the stream
  size_t index_ = 0;
};
