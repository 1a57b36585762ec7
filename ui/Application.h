#pragma once
// The application object of our thin window layer: its title, the main window whose closing
// ends the program, the message loop, and the default error box that reports any failure
// leaving an event handler (the rest of that handler is skipped and the program carries on).
#include <windows.h>

#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace app {

// The title of the program's message boxes: the one given to SetTitle, else the program's file
// name without directory and extension, every letter after the first in lower case.
const std::wstring& Title();
// Gives the program a title of its own (a product name with its own capitals and spaces), for a
// program whose file name does not read as one.
void SetTitle(const std::wstring& title);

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

// Gives a top-level window the keyboard shortcuts of `table`: they reach it as WM_COMMAND before
// its controls or the dialog keys see them, except the keys a text box with the focus edits its
// text with (Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z, Delete, Home, End, ...); Ctrl+A in a text box
// selects its text. Given to a control, the shortcuts apply only while that control has the focus,
// and reach its top-level window. The table stays the caller's.
void SetAccelerators(HWND window, HACCEL table);

// Runs the message loop until the main window is gone or the application is told to terminate.
// Returns the exit code (always 0).
int Run();
// The same, for a window that draws frames between its messages: frame() draws what is due and
// says how long to wait for the next frame at most (INFINITE: until a message comes).
int RunPaced(const std::function<DWORD()>& frame);

// Asks the application to end: every message loop, the modal ones included, stops.
void Terminate();
bool Terminated();

// Shows `window` and runs a message loop for it until it is hidden or destroyed or the
// application terminates. Meanwhile the program's other top-level windows are disabled, so the
// user can only work with `window` (and the message boxes it opens).
void RunModal(HWND window);

// The program-wide cursor: while busy, every window of the program shows the hourglass.
void SetBusyCursor(bool busy);
bool BusyCursor();

// A message box with only an OK button, captioned with the application title, owned by the
// window the user is working with.
void ShowMessage(const std::wstring& text);

}  // namespace app
