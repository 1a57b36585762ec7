#pragma once
// Child controls of the forms: buttons, check boxes, static texts and progress bars, created
// with the form's font.
#include <windows.h>

// Creates a visible child control with id `id` and sets its font.
HWND CreateChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style,
                 int left, int top, int width, int height, int id, HFONT font, DWORD exStyle = 0);

// The answer to WM_CTLCOLORSTATIC / WM_CTLCOLORBTN for controls standing on the dialog face
// colour: sets the control DC's background and returns the face brush.
LRESULT FaceColouredControl(WPARAM controlDc);

// A progress bar of range min to max that advances by `step`.
HWND CreateProgressBar(HWND parent, int left, int top, int width, int height, int id, int min,
                       int max, int step);

// Advances a progress bar by its step, stopping at its maximum, and draws the new position (and
// whatever else of its window is waiting to be drawn) before returning, so it shows even while
// the caller blocks the thread.
void StepProgressBar(HWND bar);

// Sleeps for `ms` milliseconds, meanwhile only painting: windows that need drawing are drawn, but
// no input, timer or posted message is handled. Unlike a plain Sleep this keeps the program's
// windows drawn on the screen while it holds its thread (a window just shown, or uncovered).
void PauseWithoutMessages(DWORD ms);
