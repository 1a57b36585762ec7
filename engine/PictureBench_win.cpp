// Benchmark, run under Wine or Windows: the work to bring one JPEG to the screen size, the way
// the tick did it before (decode at full size, then a halftone StretchDIBits onto a screen-sized
// DIB section) against the way the worker does it now (decode at a reduced DCT scale, then the
// area-averaging resampler). Repetitions are interleaved; prints the medians, their ratio and the
// mean absolute difference between the two results.
//   picture_bench PHOTO.jpg [WIDTH HEIGHT [REPETITIONS]]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <package/ByteSource.h>
#include <package/JpegDecoder.h>
#include <package/PictureScaling.h>

#include "ui/WinGdi.h"

namespace {

double Now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Full decode, then a halftone stretch onto a screen-sized DIB section; returns its pixels.
std::vector<uint8_t> Before(const std::vector<uint8_t>& jpeg, int width, int height) {
  Bitmap24 picture = DecodeJpeg(jpeg.data(), jpeg.size());
  BITMAPINFO screenInfo = TopDownDib24(width, height);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &screenInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  const size_t size = Bitmap24::StrideFor(width) * static_cast<size_t>(height);
  std::memset(bits, 0, size);
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  BITMAPINFO info = TopDownDib24(picture.width, picture.height);
  StretchDIBits(dc, 0, 0, width, height, 0, 0, picture.width, picture.height,
                picture.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  GdiFlush();
  std::vector<uint8_t> out(static_cast<uint8_t*>(bits), static_cast<uint8_t*>(bits) + size);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
  return out;
}

Bitmap24 After(const std::vector<uint8_t>& jpeg, int width, int height) {
  Bitmap24 picture = DecodeJpeg(jpeg.data(), jpeg.size(), width, height);
  if (picture.width != width || picture.height != height) picture = ResampleArea(picture, width, height);
  return picture;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fputs("usage: picture_bench PHOTO.jpg [WIDTH HEIGHT [REPETITIONS]]\n", stderr);
    return 2;
  }
  const int width = argc > 3 ? _wtoi(argv[2]) : 1920;
  const int height = argc > 3 ? _wtoi(argv[3]) : 1080;
  const int repetitions = argc > 4 ? _wtoi(argv[4]) : 7;
  FileByteSource file(argv[1]);
  const std::vector<uint8_t> jpeg = file.ReadBytesAt(0, file.Size());

  std::vector<double> before, after;
  std::vector<uint8_t> beforePixels;
  Bitmap24 afterPicture;
  for (int i = 0; i < repetitions; ++i) {
    double t = Now();
    beforePixels = Before(jpeg, width, height);
    before.push_back(Now() - t);
    t = Now();
    afterPicture = After(jpeg, width, height);
    after.push_back(Now() - t);
  }
  uint64_t difference = 0;
  for (int y = 0; y < height; ++y) {
    const uint8_t* a = beforePixels.data() + afterPicture.stride * static_cast<size_t>(y);
    const uint8_t* b = afterPicture.Row(y);
    for (int x = 0; x < width * 3; ++x) difference += static_cast<uint64_t>(std::abs(a[x] - b[x]));
  }
  const double meanDifference = static_cast<double>(difference) / (3.0 * width * height) / 255.0 * 100.0;
  std::printf("before_ms=%.1f after_ms=%.1f ratio=%.2f mean_abs_diff_percent=%.2f\n", Median(before),
              Median(after), Median(after) / Median(before), meanDifference);
  return 0;
}
