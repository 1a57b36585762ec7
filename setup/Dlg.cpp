#include "setup/Dlg.h"

#include "base/AppError.h"
#include "base/Centring.h"
#include "package/SetupPackage.h"
#include "setup/InstallFile.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/WinText.h"

namespace {
constexpr int kClientWidth = 309;
constexpr int kClientHeight = 131;
// A single, fixed frame with the system menu only: a close box, no minimize or maximize box.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
enum ControlId { kQuitButton = 101, kStartButton, kCurrentCheckBox, kDlgProgressBar, kDeskCheckBox };
}  // namespace

TDlgForm::TDlgForm(HWND owner) : font_(L"굴림", -12, HANGEUL_CHARSET) {
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  Create(L"TDlgForm", L"Lumora", kStyle, 0, 0, 0, frame.right - frame.left,
         frame.bottom - frame.top, owner, icon, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  app::EnableDialogKeys(Handle());
  // Created in tab order.
  quitButton_ = CreateChild(Handle(), L"BUTTON", L"종료", WS_TABSTOP | BS_PUSHBUTTON, 180, 102, 81,
                            25, kQuitButton, font_.Get());
  startButton_ = CreateChild(Handle(), L"BUTTON", L"설치시작", WS_TABSTOP | BS_PUSHBUTTON, 50, 103,
                             75, 25, kStartButton, font_.Get());
  currentCheckBox_ = CreateChild(Handle(), L"BUTTON", L"기본 스크린세이버로 지정합니다.",
                                 WS_TABSTOP | BS_AUTOCHECKBOX, 26, 8, 281, 17, kCurrentCheckBox,
                                 font_.Get());
  SendMessageW(currentCheckBox_, BM_SETCHECK, BST_CHECKED, 0);
  dlgProgressBar_ = CreateProgressBar(Handle(), 8, 70, 292, 25, kDlgProgressBar, 0, 130, 10);
  deskCheckBox_ = CreateChild(Handle(), L"BUTTON", L"디스플레이 등록정보 윈도우 ",
                              WS_TABSTOP | BS_AUTOCHECKBOX, 26, 40, 191, 17, kDeskCheckBox,
                              font_.Get());
}

void TDlgForm::ShowModal() {
  app::Guard([this] { FormShow(); });
  app::RunModal(Handle());
}

void TDlgForm::FormShow() {
  // Centred across the primary screen by its outer size, its bottom edge 30 pixels above the
  // bottom of the screen.
  SIZE outer = OuterSize();
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const int left = HalfSize(screenWidth) - HalfSize(outer.cx);
  const int top = screenHeight - (outer.cy + 30);
  SetWindowPos(Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  lastFocus_ = startButton_;
}

void TDlgForm::FormClose() { app::Terminate(); }

void TDlgForm::QuitButtonClick() { Close(); }

void TDlgForm::Step() { StepProgressBar(dlgProgressBar_); }

void TDlgForm::StartButtonClick() {
  // Each stage ends with a step of the bar; a failure leaves the bar where it stands and the
  // dialog open for another try.
  InstallSource source;
  source.Open();  // 1
  Step();
  Step();         // 2: the payload length is read from its fixed place
  source.LocatePayload();  // 3 to 5: payload length, file name, payload start
  Step();
  Step();
  Step();
  Step();  // 6
  const std::wstring directory = WindowsDirectory();  // 7, 8
  Step();
  Step();
  const std::wstring target = InstallTargetPath(directory, source.FileName());
  InstallFile install(target);  // 9: a new temporary file beside the target
  Step();
  install.CopyFrom(source);  // 10
  Step();
  source.Close();  // 11
  Step();
  install.Commit();  // 12: the complete file replaces the target
  Step();
  if (SendMessageW(currentCheckBox_, BM_GETCHECK, 0, 0) == BST_CHECKED) {  // 13
    MakeCurrentScreensaver(target);
  }
  if (SendMessageW(deskCheckBox_, BM_GETCHECK, 0, 0) == BST_CHECKED) {  // 14
    OpenDisplayProperties();
  }
  Step();  // 15
  app::ShowMessage(L"Install complete");
  Close();
}

LRESULT TDlgForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kQuitButton:
          QuitButtonClick();
          return 0;
        case kStartButton:
          StartButtonClick();
          return 0;
        case IDOK:
          // Enter presses the focused button.
          if (GetFocus() == startButton_) StartButtonClick();
          if (GetFocus() == quitButton_) QuitButtonClick();
          return 0;
        default:
          break;
      }
      break;
    case WM_ACTIVATE:
      // Like a dialog, the dialog gives the focus back to the control that had it.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && GetParent(focus) == Handle()) lastFocus_ = focus;
      } else if (lastFocus_) {
        SetFocus(lastFocus_);
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return FaceColouredControl(wParam);
    case WM_CLOSE:
      FormClose();
      ShowWindow(Handle(), SW_HIDE);
      return 0;
    default:
      break;
  }
  return Window::HandleMessage(message, wParam, lParam);
}
