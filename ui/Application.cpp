#include "ui/Application.h"

#include "base/ErrorText.h"
#include "ui/WinText.h"

namespace app {
namespace {
HWND g_mainWindow = nullptr;
constexpr wchar_t kDialogKeysProperty[] = L"PicShow.DialogKeys";
}  // namespace

const std::wstring& Title() {
  static const std::wstring title = Utf8ToWide(ApplicationTitle(WideToUtf8(ProgramPath())));
  return title;
}

void ShowException(const std::exception& failure) {
  // A message carries file names as UTF-8 and text from a package (a colour value) in the ANSI
  // code page; ANSI text in a double-byte code page is hardly ever valid UTF-8.
  std::string message = ErrorBoxText(failure.what());
  std::wstring text = IsValidUtf8(message) ? Utf8ToWide(message) : AnsiToWide(message);
  MessageBoxW(g_mainWindow && IsWindowVisible(g_mainWindow) ? g_mainWindow : nullptr, text.c_str(),
              Title().c_str(), MB_OK | MB_ICONSTOP);
}

void SetMainWindow(HWND window) {
  if (!g_mainWindow) g_mainWindow = window;
}

HWND MainWindow() { return g_mainWindow; }

void EnableDialogKeys(HWND window) { SetPropW(window, kDialogKeysProperty, reinterpret_cast<HANDLE>(1)); }

int Run() {
  MSG msg;
  while (g_mainWindow && IsWindow(g_mainWindow)) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    HWND top = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (top && GetPropW(top, kDialogKeysProperty) && IsDialogMessageW(top, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace app
