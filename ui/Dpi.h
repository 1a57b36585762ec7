#pragma once
// The DPI a window is drawn at, and the system's message font for a DPI, for windows that lay
// themselves out in pixels scaled from a 96-DPI design.
#include <windows.h>

// The window's DPI: GetDpiForWindow where the system has it (looked up at run time), otherwise the
// screen's.
int WindowDpi(HWND window);

// `pixels` of a 96-DPI design at `dpi`.
inline int ScaleForDpi(int pixels, int dpi) { return MulDiv(pixels, dpi, 96); }

// The system's message font (the one dialogs use) at `dpi`. The caller deletes it.
HFONT CreateMessageFont(int dpi);
