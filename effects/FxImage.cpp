#include "effects/FxImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <effects/FxFrame.h>
#include <effects/FxRecordingCanvas.h>
#include <effects/FxRtns.h>

namespace {

// Frame pacing: a transition draws a batch of copies, then waits for the next display frame.
constexpr DWORD kFrameMs = 16;

// The effect routine's canvas pair over GDI: the picture's memory DC as the source, the parent's
// back buffer as the destination, shifted to the control's position. Each copied rectangle then
// goes from the buffer to the screen, so the screen shows the copies in the effect's order.
class GdiFxCanvas final : public FxCanvas {
 public:
  GdiFxCanvas(HDC source, int width, int height, HDC destination, HDC screen, POINT origin)
      : source_(source), destination_(destination), screen_(screen), origin_(origin),
        clip_{0, 0, width, height} {}

  FxRect SourceClipRect() const override { return clip_; }

  void Copy(const FxRect& dst, const FxRect& src) override {
    int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    int sw = src.right - src.left, sh = src.bottom - src.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    int x = origin_.x + dst.left, y = origin_.y + dst.top;
    if (dw == sw && dh == sh) {
      BitBlt(destination_, x, y, dw, dh, source_, src.left, src.top, SRCCOPY);
    } else {
      StretchBlt(destination_, x, y, dw, dh, source_, src.left, src.top, sw, sh, SRCCOPY);
    }
    BitBlt(screen_, x, y, dw, dh, destination_, x, y, SRCCOPY);
  }

 private:
  HDC source_;
  HDC destination_;
  HDC screen_;
  POINT origin_;
  FxRect clip_;
};

// The longest a batch of copies draws before the window's thread turns to its messages.
constexpr double kBatchWorkMs = 15;

double NowMs() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Issues copies [first, last) of the recording in slices until they are done or `budgetMs` has
// passed; returns how many were issued (at least one slice).
size_t ReplayWithin(const FxRecordingCanvas& recording, FxCanvas& canvas, size_t first,
                    size_t last, double budgetMs) {
  constexpr size_t kSlice = 256;
  const double start = NowMs();
  size_t at = first;
  do {
    at += recording.Replay(canvas, at, std::min(last, at + kSlice));
  } while (at < last && NowMs() - start < budgetMs);
  return at - first;
}

bool IsKeyMessage(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }
bool IsMouseMessage(UINT m) { return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST; }

}  // namespace

TFxImage::TFxImage(HWND parent) : TFXGraphic(parent) {}

void TFxImage::Invalidate() const { InvalidateRect(parent_, &bounds_, FALSE); }

void TFxImage::SetBounds(int left, int top, int width, int height) {
  RECT next{left, top, left + width, top + height};
  if (EqualRect(&next, &bounds_)) return;
  Invalidate();  // what the control leaves is painted by the parent
  bounds_ = next;
  Invalidate();
}

void TFxImage::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  PictureChanged();
}

void TFxImage::MakeBitmap(int width, int height) {
  if (!pictureDc_) {
    pictureDc_.Reset(CreateCompatibleDC(nullptr));
    originalBitmap_ = GetCurrentObject(pictureDc_.Get(), OBJ_BITMAP);
  }
  SelectObject(pictureDc_.Get(), originalBitmap_);
  pictureBitmap_.Reset();
  pictureWidth_ = pictureHeight_ = 0;
  pictureEmpty_ = true;
  if (width <= 0 || height <= 0) return;

  BITMAPINFO info = TopDownDib24(width, height);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return;  // out of GDI memory: the picture stays empty
  pictureBitmap_.Reset(bitmap);
  SelectObject(pictureDc_.Get(), bitmap);
  std::memset(bits, 0, Bitmap24::StrideFor(width) * static_cast<size_t>(height));
  pictureWidth_ = width;
  pictureHeight_ = height;
  pictureEmpty_ = false;
}

FxPicture FxPicture::CopyOf(const Bitmap24& bitmap) {
  FxPicture picture;
  if (bitmap.width <= 0 || bitmap.height <= 0) return picture;
  BITMAPINFO info = TopDownDib24(bitmap.width, bitmap.height);
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section) return picture;  // out of GDI memory: an empty picture
  std::memcpy(bits, bitmap.pixels.data(), bitmap.stride * static_cast<size_t>(bitmap.height));
  picture.bitmap.Reset(section);
  picture.width = bitmap.width;
  picture.height = bitmap.height;
  return picture;
}

void TFxImage::SetPicture(FxPicture picture) {
  MakeBitmap(0, 0);
  if (picture.bitmap) {
    pictureBitmap_ = std::move(picture.bitmap);
    SelectObject(pictureDc_.Get(), pictureBitmap_.Get());
    pictureWidth_ = picture.width;
    pictureHeight_ = picture.height;
    pictureEmpty_ = false;
  }
  PictureChanged();
}

