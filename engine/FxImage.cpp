#include "engine/FxImage.h"

#include <mmsystem.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <effects/FxFrame.h>
#include <effects/FxFrameMerge.h>
#include <effects/FxRecordingCanvas.h>
#include <effects/FxRtns.h>
#include "engine/FrameClock.h"
#include "ui/DibSection.h"

namespace {

// The pixels of the DIB section selected into a DC, 24 or 32 bits per pixel; none for any other
// bitmap. The engine makes its DIB sections top-down (the picture and the back buffer); that is
// not read back from GetObject, whose header reports a positive height for them under Wine.
struct DibPixels {
  uint8_t* top = nullptr;  // row 0
  ptrdiff_t stride = 0;    // from one row to the one below it
  int width = 0, height = 0, bytesPerPixel = 0;

  uint8_t* At(int x, int y) const {
    return top + y * stride + static_cast<ptrdiff_t>(x) * bytesPerPixel;
  }
};

DibPixels PixelsOf(HDC dc) {
  DibPixels p;
  DIBSECTION section{};
  HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
  if (!bitmap || GetObjectW(bitmap, sizeof section, &section) != sizeof section ||
      !section.dsBm.bmBits || (section.dsBm.bmBitsPixel != 24 && section.dsBm.bmBitsPixel != 32)) {
    return p;
  }
  p.width = section.dsBm.bmWidth;
  p.height = section.dsBm.bmHeight;
  p.bytesPerPixel = section.dsBm.bmBitsPixel / 8;
  p.stride = (static_cast<ptrdiff_t>(p.width) * section.dsBm.bmBitsPixel + 31) / 32 * 4;
  p.top = static_cast<uint8_t*>(section.dsBm.bmBits);
  return p;
}

// The effect routine's canvas pair while a transition plays: the picture as the source, the
// parent's back buffer as the destination, shifted to the control's position. Both are DIB
// sections, so a box is a few row copies in memory and no GDI call; only effect 37's stretched
// row strips (and a buffer whose pixels cannot be reached) go through GDI's StretchBlt, which
// keeps its mapping of rows. The screen is not touched: a frame's boxes are presented together.
class BufferFxCanvas final : public FxCanvas {
 public:
  BufferFxCanvas(HDC source, int width, int height, HDC destination, POINT origin,
                 const FxRect& visible)
      : source_(source), destination_(destination), from_(PixelsOf(source)),
        to_(PixelsOf(destination)), origin_(origin), clip_{0, 0, width, height},
        visible_(visible) {
    if (!from_.top || from_.bytesPerPixel != 3) to_ = DibPixels{};
  }

  FxRect SourceClipRect() const override { return clip_; }

  void Copy(const FxRect& dst, const FxRect& src) override {
    const int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    const int sw = src.right - src.left, sh = src.bottom - src.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    if (dw != sw || dh != sh || !to_.top) {
      // GDI draws into the buffer's pixels, maybe later: flushed before the next row copy.
      StretchBlt(destination_, origin_.x + dst.left, origin_.y + dst.top, dw, dh, source_,
                 src.left, src.top, sw, sh, SRCCOPY);
      gdiPending_ = true;
      return;
    }
    if (gdiPending_) Flush();
    // The part that the control shows, that the picture holds and that lies in the buffer.
    const int dx = src.left - dst.left, dy = src.top - dst.top;
    const int ox = static_cast<int>(origin_.x), oy = static_cast<int>(origin_.y);
    const int x0 = std::max({dst.left, visible_.left, -dx, -ox});
    const int x1 = std::min({dst.right, visible_.right, from_.width - dx, to_.width - ox});
    const int y0 = std::max({dst.top, visible_.top, -dy, -oy});
    const int y1 = std::min({dst.bottom, visible_.bottom, from_.height - dy, to_.height - oy});
    const int n = x1 - x0;
    if (n <= 0) return;
    for (int y = y0; y < y1; ++y) {
      const uint8_t* in = from_.At(x0 + dx, y + dy);
      uint8_t* out = to_.At(ox + x0, oy + y);
      if (to_.bytesPerPixel == 3) {
        std::memcpy(out, in, 3 * static_cast<size_t>(n));
      } else {
        for (int i = 0; i < n; ++i, in += 3, out += 4) {
          out[0] = in[0];
          out[1] = in[1];
          out[2] = in[2];
        }
      }
    }
  }

