/*
 * Chooses the frame source when a clock is built and can later drop from the compositor to the
 * timer, but not back. A null flush_ marks the timer as in use, and so that one timeEndPeriod is
 * owed.
 */
#include "engine/FrameClock.h"

#include <mmsystem.h>

namespace {

using IsCompositionEnabledFn = HRESULT(WINAPI*)(BOOL*);
using FlushFn = HRESULT(WINAPI*)();

struct Dwm {
  IsCompositionEnabledFn enabled = nullptr;
  FlushFn flush = nullptr;
};

Dwm LoadDwm() {
  Dwm dwm;
  HMODULE library = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!library) return dwm;
  dwm.enabled = reinterpret_cast<IsCompositionEnabledFn>(
      reinterpret_cast<void*>(GetProcAddress(library, "DwmIsCompositionEnabled")));
  dwm.flush = reinterpret_cast<FlushFn>(reinterpret_cast<void*>(GetProcAddress(library, "DwmFlush")));
  return dwm;
}

}  // namespace

double NowMs() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

FrameClock::FrameClock() : start_(NowMs()) {
  // Loaded once per process and not freed, so the pointers stay valid for later clocks.
  static const Dwm dwm = LoadDwm();
  BOOL composed = FALSE;
  flush_ = dwm.enabled && dwm.flush && SUCCEEDED(dwm.enabled(&composed)) && composed ? dwm.flush
                                                                                    : nullptr;
  if (!flush_) timeBeginPeriod(1);
}

FrameClock::~FrameClock() {
  if (!flush_) timeEndPeriod(1);
}

// Call only while Composited() is true, since flush_ is called unchecked.
void FrameClock::Flush() {
  const double before = NowMs();
  flush_();
  // A DwmFlush that keeps returning at once does not follow the display: the clock takes over.
  quickFlushes_ = NowMs() - before < 1 ? quickFlushes_ + 1 : 0;
  // Three in a row are needed: one wait of 1 ms or more resets the count.
  if (quickFlushes_ >= 3) {
    flush_ = nullptr;
    timeBeginPeriod(1);
  }
}

double FrameClock::NextFrameMs() const {
  const double now = NowMs();
  // 40 ms after start_, 40 / 16.67 truncates to 2, so the result is start_ + 50.
  return start_ + kPeriodMs * (static_cast<long long>((now - start_) / kPeriodMs) + 1);
}
