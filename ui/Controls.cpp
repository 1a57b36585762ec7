#include "ui/Controls.h"

#include <commctrl.h>

#include <algorithm>

HWND CreateChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style,
                 int left, int top, int width, int height, int id, HFONT font, DWORD exStyle) {
  HWND control = CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, left, top,
                                 width, height, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

LRESULT FaceColouredControl(WPARAM controlDc) {
  SetBkColor(reinterpret_cast<HDC>(controlDc), GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

HWND CreateProgressBar(HWND parent, int left, int top, int width, int height, int id, int min,
                       int max, int step) {
  static const bool registered = [] {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_PROGRESS_CLASS};
    return InitCommonControlsEx(&classes) != FALSE;
  }();
  (void)registered;
  HWND bar = CreateChild(parent, PROGRESS_CLASSW, L"", 0, left, top, width, height, id, nullptr);
  SendMessageW(bar, PBM_SETRANGE32, static_cast<WPARAM>(min), static_cast<LPARAM>(max));
  SendMessageW(bar, PBM_SETSTEP, static_cast<WPARAM>(step), 0);
  return bar;
}

void StepProgressBar(HWND bar) {
  PBRANGE range{};
  SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  const int step = static_cast<int>(SendMessageW(bar, PBM_GETSTEP, 0, 0));
  const int position = static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
  const int next = std::min(position + step, range.iHigh);
  // A themed bar glides towards a higher position on a timer, which never runs while the thread
  // sleeps; a lower position is drawn at once. So the bar is set one past the new position
  // (widening the range for that moment at the maximum), then back to it.
  if (next >= range.iHigh) SendMessageW(bar, PBM_SETRANGE32, range.iLow, range.iHigh + 1);
  SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(next + 1), 0);
  SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(next), 0);
  if (next >= range.iHigh) SendMessageW(bar, PBM_SETRANGE32, range.iLow, range.iHigh);
  RedrawWindow(GetParent(bar), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PauseWithoutMessages(0);
}

void PauseWithoutMessages(DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  for (;;) {
    MSG msg;
    // Only paint messages are taken from the queue; everything else waits for the message loop.
    while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&msg);
    GdiFlush();
    const ULONGLONG now = GetTickCount64();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, now >= end ? 0 : static_cast<DWORD>(end - now),
                              QS_PAINT);
    if (GetTickCount64() >= end) return;
  }
}
