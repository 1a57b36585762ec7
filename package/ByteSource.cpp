/*
 * Reads bytes at given offsets from a file or a memory buffer, and in sequence through a cursor. A
 * source's integer reads go through its virtual ReadAt and a cursor's through Take, so the range
 * is checked there, before the unchecked little-endian loads. A file's size is measured once, at
 * opening, and later reads are held to it.
 */
#include <package/ByteSource.h>

#include <base/AppError.h>
#include <base/Utf16.h>

#include <cstring>

void FailStreamRead() { throw AppError(StreamReadError); }

namespace {

bool SeekTo(std::FILE* file, uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// Leaves the position at the end of the file, which does no harm because ReadAt seeks before it
// reads.
bool SizeOf(std::FILE* file, uint64_t& size) {
#ifdef _WIN32
  if (_fseeki64(file, 0, SEEK_END) != 0) return false;
  long long end = _ftelli64(file);
#else
  if (fseeko(file, 0, SEEK_END) != 0) return false;
  off_t end = ftello(file);
#endif
  if (end < 0) return false;
  size = static_cast<uint64_t>(end);
  return true;
}

}  // namespace

std::FILE* OpenFileForReading(const FilePath& path) {
#ifdef _WIN32
  return _wfopen(path.c_str(), L"rb");
#else
  return std::fopen(path.c_str(), "rb");
#endif
}

std::string FilePathText(const FilePath& path) {
#ifdef _WIN32
  return Utf16ToUtf8(path.data(), path.size());
#else
  return path;
#endif
}

uint32_t ByteSource::ReadU32At(uint64_t offset) const {
  uint8_t bytes[4];
  ReadAt(offset, bytes, sizeof bytes);
  return LoadU32(bytes);
}

int32_t ByteSource::ReadI32At(uint64_t offset) const {
  return static_cast<int32_t>(ReadU32At(offset));
}

std::vector<uint8_t> ByteSource::ReadBytesAt(uint64_t offset, uint64_t count) const {
  if (!Fits(offset, count, Size())) FailStreamRead();
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  if (count > 0) ReadAt(offset, bytes.data(), bytes.size());
  return bytes;
}

FileByteSource::FileByteSource(const FilePath& path) : file_(OpenFileForReading(path)) {
  // When measuring fails, file_ is already constructed, so the throw still closes the file.
  if (!file_ || !SizeOf(file_.get(), size_)) throw AppError("Cannot open file " + FilePathText(path));
}

void FileByteSource::ReadAt(uint64_t offset, void* out, size_t count) const {
  // The file may shrink while it is open (others may write it), so the short read is what
  // decides, not only the size seen at opening.
  if (!Fits(offset, count, size_) || !SeekTo(file_.get(), offset) ||
      std::fread(out, 1, count, file_.get()) != count) {
    FailStreamRead();
  }
}

void MemoryByteSource::ReadAt(uint64_t offset, void* out, size_t count) const {
  if (!Fits(offset, count, bytes_.size())) FailStreamRead();
  // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
  if (count > 0) std::memcpy(out, bytes_.data() + offset, count);
}

const uint8_t* ByteCursor::Take(uint64_t count) {
  // With 10 bytes and the position at 8, taking 4 fails because only 2 remain, and the position
  // stays 8. After a Seek past the end even a count of 0 fails.
  if (!Fits(position_, count, size_)) FailStreamRead();
  const uint8_t* start = data_ + position_;
  position_ += static_cast<size_t>(count);
  return start;
}

void ByteCursor::Read(void* out, size_t count) {
  const uint8_t* start = Take(count);
  if (count > 0) std::memcpy(out, start, count);
}

uint16_t ByteCursor::ReadU16() { return LoadU16(Take(2)); }
uint32_t ByteCursor::ReadU32() { return LoadU32(Take(4)); }
int32_t ByteCursor::ReadI32() { return static_cast<int32_t>(ReadU32()); }