void TFxImage::ReserveTransitions(int width, int height) {
  const FxFrame frame = FxFrameFor(FxRect{0, 0, width, height}, kFxDefaultBoxWidth);
  // The effects that copy most boxes copy each twice.
  recording_.Reserve(2 * static_cast<size_t>(frame.C) * frame.R);
}

void TFxImage::ClearPicture() {
  MakeBitmap(0, 0);
  PictureChanged();
}

HDC TFxImage::DrawingCanvas() {
  if (pictureEmpty_) {
    MakeBitmap(bounds_.right - bounds_.left, bounds_.bottom - bounds_.top);
    PictureChanged();
  }
  return pictureDc_.Get();
}

void TFxImage::PictureChanged() {
  if (autoSize_ && pictureWidth_ > 0 && pictureHeight_ > 0) {
    SetBounds(bounds_.left, bounds_.top, pictureWidth_, pictureHeight_);
  }
  opaque_ = pictureWidth_ == bounds_.right - bounds_.left &&
            pictureHeight_ == bounds_.bottom - bounds_.top;
  transitionPending_ = !pictureEmpty_;
  Invalidate();
}

void TFxImage::DrawAtOnce(HDC buffer, HDC screen) const {
  BitBlt(buffer, bounds_.left, bounds_.top, pictureWidth_, pictureHeight_, pictureDc_.Get(), 0, 0,
         SRCCOPY);
  BitBlt(screen, bounds_.left, bounds_.top, pictureWidth_, pictureHeight_, buffer, bounds_.left,
         bounds_.top, SRCCOPY);
}

bool TFxImage::WaitForNextFrame(DWORD deadline,
                                const std::function<TransitionInput(const MSG&)>& input) {
  for (;;) {
    DWORD now = GetTickCount();
    DWORD wait = static_cast<LONG>(deadline - now) > 0 ? deadline - now : 0;
    // Returns early for input the thread has not looked at yet, and for messages other threads
    // send to the window, which the peeks below answer, so that nobody waits for a whole frame.
    DWORD woke = MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_INPUT | QS_SENDMESSAGE);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) ||
           PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE)) {
      if (!(IsKeyMessage(msg.message) || IsMouseMessage(msg.message))) break;
      if (input(msg) == TransitionInput::Finish) return false;
      PeekMessageW(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (woke == WAIT_TIMEOUT || static_cast<LONG>(deadline - GetTickCount()) <= 0) return true;
  }
}

void TFxImage::Paint(HDC buffer, HDC screen, const std::function<void()>& between,
                     const std::function<TransitionInput(const MSG&)>& input) {
  if (!HasPicture()) return;
  int savedBuffer = SaveDC(buffer);
  int savedScreen = SaveDC(screen);
  for (HDC dc : {buffer, screen}) {
    IntersectClipRect(dc, bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
  }

  bool play = transitionPending_;
  transitionPending_ = false;
  if (!play || effect_ == 0) {
    DrawAtOnce(buffer, screen);
  } else {
    FxRecordingCanvas& recording = recording_;
    recording.Restart(FxRect{0, 0, pictureWidth_, pictureHeight_});
    FxRtns(effect_, recording, boxWidth_);
    const std::vector<FxCopy>& copies = recording.Copies();
    GdiFxCanvas canvas(pictureDc_.Get(), pictureWidth_, pictureHeight_, buffer, screen,
                       POINT{bounds_.left, bounds_.top});

    // Copies are spread evenly over the transition's time, by the clock, so a slow frame is
    // made up by a larger next batch and the transition never takes much longer than planned.
    // A batch draws for at most kBatchWorkMs, though, so that the window answers its messages
    // between batches even on a slow machine; only input finishing the picture draws the rest
    // at once.
    const size_t total = copies.size();
    const DWORD start = GetTickCount();
    size_t issued = 0;
    bool finishNow = false;
    while (issued < total) {
      DWORD elapsed = GetTickCount() - start + kFrameMs;
      size_t due = finishNow || elapsed >= kTransitionMs
                       ? total
                       : static_cast<size_t>(static_cast<unsigned long long>(total) * elapsed /
                                             kTransitionMs);
      if (due > issued) {
        issued += finishNow ? recording.Replay(canvas, issued, due)
                            : ReplayWithin(recording, canvas, issued, due, kBatchWorkMs);
      }
      GdiFlush();
      if (between) between();
      if (issued >= total) break;
      if (!WaitForNextFrame(GetTickCount() + kFrameMs, input)) finishNow = true;
    }
  }
  RestoreDC(screen, savedScreen);
  RestoreDC(buffer, savedBuffer);
}