  // Makes what GDI drew so far land in the buffer.
  void Flush() {
    GdiFlush();
    gdiPending_ = false;
  }

 private:
  HDC source_;
  HDC destination_;
  DibPixels from_;
  DibPixels to_;  // none: every copy goes through GDI
  POINT origin_;
  FxRect clip_;
  FxRect visible_;
  bool gdiPending_ = false;
};

// Figures of the transitions, for measuring the drawing: when the environment names a file in
// PICSHOW_FRAME_STATS, each transition appends a line: its copies, frames, duration, the window
// thread's processor time, the longest frame's drawing time and the time spent in each step of
// the frames (copies into the buffer, merging, presenting, captions).
class FrameStats {
 public:
  FrameStats() {
    wchar_t path[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"PICSHOW_FRAME_STATS", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    file_ = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    start_ = NowMs();
    cpuStart_ = ThreadCpuMs();
  }
  ~FrameStats() {
    if (file_ == INVALID_HANDLE_VALUE) return;
    char line[300];
    int n = wsprintfA(line,
                      "copies=%u frames=%u ms=%u thread_ms=%u max_frame_us=%u buffer_us=%u "
                      "merge_us=%u present_us=%u captions_us=%u\r\n",
                      static_cast<unsigned>(copies_), frames_,
                      static_cast<unsigned>(NowMs() - start_),
                      static_cast<unsigned>(ThreadCpuMs() - cpuStart_),
                      Us(maxFrameMs_),
                      Us(stepMs_[0]), Us(stepMs_[1]), Us(stepMs_[2]), Us(stepMs_[3]));
    DWORD written = 0;
    WriteFile(file_, line, static_cast<DWORD>(n), &written, nullptr);
    CloseHandle(file_);
  }
  void FrameBegin() { frameStart_ = mark_ = NowMs(); }
  // The step of the frame that ends now: 0 copies into the buffer, 1 merging, 2 presenting, 3
  // captions.
  void StepDone(int step) {
    if (file_ == INVALID_HANDLE_VALUE) return;
    const double now = NowMs();
    stepMs_[step] += now - mark_;
    mark_ = now;
  }
  void FrameEnd(size_t copies) {
    copies_ = copies;
    ++frames_;
    maxFrameMs_ = std::max(maxFrameMs_, NowMs() - frameStart_);
  }

 private:
  static unsigned Us(double ms) { return static_cast<unsigned>(ms * 1000); }
  static double ThreadCpuMs() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto ms = [](const FILETIME& t) {
      return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
  }
  HANDLE file_ = INVALID_HANDLE_VALUE;
  double start_ = 0, cpuStart_ = 0, frameStart_ = 0, maxFrameMs_ = 0, mark_ = 0;
  double stepMs_[4] = {};
  size_t copies_ = 0;
  unsigned frames_ = 0;
};

bool IsKeyMessage(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }
bool IsMouseMessage(UINT m) { return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST; }

// Handles the key and mouse messages queued now; false when one finishes the picture (it stays
// queued).
bool AnswerInput(const std::function<TransitionInput(const MSG&)>& input) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) ||
         PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE)) {
    if (!(IsKeyMessage(msg.message) || IsMouseMessage(msg.message))) break;
    if (input(msg) == TransitionInput::Finish) return false;
    PeekMessageW(&msg, msg.hwnd, msg.message, msg.message, PM_REMOVE);
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

// Waits for the next frame, answering input meanwhile; false when input finishes the picture.
bool WaitForNextFrame(FrameClock& clock, const std::function<TransitionInput(const MSG&)>& input) {
  if (clock.Composited()) {
    clock.Flush();
    return AnswerInput(input);
  }
  const double next = clock.NextFrameMs();
  for (;;) {
    const double left = next - NowMs();
    const DWORD wait = left > 0 ? static_cast<DWORD>(left) + 1 : 0;
    // Returns early for input the thread has not looked at yet, and for messages other threads
    // send to the window, which the peeks answer, so that nobody waits for a whole frame.
    DWORD woke = MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_INPUT | QS_SENDMESSAGE);
    if (!AnswerInput(input)) return false;
    if (woke == WAIT_TIMEOUT || NowMs() >= next) return true;
  }
}

}  // namespace

