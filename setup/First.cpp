/*
 * Shows a small progress window and then hands over to the backdrop, all on one thread. The
 * constructor builds the window, arms a timer and turns the busy cursor on. The first tick does
 * the rest in one blocking call: it fills the bar, shows the backdrop, hides the splash and tells
 * the backdrop that it has finished. The backdrop pointer must be set before that tick is handled,
 * or both calls to it are skipped.
 */
#include "setup/First.h"

#include <commctrl.h>

#include <chrono>
#include <random>

#include "base/Centring.h"
#include "setup/Main.h"
#include "ui/Application.h"
#include "ui/Controls.h"

namespace {
constexpr int kClientWidth = 277;
constexpr int kClientHeight = 54;
constexpr UINT_PTR kFirstTimer = 1;
constexpr UINT kFirstTimerMs = 200;
constexpr int kBarMax = 70;
// A dialog frame without border icons: no system menu, no close box.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
}  // namespace

TSetupFirstForm::TSetupFirstForm() : font_(L"굴림", -12, HANGEUL_CHARSET) {
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  Position at = CenterInArea(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), width,
                             height);
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(2));
  Create(L"TSetupFirstForm", L"설치", kStyle, kExStyle, at.left, at.top, width, height, nullptr,
         icon, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  app::SetMainWindow(Handle());

  firstProgressBar_ = CreateProgressBar(Handle(), 9, 30, 257, 19, 1, 0, kBarMax, 10);
  staticText1_ = CreateChild(Handle(), L"STATIC", L"잠시만 기다려주세요...",
                             SS_CENTER | SS_SUNKEN | SS_NOPREFIX, 9, 5, 128, 16, 2, font_.Get());
  SetTimer(Handle(), kFirstTimer, kFirstTimerMs, nullptr);
  app::Guard([this] { FormCreate(); });
}

void TSetupFirstForm::Show() { ShowWindow(Handle(), SW_SHOWNORMAL); }

void TSetupFirstForm::FormCreate() { app::SetBusyCursor(true); }

void TSetupFirstForm::FormHide() { app::SetBusyCursor(false); }

void TSetupFirstForm::FirstTimerTimer() {
  // A window timer repeats until killed, and the pauses below can add up to 992 ms against its 200
  // ms period, so it is stopped first and the sequence runs once.
  KillTimer(Handle(), kFirstTimer);
  std::mt19937 random(static_cast<unsigned>(
      std::chrono::steady_clock::now().time_since_epoch().count()));
  // The distribution includes its upper bound, so randomMs(100) gives 0 to 99; below must be at
  // least 1.
  auto randomMs = [&random](unsigned below) {
    return static_cast<DWORD>(std::uniform_int_distribution<unsigned>(0, below - 1)(random));
  };
  // The sleeps hold the only thread, so each step is drawn as it happens.
  for (int i = 0; i < 6; ++i) {
    PauseWithoutMessages(randomMs(100));
    StepProgressBar(firstProgressBar_);
  }
  PauseWithoutMessages(randomMs(200));
  StepProgressBar(firstProgressBar_);
  // Six steps in the loop and one after it, 10 each, bring the bar to exactly 70.
  if (SendMessageW(firstProgressBar_, PBM_GETPOS, 0, 0) < kBarMax) return;
  PauseWithoutMessages(randomMs(200));
  // Shown before the splash hides, so one of the two windows stays up throughout.
  if (backdrop_) backdrop_->ShowAndPaint();
  ShowWindow(Handle(), SW_HIDE);
  FormHide();
  if (backdrop_) backdrop_->SplashFinished();
}

LRESULT TSetupFirstForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kFirstTimer) {
        FirstTimerTimer();
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
      return FaceColouredControl(wParam);
    default:
      break;
  }
  return Window::HandleMessage(message, wParam, lParam);
}
