/*
 * Plays a recorded transition into a memory bitmap and shows it through WM_PAINT. Play prepares
 * both pictures, records the effect's copies and starts the timer; each Tick then applies the
 * copies that have come due to frame_, with to_ as their source. After the last copy a moving
 * picture is redrawn along its path until its time is up, and the timer stops. Painting only reads
 * frame_, so every change to it is followed by an invalidation.
 */
#include "maker/EffectPreview.h"

#include <builder/Picture.h>
#include <effects/FxPacing.h>
#include <effects/FxPixelCanvas.h>
#include <effects/FxRecordingCanvas.h>
#include <package/PictureView.h>

#include <utility>

#include "ui/WinGdi.h"

namespace {
constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT kFrameMs = 16;

// Gives a bitmap of exactly the asked size, blank for an empty picture, since the recorded copies
// use the preview's coordinates in both bitmaps.
Bitmap24 PreviewSized(const Bitmap24& picture, int width, int height) {
  if (picture.Empty()) return Bitmap24(width, height);
  if (picture.width == width && picture.height == height) return picture;
  return ShrunkPicture(picture, width, height);
}
}  // namespace

EffectPreview::EffectPreview(HWND parent, int left, int top, int width, int height, int id)
    : width_(width), height_(height), frame_(width, height), chooser_(GetTickCount64()) {
  // The border takes one pixel on each side, so two more in each direction leave a client area of
  // width × height.
  Create(L"PicShowMakerEffectPreview", L"Effect preview", WS_CHILD | WS_VISIBLE | WS_BORDER, 0,
         left, top, width + 2, height + 2, parent);
  SetWindowLongPtrW(Handle(), GWLP_ID, id);
}

void EffectPreview::Resize(int width, int height) {
  // The timer stops first, so no further tick replays copies recorded for the old size into the
  // new frame.
  KillTimer(Handle(), kFrameTimer);
  playing_ = false;
  moves_ = false;
  width_ = width, height_ = height;
  frame_ = Bitmap24(width, height);
  InvalidateRect(Handle(), nullptr, FALSE);
}

void EffectPreview::Clear() { Resize(width_, height_); }

void EffectPreview::Play(const Bitmap24& from, const Bitmap24& to, int effect, int boxWidth,
                         PreviewMotion motion) {
  frame_ = PreviewSized(from, width_, height_);
  to_ = PreviewSized(to, width_, height_);
  // A motion without a picture or with an empty place is ignored, and the transition plays as for
  // a still picture.
  moves_ = motion.kind != PictureMotion::None && !motion.view.picture.Empty() && motion.view.place.width > 0 &&
           motion.view.place.height > 0;
  if (moves_) {
    view_ = std::move(motion.view);
    const PictureWindow& shown = view_.shown;
    // The path is chosen from view_, so the view has to be moved in before this.
    path_ = chooser_.Next(motion.kind, ViewWindow{shown.left, shown.top, shown.width, shown.height});
    // The transition uncovers the picture as its move starts.
    DrawMotion(0, to_);
  }
  copies_ = FxRecordEffect(static_cast<uint8_t>(effect), FxRect{0, 0, width_, height_},
                           static_cast<uint8_t>(boxWidth));
  done_ = 0;
  start_ = GetTickCount64();
  playing_ = true;
  // Setting a timer with the same id replaces the running one, so Play may interrupt a preview
  // under way.
  SetTimer(Handle(), kFrameTimer, kFrameMs, nullptr);
  InvalidateRect(Handle(), nullptr, FALSE);
}

void EffectPreview::Tick() {
  const ULONGLONG elapsed = GetTickCount64() - start_;
  // The number due follows from the time passed, not from the ticks counted, so a late tick
  // catches up on all copies it missed.
  const size_t due = CopiesDue(copies_.size(), static_cast<double>(elapsed));
  if (due > done_) {
    FxPixelCanvas canvas(to_, frame_);
    for (; done_ < due; ++done_) canvas.Copy(copies_[done_].dst, copies_[done_].src);
    InvalidateRect(Handle(), nullptr, FALSE);
  }
  if (done_ >= copies_.size()) {
    // The end shows the whole new picture, whatever the effect left uncovered; a moving one then
    // moves until its (shortened) standing time is over.
    frame_ = to_;
    // The motion's clock starts when the transition's time is over: with a 1500 ms transition,
    // 2500 ms after the start counts as 1000 of the motion's 2000 ms. A still picture gets 1 and
    // ends on this tick.
    const double t = moves_ ? PacedProgress(static_cast<double>(elapsed) - kTransitionMs, kMotionPreviewMs) : 1;
    if (moves_) DrawMotion(t, frame_);
    InvalidateRect(Handle(), nullptr, FALSE);
    if (t >= 1) {
      KillTimer(Handle(), kFrameTimer);
      playing_ = false;
    }
  }
}

void EffectPreview::DrawMotion(double t, Bitmap24& frame) const {
  // Only the window into the picture moves along the path; the place it is drawn to stays the
  // same.
  const ViewWindow w = WindowAt(path_, t);
  DrawPictureView(view_.picture, PictureWindow{w.left, w.top, w.width, w.height}, frame, view_.place);
}

LRESULT EffectPreview::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kFrameTimer) Tick();
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, because the paint covers the client area with the frame
      // and erasing first would flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(Handle(), &ps);
      BITMAPINFO info = TopDownDib24(frame_.width, frame_.height);
      SetDIBitsToDevice(dc, 0, 0, frame_.width, frame_.height, 0, 0, 0, frame_.height,
                        frame_.pixels.data(), &info, DIB_RGB_COLORS);
      EndPaint(Handle(), &ps);
      return 0;
    }
    case WM_DESTROY:
      KillTimer(Handle(), kFrameTimer);
      break;
  }
  return Window::HandleMessage(message, wParam, lParam);
}
