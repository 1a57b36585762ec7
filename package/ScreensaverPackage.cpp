/*
 * Finds the package's parts by following its chain of length fields: L1 gives the place of L2, and
 * both give that of L3, so the helpers have to be called in that order. Functions given only the
 * source follow the chain afresh, as far as they need. The located picture stream is then the base
 * for single records, read at a known offset or stepped through by the walker.
 */
#include <package/ScreensaverPackage.h>

#include <cstring>

namespace {

// Package-relative field positions; sums are taken in 64 bits so no length can wrap them.
uint64_t At(uint64_t packageOffset) { return ScreensaverPackageOffset + packageOffset; }

uint32_t PreviewLength(const ByteSource& source) { return source.ReadU32At(At(0)); }

uint32_t SettingsLength(const ByteSource& source, uint32_t l1) {
  return source.ReadU32At(At(20 + uint64_t{l1}));
}

int32_t SoundLength(const ByteSource& source, uint32_t l1, uint32_t l2) {
  return source.ReadI32At(At(28 + uint64_t{l1} + l2));
}

}  // namespace

PackageExtent LocatePreviewBitmap(const ByteSource& source) { return {At(4), PreviewLength(source)}; }

// With L1 = 100 and L2 = 50, L3 is read at package offset 178 and the sound starts at 182.
PackageExtent LocateSound(const ByteSource& source) {
  uint32_t l1 = PreviewLength(source);
  uint32_t l2 = SettingsLength(source, l1);
  int32_t l3 = SoundLength(source, l1, l2);
  return {At(32 + uint64_t{l1} + l2), l3 > 0 ? static_cast<uint32_t>(l3) : 0u};
}

bool HasPackageMarker(const ByteSource& source) {
  char marker[sizeof ScreensaverPackageMarker];
  source.ReadAt(At(4 + uint64_t{PreviewLength(source)}), marker, sizeof marker);
  // Compares all 16 bytes, since a string comparison would stop at the first NUL inside the
  // marker.
  return std::memcmp(marker, ScreensaverPackageMarker, sizeof marker) == 0;
}

std::vector<uint8_t> ReadPreviewBitmap(const ByteSource& source) {
  const PackageExtent preview = LocatePreviewBitmap(source);
  return source.ReadBytesAt(preview.offset, preview.size);
}

std::string ReadSettingsText(const ByteSource& source) {
  uint32_t l1 = PreviewLength(source);
  uint32_t l2 = SettingsLength(source, l1);
  std::vector<uint8_t> bytes = source.ReadBytesAt(At(24 + uint64_t{l1}), l2);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> ReadSound(const ByteSource& source) {
  const PackageExtent sound = LocateSound(source);
  if (sound.size == 0) return {};
  return source.ReadBytesAt(sound.offset, sound.size);
}

std::vector<uint8_t> ReadPictureStream(const ByteSource& source) {
  const PictureStreamExtent stream = LocatePictureStream(source);
  return source.ReadBytesAt(stream.start, stream.size);
}

PictureStreamExtent LocatePictureStream(const ByteSource& source) {
  uint32_t l1 = PreviewLength(source);
  uint32_t l2 = SettingsLength(source, l1);
  int32_t l3 = SoundLength(source, l1, l2);
  // Must precede the cast below, which would turn -1 into 4294967295.
  if (l3 < 0) FailStreamRead();
  uint64_t start = At(34 + uint64_t{l1} + l2 + static_cast<uint32_t>(l3));
  // A start equal to the size passes and gives an empty stream.
  if (start > source.Size()) FailStreamRead();
  return PictureStreamExtent{start, source.Size() - start};
}

std::vector<uint8_t> ReadPictureRecordAt(const ByteSource& source, const PictureStreamExtent& stream,
                                         uint64_t offset) {
  // The first test keeps the unsigned subtraction from wrapping.
  if (offset > stream.size || stream.size - offset < 4) FailStreamRead();
  const uint32_t length = source.ReadU32At(stream.start + offset);
  // In a stream of 10 bytes, a record at offset 2 can have a body of at most 4.
  if (stream.size - offset - 4 < length) FailStreamRead();
  return source.ReadBytesAt(stream.start + offset + 4, length);
}

PictureRecordWalker::PictureRecordWalker(const ByteSource& source)
    : source_(source), stream_(LocatePictureStream(source)) {}

bool PictureRecordWalker::Next(PictureRecordLocation& record) {
  // Cannot wrap: offset_ starts at 0 and advances only past records found to fit.
  if (stream_.size - offset_ < 4) return false;
  const uint32_t length = source_.ReadU32At(stream_.start + offset_);
  if (stream_.size - offset_ - 4 < length) return false;
  record.index = index_++;
  record.offset = stream_.start + offset_ + 4;
  record.length = length;
  // Widened first, as 4 plus a length near the 32-bit limit would wrap.
  offset_ += 4 + uint64_t{length};
  return true;
}
