#pragma once
// The application object of our thin window layer: its title, the main window whose closing
// ends the program, the message loop, and the default error box that reports any failure
// leaving an event handler (the rest of that handler is skipped and the program carries on).
#include <windows.h>

#include <exception>
#include <string>
#include <utility>

namespace app {

// The program's file name without directory and extension, every letter after the first in
// lower case.
const std::wstring& Title();

// The stop-icon message box captioned with the title, for a failure that left a handler.
void ShowException(const std::exception& failure);

// Runs an event handler; a failure that leaves it goes to the error box.
template <class Handler>
void Guard(Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& failure) {
    ShowException(failure);
  }
}

// The first window made main by a form; destroying it ends the message loop.
void SetMainWindow(HWND window);
HWND MainWindow();

// Gives a window the keyboard handling of a dialog: Tab between controls, Enter for the
// default button, access keys.
void EnableDialogKeys(HWND window);

// Runs the message loop until the main window is gone. Returns the exit code (always 0).
int Run();

}  // namespace app
