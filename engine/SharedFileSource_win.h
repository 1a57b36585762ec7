#pragma once
// The engine's own file, kept open while the show runs to read the picture records as their turn
// comes. It is shared for reading, writing and deletion, so that it blocks nothing that the
// running program's image does not block already: an installer can still rename the running
// file away and put a new one in its place, and this show goes on reading the file it started
// with.
#include <windows.h>

#include <string>

#include <package/ByteSource.h>

class SharedFileSource final : public ByteSource {
 public:
  // Opens the file and takes its size; fails with "Cannot open file <path>".
  explicit SharedFileSource(const std::wstring& path);
  ~SharedFileSource() override;
  SharedFileSource(const SharedFileSource&) = delete;
  SharedFileSource& operator=(const SharedFileSource&) = delete;

  uint64_t Size() const override { return size_; }
  // Reads at the offset without moving a shared file position. Fails with "Stream read error"
  // past the size taken at opening, and when the file turns out shorter now.
  void ReadAt(uint64_t offset, void* out, size_t count) const override;

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  uint64_t size_ = 0;
};
