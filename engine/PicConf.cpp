/*
 * Shows a small fixed-size notice with an OK button and nothing to configure. The constructor
 * creates the frame, then the two controls and their fonts, and finally moves the window to the
 * mouse cursor; Show then makes it visible. The button reports through WM_COMMAND, which closes
 * the window.
 */
#include "engine/PicConf.h"

#include "base/Centring.h"
#include "ui/Application.h"
#include "ui/Controls.h"

namespace {
// The client area, without the frame. The controls are centred in it by hand: 14 + 184 + 14 and 86
// + 40 + 86 both make 212, so a new width means new positions.
constexpr int kClientWidth = 212;
constexpr int kClientHeight = 94;
constexpr int kOkButtonId = 1;
constexpr DWORD kFrameStyle = WS_CAPTION | WS_SYSMENU | WS_POPUP | WS_CLIPCHILDREN;
}  // namespace

TPicShowConfForm::TPicShowConfForm(bool becomeMainWindow)
    : formFont_(L"MS Sans Serif", -11, DEFAULT_CHARSET),
      staticTextFont_(L"MS Sans Serif", -13, ANSI_CHARSET) {
  RECT frame{0, 0, kClientWidth, kClientHeight};
  // Grows the client rectangle to the outer size. Its left and top turn negative, which is why
  // Create gets differences; the styles here must match the ones passed there.
  AdjustWindowRectEx(&frame, kFrameStyle, FALSE, WS_EX_DLGMODALFRAME);
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  Create(L"TPicShowConfForm", L"Lumora", kFrameStyle, WS_EX_DLGMODALFRAME, 0, 0,
         frame.right - frame.left, frame.bottom - frame.top, nullptr, icon,
         reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  if (becomeMainWindow) app::SetMainWindow(Handle());
  app::EnableDialogKeys(Handle());

  HINSTANCE instance = GetModuleHandleW(nullptr);
  staticText_ = CreateWindowExW(0, L"STATIC", L"No Config Lumora",
                                WS_CHILD | WS_VISIBLE | WS_BORDER | SS_CENTER | SS_NOPREFIX, 14, 13,
                                184, 20, Handle(), nullptr, instance, nullptr);
  // For a child window the menu parameter carries the control's id, which comes back in the low
  // word of WM_COMMAND's wParam.
  okButton_ = CreateWindowExW(0, L"BUTTON", L"&Ok", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                              86, 48, 40, 40, Handle(),
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kOkButtonId)), instance,
                              nullptr);
  // The controls only borrow these fonts, so the form must keep them as long as the controls use
  // them.
  SendMessageW(staticText_, WM_SETFONT, reinterpret_cast<WPARAM>(staticTextFont_.Get()), FALSE);
  SendMessageW(okButton_, WM_SETFONT, reinterpret_cast<WPARAM>(formFont_.Get()), FALSE);
  // Comes last because it measures and moves the finished window.
  app::Guard([this] { FormCreate(); });
}

void TPicShowConfForm::Show() {
  ShowWindow(Handle(), SW_SHOWNORMAL);
  SetFocus(okButton_);
}

void TPicShowConfForm::FormCreate() {
  // Centred on the mouse cursor by the outer size; deliberately not kept on the screen.
  POINT cursor{};
  GetCursorPos(&cursor);
  SIZE outer = OuterSize();
  Position at = CenterOnPoint(cursor.x, cursor.y, outer.cx, outer.cy);
  // SWP_NOSIZE makes the two zero sizes ignored.
  SetWindowPos(Handle(), nullptr, at.left, at.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TPicShowConfForm::OKButtonClick() { Close(); }

LRESULT TPicShowConfForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // IDOK is 1 as well, so the button and the dialog's default command both end here.
      if (LOWORD(wParam) == kOkButtonId || LOWORD(wParam) == IDOK) {
        OKButtonClick();
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
      // The notice stands on the dialog's face colour, like the dialog itself.
      return FaceColouredControl(wParam);
    default:
      break;
  }
  return Window::HandleMessage(message, wParam, lParam);
}