FxRecordingCanvas TFxImage::recording_{0, 0};
bool TFxImage::playing_ = false;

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

  PixelPlane pixels;
  pictureBitmap_ = NewDibSection24(width, height, pixels);
  if (!pictureBitmap_) return;  // out of GDI memory: the picture stays empty
  SelectObject(pictureDc_.Get(), pictureBitmap_.Get());
  std::memset(pixels.top, 0, static_cast<size_t>(pixels.stride) * static_cast<size_t>(height));
  pictureWidth_ = width;
  pictureHeight_ = height;
  pictureEmpty_ = false;
}

FxPicture FxPicture::CopyOf(const Bitmap24& bitmap) {
  FxPicture picture;
  picture.bitmap = DibSectionOf(bitmap);
  if (!picture.bitmap) return picture;  // empty, or out of GDI memory: an empty picture
  picture.width = bitmap.width;
  picture.height = bitmap.height;
  return picture;
}

void TFxImage::SetPicture(FxPicture picture) {
  MakeBitmap(0, 0);
  hasMotion_ = moving_ = false;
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
  // The effects that copy most boxes copy each twice. The recording only grows.
  recording_.Reserve(2 * static_cast<size_t>(frame.C) * frame.R);
}

void TFxImage::ClearPicture() {
  MakeBitmap(0, 0);
  hasMotion_ = moving_ = false;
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

void TFxImage::DrawAtOnce(HDC buffer, HDC screen) {
  if (hasMotion_) {
    // A moving picture is drawn where its move has come to (at its first frame before it).
    GdiFlush();
    DrawView(buffer, WindowAt(path_, motionShown_));
  } else {
    BitBlt(buffer, bounds_.left, bounds_.top, pictureWidth_, pictureHeight_, pictureDc_.Get(), 0,
           0, SRCCOPY);
  }
  BitBlt(screen, bounds_.left, bounds_.top, pictureWidth_, pictureHeight_, buffer, bounds_.left,
         bounds_.top, SRCCOPY);
}

void TFxImage::SetMotion(const MotionPath& path, double durationMs) {
  if (!HasPicture()) return;
  path_ = path;
  hasMotion_ = true;
  moving_ = false;
  motionShown_ = 0;
  motionStartMs_ = NowMs();
  motionEndMs_ = motionStartMs_ + durationMs;
}

PixelPlane TFxImage::Pixels() const {
  const DibPixels p = PixelsOf(pictureDc_.Get());
  if (!p.top || p.bytesPerPixel != 3) return PixelPlane{};
  return PixelPlane{p.top, p.stride, p.width, p.height, 3};
}

void TFxImage::DrawView(HDC buffer, const ViewWindow& window) const {
  const DibPixels to = PixelsOf(buffer);
  if (!to.top) return;
  const RECT& b = bounds_;
  // The picture's place, within the control: the control may be larger than its picture.
  const PixelRect place{b.left, b.top, pictureWidth_, pictureHeight_};
  const PixelRect clip{b.left, b.top, b.right - b.left, b.bottom - b.top};
  DrawPictureView(Pixels(), PictureWindow{window.left, window.top, window.width, window.height},
                  PixelPlane{to.top, to.stride, to.width, to.height, to.bytesPerPixel}, place,
                  &clip);
}

void TFxImage::MotionFrame(HDC buffer, HDC screen, RECT& changed) {
  changed = RECT{};
  if (!moving_) return;
  const double t = PacedProgress(NowMs() - motionStartMs_, motionEndMs_ - motionStartMs_);
  GdiFlush();
  DrawView(buffer, WindowAt(path_, t));
  motionShown_ = t;
  if (t >= 1) moving_ = false;  // the move has ended: the picture rests on its last frame
  const RECT& b = bounds_;
  RECT shown{b.left, b.top, b.left + std::min<int>(pictureWidth_, b.right - b.left),
             b.top + std::min<int>(pictureHeight_, b.bottom - b.top)};
  BitBlt(screen, shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top, buffer,
         shown.left, shown.top, SRCCOPY);
  changed = shown;
}

void TFxImage::Paint(HDC buffer, HDC screen, const std::function<void(const RECT&)>& between,
                     const std::function<TransitionInput(const MSG&)>& input) {
  if (!HasPicture()) return;
  int savedBuffer = SaveDC(buffer);
  int savedScreen = SaveDC(screen);
  for (HDC dc : {buffer, screen}) {
    IntersectClipRect(dc, bounds_.left, bounds_.top, bounds_.right, bounds_.bottom);
  }

  bool play = transitionPending_;
  transitionPending_ = false;
  if (!play || effect_ == 0 || playing_) {
    DrawAtOnce(buffer, screen);
  } else {
    struct Playing {
      Playing() { playing_ = true; }
      ~Playing() { playing_ = false; }
    } playing;
    FxRecordingCanvas& recording = recording_;
    recording.Restart(FxRect{0, 0, pictureWidth_, pictureHeight_});
    FxRtns(effect_, recording, boxWidth_);
    const std::vector<FxCopy>& copies = recording.Copies();
    // The part of the control that the picture covers: the effect area reaches one pixel past
    // the picture, and the control may be larger than its picture.
    const FxRect visible{0, 0, std::min<int>(pictureWidth_, bounds_.right - bounds_.left),
                         std::min<int>(pictureHeight_, bounds_.bottom - bounds_.top)};
    const POINT origin{bounds_.left, bounds_.top};
    GdiFlush();  // what GDI drew into the buffer is there before the row copies start
    // A moving picture's transition reveals the first frame of its move, drawn for it into a
    // picture of its own while the transition plays.
    DibCanvas firstFrame;
    HDC source = pictureDc_.Get();
    if (hasMotion_) {
      firstFrame = DibCanvas::Make(pictureWidth_, pictureHeight_);
      if (firstFrame) {
        DrawPictureView(Pixels(),
                        PictureWindow{path_.from.left, path_.from.top, path_.from.width,
                                      path_.from.height},
                        firstFrame.pixels, PixelRect{0, 0, pictureWidth_, pictureHeight_});
        source = firstFrame.dc.Get();
      }
    }
    BufferFxCanvas canvas(source, pictureWidth_, pictureHeight_, buffer, origin, visible);

    // Each frame copies every box due by the time it shows (due by the clock, so a slow frame is
    // made up by the next one and the transition ends on time) into the buffer, and then shows
    // them all at once: their area merged into rectangles, or the one rectangle bounding them
    // when that costs less. What the bounding rectangle takes beyond the boxes shows nothing
    // new: outside the caption strips (kept out of the screen's clip) the buffer mirrors the
    // screen, since every frame shows all it copied.
    // Between frames the window answers its messages; input finishing the picture makes the
    // next frame the last.
    const size_t total = copies.size();
    FrameClock clock;
    FrameStats stats;
    const double start = NowMs();
    size_t issued = 0;
    bool finishNow = false;
    while (issued < total) {
      stats.FrameBegin();
      const double elapsed = NowMs() - start + FrameClock::kPeriodMs;
      const size_t due = finishNow ? total : CopiesDue(total, elapsed);
      RECT changed{};
      if (due > issued) {
        const FxCopy* frame = copies.data() + issued;
        const size_t count = due - issued;
        const std::vector<FxRect>& merged = merge_.Merge(frame, count, visible);
        stats.StepDone(1);
        // Boxes revealed in place are copied as their merged rectangles: fewer, longer rows,
        // visited top to bottom.
        if (FxCopiesInPlace(frame, count)) {
          for (const FxRect& r : merged) canvas.Copy(r, r);
        } else {
          recording.Replay(canvas, issued, due);
        }
        canvas.Flush();
        stats.StepDone(0);
        for (const FxRect& r : merge_.Cover()) {
          BitBlt(screen, origin.x + r.left, origin.y + r.top, r.right - r.left, r.bottom - r.top,
                 buffer, origin.x + r.left, origin.y + r.top, SRCCOPY);
          const RECT shown{origin.x + r.left, origin.y + r.top, origin.x + r.right,
                           origin.y + r.bottom};
          UnionRect(&changed, &changed, &shown);
        }
        issued = due;
      }
      GdiFlush();
      stats.StepDone(2);
      if (between) between(changed);
      stats.StepDone(3);
      stats.FrameEnd(issued);
      if (issued >= total) break;
      if (!WaitForNextFrame(clock, input)) finishNow = true;
    }
  }
  if (play && hasMotion_) {
    // The move starts from the frame the transition revealed.
    moving_ = true;
    motionStartMs_ = NowMs();
    motionShown_ = 0;
  }
  RestoreDC(screen, savedScreen);
  RestoreDC(buffer, savedBuffer);
}
