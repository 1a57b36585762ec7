/*
 * Fills every monitor but the primary with a plain topmost popup painted in the caller's brush.
 * The constructor lists the monitors once and creates one cover for each, so a monitor attached
 * later gets none. Key presses and mouse messages on any cover go to the one callback held by
 * MonitorCovers, and what a cover does not handle falls through to Window.
 */
#include "engine/MonitorCovers.h"

class MonitorCovers::Cover : public Window {
 public:
  Cover(HWND owner, const RECT& monitor, const GdiBrush& background, const Input& input)
      : background_(background), input_(input) {
    Create(L"TPicMonitorCover", L"", WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW, monitor.left,
           monitor.top, monitor.right - monitor.left, monitor.bottom - monitor.top, owner);
  }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(Handle(), &ps);
        FillRect(dc, &ps.rcPaint, background_.Get());
        EndPaint(Handle(), &ps);
        return 0;
      }
      case WM_SYSCOMMAND:
        // Answered here so that default processing does not start the screen saver.
        if (wParam == SC_SCREENSAVE) return 1;
        break;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        input_(message, wParam);
        return 0;
      default:
        // The range takes in moves and the wheel as well as buttons; lParam is dropped, so the
        // callback gets no position.
        if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
          input_(message, wParam);
          return 0;
        }
        break;
    }
    return Window::HandleMessage(message, wParam, lParam);
  }

 private:
  // Held by reference: the brush must outlive the covers, and each paint uses whatever it holds
  // then.
  const GdiBrush& background_;
  const Input& input_;
};

namespace {

BOOL CALLBACK AddSecondaryMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFO info{};
  // GetMonitorInfoW fails unless the size is filled in first.
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info) && !(info.dwFlags & MONITORINFOF_PRIMARY)) {
    reinterpret_cast<std::vector<RECT>*>(list)->push_back(info.rcMonitor);
  }
  // TRUE keeps the enumeration going, even past a monitor whose details could not be read.
  return TRUE;
}

}  // namespace

std::vector<RECT> SecondaryMonitorRects() {
  std::vector<RECT> monitors;
  EnumDisplayMonitors(nullptr, nullptr, &AddSecondaryMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

MonitorCovers::MonitorCovers(HWND owner, const GdiBrush& background, Input input)
    : input_(std::move(input)) {
  for (const RECT& monitor : SecondaryMonitorRects()) {
    // Passes the member, since the parameter has already been moved from and the cover keeps a
    // reference.
    covers_.push_back(std::make_unique<Cover>(owner, monitor, background, input_));
  }
}

MonitorCovers::~MonitorCovers() = default;

void MonitorCovers::Show() const {
  for (const auto& cover : covers_) ShowWindow(cover->Handle(), SW_SHOWNOACTIVATE);
}

void MonitorCovers::Invalidate() const {
  for (const auto& cover : covers_) InvalidateRect(cover->Handle(), nullptr, FALSE);
}
