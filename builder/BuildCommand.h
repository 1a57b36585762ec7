#pragma once
// picpack's build: pictures and folders in, a finished screensaver file out.
#include "CodePage.h"
#include "Inputs.h"
#include "Picture.h"
#include "ShowWriter.h"

#include <package/PackageWriter.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct BuildOptions {
  std::string engine, output, preview, settings, sound;
  std::string form = "header";
  SettingsTextOptions text;  // UTF-8 until written
  std::vector<int> transitions = {0};
  std::string localCaption;
  bool hasLocalCaption = false;
  bool hasCount = false;
  bool hasBackground = false;
  std::vector<std::string> inputs;
  SortOrder sort = SortOrder::None;
  bool skipBad = false;
  bool quiet = false;
  int codePage = Utf8CodePage;
  unsigned jobs = 0;  // 0: one per processor
  ConvertOptions convert;

  // The defaults suit a dropped folder: every picture whole on the screen, as large as the
  // screen allows (SCALE=fit), none stored larger than a 4K screen shows, and captions that read
  // on any picture (white, 24 pixels, with a shadow).
  BuildOptions() {
    text.scale = "fit";
    text.monitors = "each";

    text.captionStyle = DefaultCaptionStyle();
    convert.fitWidth = 3840;
    convert.fitHeight = 2160;
  }
};

// The file a build writes: --output, else <folder>.scr beside a single folder. Fails with
// UsageError when there is neither, or AppError for a single folder that is not there.
fs::path BuildOutputPath(const BuildOptions& options);

// Writes the screensaver file. Warnings (skipped pictures) and the progress line go to `log`.
// Fails with AppError or std::runtime_error; the output is then left as it was.
BuildReport BuildScreensaver(const BuildOptions& options, std::ostream& log,
                             const PackageLimits& limits = PackageLimits());
