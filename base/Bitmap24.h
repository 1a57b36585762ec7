#pragma once
// A plain 24-bit pixel buffer: top-down rows of B, G, R bytes, each row padded to a multiple of
// four bytes, so that it can be handed to GDI as a top-down DIB without conversion. The JPEG
// decoder fills it, the effects' pixel canvas draws with it, and the window layer blits it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// An allocator whose new elements are left uninitialised unless a value is given: a large
// picture that a decoder is about to overwrite is not zero-filled first.
template <typename T>
struct UninitializedAllocator {
  using value_type = T;
  UninitializedAllocator() = default;
  template <typename U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
  T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, size_t n) noexcept { std::allocator<T>().deallocate(p, n); }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const UninitializedAllocator<U>&) const noexcept { return true; }
  template <typename U>
  bool operator!=(const UninitializedAllocator<U>&) const noexcept { return false; }
};

struct Bitmap24 {
  int width = 0;
  int height = 0;
  size_t stride = 0;  // bytes per row, a multiple of 4
  std::vector<uint8_t, UninitializedAllocator<uint8_t>> pixels;

  Bitmap24() = default;
  Bitmap24(int w, int h) { Resize(w, h); }

  static size_t StrideFor(int w) { return (static_cast<size_t>(w) * 3 + 3) & ~static_cast<size_t>(3); }

  // Makes a black bitmap of w x h pixels (0 x 0 when either is not positive).
  void Resize(int w, int h) {
    SetSize(w, h);
    pixels.assign(stride * static_cast<size_t>(height), 0);
  }

  // Makes a w x h bitmap whose bytes are left unset, for a writer that fills every row, its
  // padding included.
  void ResizeForOverwrite(int w, int h) {
    SetSize(w, h);
    pixels.clear();
    pixels.resize(stride * static_cast<size_t>(height));
  }

  // Zeroes the padding bytes at the end of every row.
  void ClearRowPadding() {
    const size_t used = static_cast<size_t>(width) * 3;
    if (used == stride) return;
    for (int y = 0; y < height; ++y) {
      for (size_t i = used; i < stride; ++i) Row(y)[i] = 0;
    }
  }

  bool Empty() const { return width == 0 || height == 0; }
  uint8_t* Row(int y) { return pixels.data() + stride * static_cast<size_t>(y); }
  const uint8_t* Row(int y) const { return pixels.data() + stride * static_cast<size_t>(y); }

 private:
  void SetSize(int w, int h) {
    if (w <= 0 || h <= 0) w = h = 0;
    width = w;
    height = h;
    stride = StrideFor(w);
  }
};
