#include "ui/BmpPicture.h"

#include <base/AppError.h>
#include <package/BmpFile.h>

#include <cstring>

BmpPicture::BmpPicture(const uint8_t* bytes, size_t size) {
  const BmpLayout layout = CheckBmpFile(bytes, size);
  // The headers, masks and palette, copied out of the file so that GDI sees them aligned.
  const size_t infoBytes = layout.colorsEnd - layout.infoOffset;
  std::vector<uint32_t> info((infoBytes + 3) / 4);
  std::memcpy(info.data(), bytes + layout.infoOffset, infoBytes);
  const auto* bitmapInfo = reinterpret_cast<const BITMAPINFO*>(info.data());

  // A bitmap in the screen's own format: GDI converts every kind of BMP (palettes, bit masks,
  // run-length data, OS/2 headers) once here, and drawing is a plain copy afterwards.
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBitmap(screen, &bitmapInfo->bmiHeader, CBM_INIT,
                                  bytes + layout.pixelOffset, bitmapInfo, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (!bitmap) throw AppError(BitmapNotValidError);
  bitmap_.Reset(bitmap);
  width_ = layout.width;
  height_ = layout.height;
}

void BmpPicture::StretchDraw(HDC dc, const RECT& rect) const {
  MemoryDc source(CreateCompatibleDC(dc));
  SelectIn select(source.Get(), bitmap_.Get());
  const int oldMode = SetStretchBltMode(dc, HALFTONE);
  POINT oldOrigin{};
  SetBrushOrgEx(dc, 0, 0, &oldOrigin);
  StretchBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source.Get(),
             0, 0, width_, height_, SRCCOPY);
  SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
  SetStretchBltMode(dc, oldMode);
}
