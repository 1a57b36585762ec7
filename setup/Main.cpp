#include "setup/Main.h"

#include "base/Centring.h"
#include "package/SetupPackage.h"
#include "setup/Dlg.h"
#include "setup/Gradient.h"
#include "ui/Application.h"
#include "ui/WinText.h"

namespace {
constexpr UINT_PTR kMainTimer = 1;
constexpr UINT kMainTimerMs = 800;
constexpr UINT kShowDueDialog = WM_APP + 1;
constexpr int kRestoredWidth = 640;
constexpr int kRestoredHeight = 480;
constexpr int kTitleLabelHeight = 43;
// A sizeable frame with a title bar and no border icons.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
}  // namespace

TSetupMainForm::TSetupMainForm()
    : titleFont_(CreateFontW(-37, 0, 0, 0, FW_NORMAL, TRUE, FALSE, FALSE, ANSI_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, L"Arial")) {
  Position at = CenterInArea(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                             kRestoredWidth, kRestoredHeight);
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  Create(L"TSetupMainForm", L"Screensaver Setup", kStyle, WS_EX_TOPMOST, at.left, at.top,
         kRestoredWidth, kRestoredHeight, nullptr, icon, nullptr);
  app::Guard([this] { FormCreate(); });
}

void TSetupMainForm::FormCreate() {
  // Counted from start-up, not from the moment the backdrop shows.
  SetTimer(Handle(), kMainTimer, kMainTimerMs, nullptr);
}

void TSetupMainForm::TakeMaximizedSize() {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(Handle(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  RECT frame = monitor.rcWork;
  AdjustWindowRectEx(&frame, kStyle, FALSE, WS_EX_TOPMOST);
  // A maximized window's frame lies just outside the work area; its title bar inside.
  const int border = (frame.right - frame.left - (monitor.rcWork.right - monitor.rcWork.left)) / 2;
  SetWindowPos(Handle(), nullptr, monitor.rcWork.left - border, monitor.rcWork.top - border,
               monitor.rcWork.right - monitor.rcWork.left + 2 * border,
               monitor.rcWork.bottom - monitor.rcWork.top + 2 * border,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void TSetupMainForm::ShowAndPaint() {
  TakeMaximizedSize();
  // A failure in FormShow is reported, and the backdrop is shown all the same.
  app::Guard([this] { FormShow(); });
  // Back to the restored place first, so that restoring the window later gives 640 x 480.
  Position at = CenterInArea(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                             kRestoredWidth, kRestoredHeight);
  SetWindowPos(Handle(), nullptr, at.left, at.top, kRestoredWidth, kRestoredHeight,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  ShowWindow(Handle(), SW_SHOWMAXIMIZED);
  InvalidateRect(Handle(), nullptr, FALSE);
  UpdateWindow(Handle());
}

void TSetupMainForm::FormShow() {
  FileByteSource own(ProgramPath());
  SetupBackdrop backdrop = ReadSetupBackdrop(own);
  // The caption is set once the logo's bytes are read, and before they are decoded.
  const SetupTitleText title = DecodeSetupTitle(backdrop.title);
  titleCaption_ = title.utf8 ? Utf8ToWide(title.text) : AnsiToWide(title.text);
  logo_.reset();
  // A logo length of 0 means no logo.
  if (backdrop.logo.empty()) return;
  auto logo = std::make_unique<BmpPicture>(backdrop.logo);
  RECT client{};
  GetClientRect(Handle(), &client);
  Position at = CenterInArea(client.right, client.bottom, logo->Width(), logo->Height());
  logoRect_ = RECT{at.left, at.top, at.left + logo->Width(), at.top + logo->Height()};
  logo_ = std::move(logo);
}

void TSetupMainForm::FormPaint(HDC dc) {
  RECT client{};
  GetClientRect(Handle(), &client);
  // Drawn off screen first, so the title and the logo never flicker over the bands.
  MemoryDc buffer(CreateCompatibleDC(dc));
  GdiBitmap canvas(CreateCompatibleBitmap(dc, client.right, client.bottom));
  SelectIn selected(buffer.Get(), canvas.Get());
  HDC out = buffer.Get();

  const uint16_t bandHeight = GradientBandHeight(client.bottom);
  for (int i = 0; i < kGradientBands; ++i) {
    GradientBand band = GradientBandAt(i, bandHeight);
    if (band.top >= client.bottom) break;  // the rest falls below the client area
    SetDCBrushColor(out, RGB(0, band.green, kGradientBlue));
    RECT r{0, band.top, client.right, band.bottom};
    FillRect(out, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  }

  SelectIn font(out, titleFont_.Get());
  SetBkMode(out, TRANSPARENT);
  SetTextColor(out, RGB(255, 255, 255));
  RECT title{0, 0, client.right, kTitleLabelHeight};
  DrawTextW(out, titleCaption_.c_str(), -1, &title, DT_LEFT | DT_TOP | DT_EXPANDTABS | DT_NOCLIP);

  if (logo_) logo_->StretchDraw(out, logoRect_);
  BitBlt(dc, 0, 0, client.right, client.bottom, out, 0, 0, SRCCOPY);
}

void TSetupMainForm::MainTimerTimer() {
  KillTimer(Handle(), kMainTimer);
  // The dialog comes after the backdrop: while the splash is still filling its bar, it waits for
  // the splash to hand over.
  if (!splashFinished_) {
    dialogDue_ = true;
    return;
  }
  if (dialog_) dialog_->ShowModal();
}

void TSetupMainForm::SplashFinished() {
  splashFinished_ = true;
  if (dialogDue_) PostMessageW(Handle(), kShowDueDialog, 0, 0);
}

void TSetupMainForm::FormClose() { app::Terminate(); }

LRESULT TSetupMainForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kMainTimer) {
        MainTimerTimer();
        return 0;
      }
      break;
    case kShowDueDialog:
      dialogDue_ = false;
      if (dialog_) dialog_->ShowModal();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers the whole client area
    case WM_SIZE:
      // The bands' height follows the client height: a new size repaints them all.
      InvalidateRect(Handle(), nullptr, FALSE);
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(Handle(), &ps);
      app::Guard([&] { FormPaint(dc); });
      EndPaint(Handle(), &ps);
      return 0;
    }
    case WM_CLOSE:
      FormClose();
      ShowWindow(Handle(), SW_HIDE);
      return 0;
    default:
      break;
  }
  return Window::HandleMessage(message, wParam, lParam);
}
