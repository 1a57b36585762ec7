/*
 * Ties a window handle to a C++ object. Create passes the object's address to CreateWindowExW, and
 * WindowProc stores it in the window's user data at WM_NCCREATE; later messages find the object
 * there and go to HandleMessage. The link ends at WM_NCDESTROY, or earlier in the destructor.
 */
#include "ui/Window.h"

#include "ui/Application.h"

Window::~Window() {
  if (hwnd_ && IsWindow(hwnd_)) {
    // Unlinked before destruction: the derived part is already gone, so the messages DestroyWindow
    // sends must take the default path. OnDestroy therefore does not run this way.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

void Window::Create(const wchar_t* className, const std::wstring& text, DWORD style,
                    DWORD exStyle, int left, int top, int width, int height, HWND parent,
                    HICON icon, HBRUSH background) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  // The class is registered by the first window of this name, whose icon and background then serve
  // later ones too.
  if (!GetClassInfoExW(instance, className, &wc)) {
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &Window::WindowProc;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    RegisterClassExW(&wc);
  }
  CreateWindowExW(exStyle, className, text.c_str(), style, left, top, width, height, parent,
                  nullptr, instance, this);
}

void Window::Close() {
  if (hwnd_) SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

SIZE Window::OuterSize() const {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* self = static_cast<Window*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, arrive before WM_NCCREATE, when no object is linked
  // yet.
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_SETCURSOR && app::BusyCursor()) {
    // Controls pass the question to their parent first, so this covers them too.
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    return TRUE;
  }

  LRESULT result = 0;
  bool handled = false;
  app::Guard([&] {
    result = self->HandleMessage(message, wParam, lParam);
    handled = true;
  });
  // The object is still used after its handler returns, so a handler must not delete it.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
  } else if (message == WM_DESTROY) {
    self->OnDestroy();
    if (hwnd == app::MainWindow()) PostQuitMessage(0);
  }
  // A handler that failed left no result, so the message gets the default treatment.
  if (!handled) return DefWindowProcW(hwnd, message, wParam, lParam);
  return result;
}
