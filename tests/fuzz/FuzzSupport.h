#pragma once
// Shared by the fuzz targets: the input as the bytes behind a program of a given size, the way
// the engine and the installer find their package behind their own code.
#include <package/ByteSource.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

class PackageBehindProgram final : public ByteSource {
 public:
  PackageBehindProgram(uint64_t programSize, const uint8_t* data, size_t size)
      : programSize_(programSize), data_(data), size_(size) {}
  uint64_t Size() const override { return programSize_ + size_; }
  // The program's own bytes read as zeros; the package's are the input.
  void ReadAt(uint64_t offset, void* out, size_t count) const override {
    if (offset > Size() || count > Size() - offset) FailStreamRead();
    auto* bytes = static_cast<uint8_t*>(out);
    const uint64_t zeros =
        offset < programSize_ ? std::min<uint64_t>(programSize_ - offset, count) : 0;
    std::memset(bytes, 0, static_cast<size_t>(zeros));
    if (count > zeros)
      std::memcpy(bytes + zeros, data_ + (offset + zeros - programSize_), count - zeros);
  }

 private:
  uint64_t programSize_;
  const uint8_t* data_;
  size_t size_;
};

// Whether every JPEG frame header (SOF marker) found in the bytes asks for at most a megapixel.
// Larger pictures take the same decoding paths, only longer; skipping them keeps the fuzzer at
// hundreds of inputs a second. The decoder's limits on large pictures have their own unit tests
// and benchmark.
inline bool SmallPicturesOnly(const uint8_t* data, size_t size) {
  for (size_t at = 0; at + 9 <= size; ++at) {
    const uint8_t marker = data[at + 1];
    if (data[at] != 0xFF || marker < 0xC0 || marker > 0xCF) continue;
    if (marker == 0xC4 || marker == 0xC8 || marker == 0xCC) continue;
    const uint32_t height = static_cast<uint32_t>(data[at + 5]) << 8 | data[at + 6];
    const uint32_t width = static_cast<uint32_t>(data[at + 7]) << 8 | data[at + 8];
    if (static_cast<uint64_t>(width) * height > 1024 * 1024) return false;
  }
  return true;
}
