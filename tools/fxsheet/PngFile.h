#pragma once
// Writes a 24-bit bitmap as an 8-bit RGB PNG file with libpng.
#include <string>

#include <base/Bitmap24.h>

// Throws AppError when the file cannot be written.
void SavePngFile(const Bitmap24& bitmap, const std::string& path);
