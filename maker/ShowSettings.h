#pragma once
// The show's own settings in the Maker, and how a storyboard with them becomes the builder's
// options: the same pipeline as picpack's, with a settings text that carries each picture's
// caption, display time, placement and effect. Portable.
#include <builder/BuildCommand.h>

#include <cstdint>
#include <string>

#include "maker/Storyboard.h"

struct ShowSettings {
  std::string topCaption;        // UTF-8
  uint32_t background = 0;       // 0x00BBGGRR, as a Windows COLORREF
  int fitWidth = 3840, fitHeight = 2160;  // 0 x 0: pictures keep their size
  int codePage = Utf8CodePage;
  fs::path music;                // WAV or MP3; empty for none
  std::string setupTitle;        // UTF-8; empty: the show's name
  fs::path setupLogo;            // empty: made from the first picture
};

// The builder's options for writing the show to `output`. The settings text (ShowSettingsText)
// is handed over as the file `settingsFile`, which the caller writes first.
BuildOptions MakeBuildOptions(const Storyboard& story, const ShowSettings& show,
                              const fs::path& output, const fs::path& settingsFile);

// The settings text of the show, in its code page. Fails (AppError) naming the first caption
// character the code page cannot hold.
std::string ShowSettingsText(const Storyboard& story, const ShowSettings& show);

// The background as the settings text writes a colour: "$00BBGGRR".
std::string ColourValue(uint32_t colour);
