#include "engine/BackBuffer.h"

void BackBuffer::Reset(HWND window, HBRUSH brush) {
  RECT client{};
  GetClientRect(window, &client);
  HDC screen = GetDC(window);
  if (!dc_) dc_.Reset(CreateCompatibleDC(screen));
  ReleaseDC(window, screen);
  // A DIB section, so that transitions write boxes into its pixels without a GDI call each; 32
  // bits per pixel, the screen's own format on today's displays, so presenting is a plain copy.
  BITMAPINFO info = TopDownDib24(client.right, client.bottom);
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  GdiBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  SelectObject(dc_.Get(), bitmap.Get());
  bitmap_ = std::move(bitmap);
  FillRect(dc_.Get(), &client, brush);
}

void BackBuffer::ExcludeCaptions(HDC screen) const {
  for (const Label* caption : captions_) {
    RECT r = caption->Bounds();
    ExcludeClipRect(screen, r.left, r.top, r.right, r.bottom);
  }
}

void BackBuffer::Present(HDC screen, const RECT& area) const {
  int saved = SaveDC(screen);
  ExcludeCaptions(screen);
  BitBlt(screen, area.left, area.top, area.right - area.left, area.bottom - area.top, dc_.Get(),
         area.left, area.top, SRCCOPY);
  RestoreDC(screen, saved);
  PresentCaptions(screen, area);
}

void BackBuffer::PresentCaptions(HDC screen, const RECT& area) const {
  // The strips may be kept out of the screen's clip region while a transition plays.
  int saved = SaveDC(screen);
  SelectClipRgn(screen, nullptr);
  for (const Label* caption : captions_) {
    RECT strip = caption->Bounds(), meet;
    if (!IntersectRect(&meet, &strip, &area)) continue;
    int w = strip.right - strip.left, h = strip.bottom - strip.top;
    MemoryDc compose(CreateCompatibleDC(screen));
    GdiBitmap bitmap(CreateCompatibleBitmap(screen, w, h));
    SelectIn select(compose.Get(), bitmap.Get());
    BitBlt(compose.Get(), 0, 0, w, h, dc_.Get(), strip.left, strip.top, SRCCOPY);
    SetViewportOrgEx(compose.Get(), -strip.left, -strip.top, nullptr);
    caption->Draw(compose.Get());
    SetViewportOrgEx(compose.Get(), 0, 0, nullptr);
    BitBlt(screen, strip.left, strip.top, w, h, compose.Get(), 0, 0, SRCCOPY);
  }
  RestoreDC(screen, saved);
}
