#pragma once
// The display's frame clock, which transitions and moving pictures are drawn by. While desktop
// composition is on, DwmFlush waits until the compositor has shown a frame; otherwise frames
// follow a 60 Hz clock on the performance counter, waited for with the system timer at 1 ms
// (asked for while a clock exists). dwmapi is loaded when first needed (the engine does not link
// it: systems without it still run).
#include <windows.h>

// Milliseconds on the performance counter.
double NowMs();

class FrameClock {
 public:
  static constexpr double kPeriodMs = 1000.0 / 60;

  FrameClock();
  ~FrameClock();
  FrameClock(const FrameClock&) = delete;
  FrameClock& operator=(const FrameClock&) = delete;

  // Whether DwmFlush paces the frames (then Flush waits), else NextFrameMs says when.
  bool Composited() const { return flush_ != nullptr; }
  void Flush();
  // The first frame boundary after now.
  double NextFrameMs() const;

 private:
  using FlushFn = HRESULT(WINAPI*)();

  double start_;
  FlushFn flush_ = nullptr;
  int quickFlushes_ = 0;
};
