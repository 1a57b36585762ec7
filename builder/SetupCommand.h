#pragma once
// Setup files: a finished screensaver wrapped in the installer followed by its setup package.
#include "CodePage.h"
#include "FileIo.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct SetupOptions {
  std::string setup;    // the installer program (Setup.exe)
  std::string payload;  // the finished screensaver to install
  std::string output;   // the setup file to write
  std::string title;    // with hasTitle; else the payload's file name without extension
  bool hasTitle = false;
  std::string logo;     // a picture file (see SetupLogoFromFile); empty: made from the payload's first picture
  std::vector<uint8_t> logoBitmap;  // the logo's bytes, taken before `logo` when not empty
  std::string name;     // the name installed under; empty: the payload's file name
  int codePage = Utf8CodePage;  // of the title and the name
};

// Writes the setup file: the installer padded to its size, then the setup package carrying the
// payload, written under a temporary name and renamed into place. Fails with AppError (std::
// runtime_error for a text the code page cannot hold); the output is then left as it was.
void WriteSetup(const SetupOptions& options);

// Writes the setup file around a payload already open at its start (a screensaver just written
// and not yet given a name of its own), `payloadSize` bytes. options.name, options.title and
// options.logoBitmap are taken as they are (hasTitle and logo are not looked at); options.payload
// only names the payload in messages. Fails as WriteSetup does.
void WriteSetupAround(const SetupOptions& options, std::FILE* payload, uint64_t payloadSize);

// The largest logo made from a picture: larger ones are shrunk to fit, keeping their shape, so
// that Setup shows the logo whole on the smallest screen it runs on (it shows a logo at its own
// size, centred).
inline constexpr int SetupLogoFitWidth = 800, SetupLogoFitHeight = 600;

// The Setup logo from a picture file, as the setup package stores it (a BMP file): a BMP that
// Setup can show byte for byte; a JPEG, PNG or any other picture picpack reads (a BMP of another
// kind included) made upright, shrunk to fit SetupLogoFitWidth x SetupLogoFitHeight and stored as
// a 24-bit BMP. Fails at once with AppError naming the file and the reason ("it is not a picture
// picpack can read (...)", "it is a damaged JPEG (...)"); with `commandLine` false the reasons
// name no program or option, as a window says them.
std::vector<uint8_t> SetupLogoFromFile(const fs::path& path, bool commandLine = true);

// The logo of a setup file that names none: the 350 x 200 frame filled by the middle of the
// show's first picture (its JPEG).
std::vector<uint8_t> DefaultSetupLogo(const std::vector<uint8_t>& firstJpeg);
