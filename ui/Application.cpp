#include "ui/Application.h"

#include "base/ErrorText.h"
#include "ui/WinText.h"

#include <vector>

namespace app {
namespace {
HWND g_mainWindow = nullptr;
bool g_terminated = false;
bool g_busyCursor = false;
std::wstring g_title;
constexpr wchar_t kDialogKeysProperty[] = L"PicShow.DialogKeys";
constexpr wchar_t kAcceleratorsProperty[] = L"PicShow.Accelerators";

// The window a message box belongs over: the active window of the program (a modal dialog
// included), else the main window when it is shown. Without an owner a box could open behind a
// window that stays on top.
HWND MessageOwner() {
  HWND active = GetActiveWindow();
  if (active) return active;
  return g_mainWindow && IsWindowVisible(g_mainWindow) ? g_mainWindow : nullptr;
}

bool IsTextBox(HWND window) {
  wchar_t name[16] = L"";
  return window && GetClassNameW(window, name, 16) && lstrcmpiW(name, L"Edit") == 0;
}

// The keys a text box works its text with, which no shortcut of the window takes from it while it
// has the focus: Ctrl with A, C, X, V, Z, Insert, arrows, Home, End, Backspace or Delete, and
// Delete, Home, End, Insert and Backspace alone (Shift or not).
bool TextBoxKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || (GetKeyState(VK_MENU) & 0x8000)) return false;
  const WPARAM key = msg.wParam;
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  const bool plainKey = key == VK_DELETE || key == VK_HOME || key == VK_END || key == VK_INSERT || key == VK_BACK;
  if (!ctrl) return plainKey;
  return plainKey || key == 'A' || key == 'C' || key == 'X' || key == 'V' || key == 'Z' || key == VK_LEFT ||
         key == VK_RIGHT;
}

void Dispatch(MSG& msg) {
  HWND top = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  // A control's own shortcuts (given to it with SetAccelerators) apply while it has the focus.
  auto own = msg.hwnd && msg.hwnd != top ? static_cast<HACCEL>(GetPropW(msg.hwnd, kAcceleratorsProperty)) : nullptr;
  if (own && top && TranslateAcceleratorW(top, own, &msg)) return;
  const bool textKey = IsTextBox(msg.hwnd) && TextBoxKey(msg);
  if (textKey && msg.wParam == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) {
    // Ctrl+A selects the box's text, which a single-line box does not do by itself everywhere.
    SendMessageW(msg.hwnd, EM_SETSEL, 0, -1);
    return;
  }
  auto accelerators = top ? static_cast<HACCEL>(GetPropW(top, kAcceleratorsProperty)) : nullptr;
  if (accelerators && !textKey && TranslateAcceleratorW(top, accelerators, &msg)) return;
  if (top && GetPropW(top, kDialogKeysProperty) && IsDialogMessageW(top, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

BOOL CALLBACK DisableOther(HWND window, LPARAM param) {
  auto* state = reinterpret_cast<std::pair<HWND, std::vector<HWND>*>*>(param);
  if (window != state->first && IsWindowVisible(window) && IsWindowEnabled(window)) {
    EnableWindow(window, FALSE);
    state->second->push_back(window);
  }
  return TRUE;
}
}  // namespace

const std::wstring& Title() {
  if (g_title.empty()) g_title = Utf8ToWide(ApplicationTitle(WideToUtf8(ProgramPath())));
  return g_title;
}

void SetTitle(const std::wstring& title) { g_title = title; }

void ShowException(const std::exception& failure) {
  // A message carries file names as UTF-8 and text from a package (a colour value) in the ANSI
  // code page; ANSI text in a double-byte code page is hardly ever valid UTF-8.
  std::string message = ErrorBoxText(failure.what());
  std::wstring text = IsValidUtf8(message) ? Utf8ToWide(message) : AnsiToWide(message);
  MessageBoxW(MessageOwner(), text.c_str(), Title().c_str(), MB_OK | MB_ICONSTOP);
}

void SetMainWindow(HWND window) {
  if (!g_mainWindow) g_mainWindow = window;
}

HWND MainWindow() { return g_mainWindow; }

void EnableDialogKeys(HWND window) { SetPropW(window, kDialogKeysProperty, reinterpret_cast<HANDLE>(1)); }

void SetAccelerators(HWND window, HACCEL table) { SetPropW(window, kAcceleratorsProperty, table); }

int Run() {
  MSG msg;
  while (!g_terminated && g_mainWindow && IsWindow(g_mainWindow)) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    Dispatch(msg);
  }
  return 0;
}

int RunPaced(const std::function<DWORD()>& frame) {
  MSG msg;
  while (!g_terminated && g_mainWindow && IsWindow(g_mainWindow)) {
    const DWORD wait = frame();
    if (wait == INFINITE) {
      BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got == 0 || got == -1) break;
      Dispatch(msg);
      continue;
    }
    // Messages that came meanwhile are handled before the next frame; new ones wake the wait.
    if (MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE) ==
        WAIT_TIMEOUT) {
      continue;
    }
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return 0;
      Dispatch(msg);
    }
  }
  return 0;
}

void Terminate() {
  if (g_terminated) return;
  g_terminated = true;
  PostQuitMessage(0);
}

bool Terminated() { return g_terminated; }

void RunModal(HWND window) {
  std::vector<HWND> disabled;
  std::pair<HWND, std::vector<HWND>*> state{window, &disabled};
  EnumThreadWindows(GetCurrentThreadId(), &DisableOther, reinterpret_cast<LPARAM>(&state));
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  MSG msg;
  while (!g_terminated && IsWindow(window) && IsWindowVisible(window)) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // The quit message belongs to the outer loop too.
      g_terminated = true;
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    Dispatch(msg);
  }
  for (HWND other : disabled) {
    if (IsWindow(other)) EnableWindow(other, TRUE);
  }
}

void SetBusyCursor(bool busy) {
  g_busyCursor = busy;
  SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

bool BusyCursor() { return g_busyCursor; }

void ShowMessage(const std::wstring& text) {
  MessageBoxW(MessageOwner(), text.c_str(), Title().c_str(), MB_OK);
}

}  // namespace app
