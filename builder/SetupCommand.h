#pragma once
// Setup files: a finished screensaver wrapped in the installer followed by its setup package.
#include "CodePage.h"

#include <cstdint>
#include <string>
#include <vector>

struct SetupOptions {
  std::string setup;    // the installer program (Setup.exe)
  std::string payload;  // the finished screensaver to install
  std::string output;   // the setup file to write
  std::string title;    // with hasTitle; else the payload's file name without extension
  bool hasTitle = false;
  std::string logo;     // a BMP file; empty: made from the payload's first picture
  std::vector<uint8_t> logoBitmap;  // the logo's bytes, taken before `logo` when not empty
  std::string name;     // the name installed under; empty: the payload's file name
  int codePage = Utf8CodePage;  // of the title and the name
};

// Writes the setup file: the installer padded to its size, then the setup package carrying the
// payload, written under a temporary name and renamed into place. Fails with AppError (std::
// runtime_error for a text the code page cannot hold); the output is then left as it was.
void WriteSetup(const SetupOptions& options);
