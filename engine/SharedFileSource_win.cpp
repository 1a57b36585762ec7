/*
 * Reads byte ranges of an open file at given offsets, checked against the size taken by the
 * constructor; reads change no member, and the handle stays open until destruction.
 */
#include "engine/SharedFileSource_win.h"

#include "base/AppError.h"

SharedFileSource::SharedFileSource(const std::wstring& path)
    : file_(CreateFileW(path.c_str(), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
  LARGE_INTEGER size{};
  if (file_ == INVALID_HANDLE_VALUE || !GetFileSizeEx(file_, &size) || size.QuadPart < 0) {
    // The destructor does not run when the constructor throws.
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    throw AppError("Cannot open file " + FilePathText(path));
  }
  size_ = static_cast<uint64_t>(size.QuadPart);
}

SharedFileSource::~SharedFileSource() { CloseHandle(file_); }

void SharedFileSource::ReadAt(uint64_t offset, void* out, size_t count) const {
  // Subtracting avoids the overflow that offset + count could have.
  if (offset > size_ || count > size_ - offset) FailStreamRead();
  auto* bytes = static_cast<uint8_t*>(out);
  while (count > 0) {
    // ReadFile takes a 32-bit count, so larger reads go in pieces of at most 1 GiB.
    const DWORD chunk = count > (1u << 30) ? (1u << 30) : static_cast<DWORD>(count);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(file_, bytes, chunk, &got, &at) || got == 0) FailStreamRead();
    bytes += got;
    offset += got;
    count -= got;
  }
}
