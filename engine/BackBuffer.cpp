#include "engine/BackBuffer.h"

#include <algorithm>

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
    if (caption->Text().empty()) continue;  // nothing stands over the picture there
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
    // Only the part of the strip that area meets is composed: a transition's frame passes the
    // area it changed, often a thin column of the strip.
    RECT strip = caption->Bounds(), meet;
    if (caption->Text().empty() || !IntersectRect(&meet, &strip, &area)) continue;
    int w = meet.right - meet.left, h = meet.bottom - meet.top;
    HDC compose = ComposeDc(screen, w, h);
    BitBlt(compose, 0, 0, w, h, dc_.Get(), meet.left, meet.top, SRCCOPY);
    SetViewportOrgEx(compose, -meet.left, -meet.top, nullptr);
    caption->Draw(compose);
    SetViewportOrgEx(compose, 0, 0, nullptr);
    BitBlt(screen, meet.left, meet.top, w, h, compose, 0, 0, SRCCOPY);
  }
  RestoreDC(screen, saved);
}

HDC BackBuffer::ComposeDc(HDC screen, int width, int height) const {
  if (width > composeWidth_ || height > composeHeight_) {
    composeWidth_ = std::max(width, composeWidth_);
    composeHeight_ = std::max(height, composeHeight_);
    if (!composeDc_) composeDc_.Reset(CreateCompatibleDC(screen));
    GdiBitmap bitmap(CreateCompatibleBitmap(screen, composeWidth_, composeHeight_));
    SelectObject(composeDc_.Get(), bitmap.Get());
    composeBitmap_ = std::move(bitmap);
  }
  return composeDc_.Get();
}
