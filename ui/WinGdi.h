#pragma once
// Owning wrappers for GDI objects and device contexts: each frees its object exactly once, and
// none can be copied (a copy would free it twice).
#include <windows.h>

#include <utility>

template <class Handle, class Deleter>
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(Handle h) : h_(h) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  OwnedHandle(OwnedHandle&& other) noexcept : h_(std::exchange(other.h_, Handle{})) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.h_, Handle{}));
    return *this;
  }
  ~OwnedHandle() { Reset(); }

  Handle Get() const { return h_; }
  explicit operator bool() const { return h_ != Handle{}; }
  void Reset(Handle h = Handle{}) {
    if (h_) Deleter()(h_);
    h_ = h;
  }

 private:
  Handle h_{};
};

struct GdiObjectDeleter {
  void operator()(HGDIOBJ h) const { DeleteObject(h); }
};
struct MemoryDcDeleter {
  void operator()(HDC h) const { DeleteDC(h); }
};

using GdiBitmap = OwnedHandle<HBITMAP, GdiObjectDeleter>;
using GdiBrush = OwnedHandle<HBRUSH, GdiObjectDeleter>;
using GdiRegion = OwnedHandle<HRGN, GdiObjectDeleter>;
using MemoryDc = OwnedHandle<HDC, MemoryDcDeleter>;

// A font by face name and height (negative: character height in pixels).
class GdiFont : public OwnedHandle<HFONT, GdiObjectDeleter> {
 public:
  GdiFont(const wchar_t* face, int height, BYTE charset)
      : OwnedHandle(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                DEFAULT_PITCH | FF_DONTCARE, face)) {}
};

// The header of a 24-bit top-down DIB of w x h pixels, the layout of Bitmap24.
inline BITMAPINFO TopDownDib24(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: rows from the top down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// Selects an object into a DC for a scope and puts the previous one back.
class SelectIn {
 public:
  SelectIn(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  SelectIn(const SelectIn&) = delete;
  SelectIn& operator=(const SelectIn&) = delete;
  ~SelectIn() { SelectObject(dc_, old_); }

 private:
  HDC dc_;
  HGDIOBJ old_;
};
