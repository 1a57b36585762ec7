#pragma once
// Random-access byte sources for the package readers, and a bounds-checked cursor over bytes in
// memory. Every read that would reach past the end fails with AppError("Stream read error"), the
// message the user sees when a package length points outside the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

inline constexpr char StreamReadError[] = "Stream read error";

// Throws AppError("Stream read error").
[[noreturn]] void FailStreamRead();

// A file name as the platform's file API takes it: UTF-16 on Windows (so that any Unicode path
// works), bytes elsewhere. std::filesystem::path converts to it implicitly.
#ifdef _WIN32
using FilePath = std::wstring;
#else
using FilePath = std::string;
#endif

// The path as UTF-8, for messages.
std::string FilePathText(const FilePath& path);

// Opens a file for reading in binary mode, or returns null.
std::FILE* OpenFileForReading(const FilePath& path);

// Bytes that can be read at absolute offsets: the engine's own executable file, or memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Number of bytes the source holds.
  virtual uint64_t Size() const = 0;
  // Copies exactly `count` bytes from `offset` to `out`; fails with "Stream read error" when
  // fewer are there.
  virtual void ReadAt(uint64_t offset, void* out, size_t count) const = 0;

  uint32_t ReadU32At(uint64_t offset) const;
  int32_t ReadI32At(uint64_t offset) const;
  // Reads `count` bytes from `offset` into a new buffer. The count is checked against the size
  // first, so a bogus length never causes a large allocation.
  std::vector<uint8_t> ReadBytesAt(uint64_t offset, uint64_t count) const;
};

// A file opened read-only. On Windows the path goes through the wide-character API, so Unicode
// paths work, and the file is opened with the C runtime's default sharing, which lets other
// processes read and write it meanwhile. Fails with "Cannot open file <path>" (path in UTF-8).
class FileByteSource final : public ByteSource {
 public:
  explicit FileByteSource(const FilePath& path);
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  uint64_t Size() const override { return size_; }
  void ReadAt(uint64_t offset, void* out, size_t count) const override;

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, FileCloser> file_;
  uint64_t size_ = 0;
};

// Bytes held in memory (tests, and packages already loaded).
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  uint64_t Size() const override { return bytes_.size(); }
  void ReadAt(uint64_t offset, void* out, size_t count) const override;

 private:
  std::vector<uint8_t> bytes_;
};

// A part of another source, seen as a whole source: the screensaver inside a setup file. Reads
// outside the part fail with "Stream read error", whatever the source holds around it.
class PartByteSource final : public ByteSource {
 public:
  PartByteSource(const ByteSource& base, uint64_t offset, uint64_t size)
      : base_(base), offset_(offset), size_(size) {}
  uint64_t Size() const override { return size_; }
  void ReadAt(uint64_t offset, void* out, size_t count) const override {
    if (offset > size_ || count > size_ - offset) FailStreamRead();
    base_.ReadAt(offset_ + offset, out, count);
  }

 private:
  const ByteSource& base_;
  uint64_t offset_, size_;
};

// A read position over bytes in memory that it does not own. Seeking anywhere is allowed; reads
// past the end fail with "Stream read error" and leave the position unchanged.
class ByteCursor {
 public:
  ByteCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t Position() const { return position_; }
  size_t Size() const { return size_; }
  size_t Remaining() const { return position_ < size_ ? size_ - position_ : 0; }
  void Seek(size_t position) { position_ = position; }

  // Returns a pointer to the next `count` bytes and moves past them.
  const uint8_t* Take(uint64_t count);
  void Read(void* out, size_t count);
  uint16_t ReadU16();
  uint32_t ReadU32();
  int32_t ReadI32();

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

// True when [offset, offset + count) lies within `size` bytes, without overflow.
inline bool Fits(uint64_t offset, uint64_t count, uint64_t size) {
  return offset <= size && count <= size - offset;
}

// Little-endian field access on raw bytes (no bounds check; callers check first).
inline uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint16_t LoadU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
