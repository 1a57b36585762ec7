#pragma once
// A top-level window whose window procedure dispatches to an object. Derived forms override
// HandleMessage and call Window::HandleMessage for what they leave to the default handling.
// Every message goes through app::Guard, so a failure in a handler reaches the error box.
#include <windows.h>

#include <string>

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  HWND Handle() const { return hwnd_; }

  // Registers (once) a window class of this name and creates the window.
  void Create(const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle,
              int left, int top, int width, int height, HWND parent = nullptr,
              HICON icon = nullptr, HBRUSH background = nullptr);

  // Closes the window as the close box does (WM_CLOSE).
  void Close();

  // Outer size, frame included.
  SIZE OuterSize() const;

 protected:
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Runs when the window is being destroyed; the main window ends the message loop here.
  virtual void OnDestroy() {}

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
};
