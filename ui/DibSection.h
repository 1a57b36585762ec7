#pragma once
// A picture as a 24-bit top-down DIB section, the form GDI draws and copies fastest from; made
// on any thread, so a worker can make it ready while the window shows another.
#include <windows.h>

#include <base/Bitmap24.h>

#include "ui/WinGdi.h"

// A DIB section holding a copy of the picture's pixels; none for an empty picture or when GDI has
// no memory for it.
GdiBitmap DibSectionOf(const Bitmap24& picture);
