// picpack: writes a finished screensaver file, the engine followed by a screensaver package made
// of a preview bitmap, a settings text, an optional sound and JPEG pictures. Texts are copied as
// bytes, so settings files in the target's ANSI code page pass through unchanged.
#include <base/AppError.h>
#include <package/JpegDecoder.h>
#include <package/PackageWriter.h>
#include <package/ScreensaverPackage.h>
#include <package/Settings.h>

#include "SetupCommand.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The size limit and the number ranges are plain text here, so a change to
// ScreensaverPackageOffset or to the bounds in ParseArguments must be repeated by hand. In a raw
// string the backslash in the example prints as it stands.
const char Usage[] = R"(usage: picpack --engine ENGINE --output OUTPUT [options] PICTURE.jpg...
       picpack setup --setup SETUP.EXE --payload SAVER.SCR -o OUTPUT [options]

Writes OUTPUT: ENGINE padded with zero bytes to 526336 bytes (an engine larger than that is
refused), followed by a screensaver package holding the pictures in the order given.

  -e, --engine FILE        engine executable (at most 526336 bytes)
  -o, --output FILE        screensaver file to write
      --preview FILE       preview bitmap (BMP file); default: the first picture made small
      --settings FILE      settings text, copied byte for byte; without it the text is made
                           from the options below
      --sound FILE         WAVE file to carry; generated settings get SOUND=<file name>
      --form FORM          picture records: header (default), bare, or mixed (alternating)
      --caption TEXT       top caption for the whole show
      --background COLOR   background colour: clBlack (default), clNavy, $FF0000, 255, ...
      --wait N             display time in units of 2 seconds, 0 to 99 (default 3)
      --size 0|1           1: centred at its own size (default); 0: stretched over the screen
      --transition LIST    effect numbers 0 to 41, comma-separated, used in turn for the
                           pictures (default 0: a random effect)
      --local-caption TEXT bottom caption for every picture; {name} becomes the picture's
                           file name without extension and {n} its number counted from 1
      --count TEXT         write COUNT=TEXT instead of the number of pictures minus 1
  -h, --help               show this help

Example:
  picpack -e PicShow.scr -o Holiday.scr --caption "Holiday 2024" --wait 2 \
          --transition 1,5,41 --local-caption "{n}: {name}" beach.jpg hills.jpg
)";

// ParseArguments fills this and SettingsText later completes the text member. An empty path means
// the option was not given. The transitions list must never be empty, because SettingsText takes
// its front and divides by its size.
struct Options {
  std::string engine, output, preview, settings, sound;
  std::string form = "header";
  SettingsTextOptions text;
  std::vector<int> transitions = {0};
  std::string localCaption;
  // Kept apart from the text so that an empty --local-caption still counts as given and marks
  // every picture as having its own caption.
  bool hasLocalCaption = false;
  bool hasCount = false;
  std::vector<std::string> pictures;
};

// Separates a wrong command line (exit code 2, with a pointer to the help) from a failed build
// (exit code 1).
class UsageError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Takes the path as UTF-8 and holds the whole file in memory; an empty file gives an empty vector,
// not an error.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
  if (!file) throw AppError("cannot read " + path);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Both bounds are allowed: with 0 to 41, "41" passes, while "42" or text that is no number ends in
// a UsageError naming the option.
int NumberIn(const std::string& text, int low, int high, const char* what) {
  std::optional<int32_t> value = TryStrToInt(text);
  if (!value || *value < low || *value > high) {
    throw UsageError(std::string(what) + " must be a number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + text + "'");
  }
  return *value;
}

// The buffer has room for two digits and the terminator, so the value must lie in 0 to 99, which
// NumberIn ensures for the callers; 7 becomes "07".
std::string TwoDigits(int value) {
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02d", value);
  return digits;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not expanded again and the loop ends. The searched text must not be empty.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// One pass from left to right: a repeated option overrides its earlier value, while pictures add
// up in the order given. What is required is checked only after the loop, so options and pictures
// may be mixed freely.
Options ParseArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Moves the loop's own index forward, so the value is not looked at again as an option. It is
    // taken as it is, even when it starts with a dash.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw UsageError(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "-h" || arg == "--help") {
      // Leaves at once, so help works without an engine, an output or pictures.
      std::cout << Usage;
      std::exit(0);
    } else if (arg == "-e" || arg == "--engine") {
      options.engine = value();
    } else if (arg == "-o" || arg == "--output") {
      options.output = value();
    } else if (arg == "--preview") {
      options.preview = value();
    } else if (arg == "--settings") {
      options.settings = value();
    } else if (arg == "--sound") {
      options.sound = value();
    } else if (arg == "--form") {
      options.form = value();
      if (options.form != "header" && options.form != "bare" && options.form != "mixed") {
        throw UsageError("--form must be header, bare or mixed");
      }
    } else if (arg == "--caption") {
      options.text.caption = value();
    } else if (arg == "--background") {
      options.text.backgroundColor = value();
    } else if (arg == "--wait") {
      options.text.wait = TwoDigits(NumberIn(value(), 0, 99, "--wait"));
    } else if (arg == "--size") {
      options.text.size = value();
      if (options.text.size.size() != 1) throw UsageError("--size must be one character");
    } else if (arg == "--transition") {
      // Drops the default 0 first, so "1,5,41" gives exactly three entries. An empty value yields
      // no items and is caught after the loop.
      options.transitions.clear();
      std::stringstream list(value());
      for (std::string item; std::getline(list, item, ',');) {
        options.transitions.push_back(NumberIn(item, 0, 41, "--transition"));
      }
      if (options.transitions.empty()) throw UsageError("--transition needs at least one number");
    } else if (arg == "--local-caption") {
      options.localCaption = value();
      options.hasLocalCaption = true;
    } else if (arg == "--count") {
      options.text.count = value();
      options.hasCount = true;
    } else if (!arg.empty() && arg[0] == '-') {
      throw UsageError("unknown option " + arg);
    } else {
      options.pictures.push_back(arg);
    }
  }
  if (options.engine.empty() || options.output.empty()) {
    throw UsageError("--engine and --output are required");
  }
  // SettingsText subtracts 1 from the number of pictures and Run uses the first one, so both
  // depend on this check.
  if (options.pictures.empty()) throw UsageError("give at least one JPEG picture");
  return options;
}

std::string FileName(const std::string& path) {
  return std::filesystem::u8path(path).filename().u8string();
}

// A given settings file is returned unchanged, and the caption, wait and similar options then have
// no effect. Otherwise the text is built from them. Pictures are appended to options.text, so a
// second call on the same options would list them twice.
std::string SettingsText(Options& options) {
  if (!options.settings.empty()) {
    std::vector<uint8_t> bytes = ReadFile(options.settings);
    return std::string(bytes.begin(), bytes.end());
  }
  SettingsTextOptions& text = options.text;
  // The count is the index of the last picture: three pictures give "2".
  if (!options.hasCount) text.count = std::to_string(options.pictures.size() - 1);
  text.desktopName = options.preview.empty() ? "preview.bmp" : FileName(options.preview);
  text.sound = options.sound.empty() ? "" : FileName(options.sound);
  text.transition = TwoDigits(options.transitions.front());
  for (size_t n = 0; n < options.pictures.size(); ++n) {
    PictureSettings picture;
    picture.name = std::filesystem::u8path(options.pictures[n]).stem().u8string();
    picture.wait = text.wait;
    picture.size = text.size;
    // The list starts over when it runs out: effects 1 and 5 for three pictures give 01, 05, 01.
    picture.transition = TwoDigits(options.transitions[n % options.transitions.size()]);
    if (options.hasLocalCaption) {
      picture.local = "1";
      // The name goes in first, then the number: "{n}: {name}" for beach.jpg as the first picture
      // becomes "1: beach".
      picture.caption = Replace(Replace(options.localCaption, "{name}", picture.name), "{n}",
                                std::to_string(n + 1));
    }
    text.pictures.push_back(picture);
  }
  return BuildSettingsText(text);
}

// A 128 x 101 preview: the first picture scaled to fit on black, or a colour ramp when it does
// not decode.
Bitmap24 MakePreview(const std::vector<uint8_t>& firstPicture) {
  Bitmap24 preview(128, 101);
  try {
    Bitmap24 picture = DecodeJpeg(firstPicture.data(), firstPicture.size());
    // The smaller ratio makes both sides fit. A 256 x 100 picture gets min(0.5, 1.01) = 0.5, so it
    // becomes 128 x 50 with left 0 and top 25. Smaller pictures are enlarged the same way.
    double scale = std::min(128.0 / picture.width, 101.0 / picture.height);
    // At least one pixel stays of a very narrow picture, whose scaled side would otherwise round
    // down to 0.
    int width = std::max(1, static_cast<int>(picture.width * scale));
    int height = std::max(1, static_cast<int>(picture.height * scale));
    int left = (128 - width) / 2, top = (101 - height) / 2;
    for (int y = 0; y < height; ++y) {
      // Each target pixel copies the one source pixel it falls on, without averaging; at scale
      // 0.5, row 10 comes from row 20.
      const uint8_t* source = picture.Row(static_cast<int>(y / scale));
      for (int x = 0; x < width; ++x) {
        const uint8_t* pixel = source + 3 * static_cast<int>(x / scale);
        std::copy(pixel, pixel + 3, preview.Row(top + y) + 3 * (left + x));
      }
    }
  } catch (const AppError&) {
    // A first picture that fails to decode does not stop the build. The ramp stays within a byte,
    // as 2 * 127 is 254 and 2 * 100 is 200.
    for (int y = 0; y < preview.height; ++y) {
      for (int x = 0; x < preview.width; ++x) {
        uint8_t* pixel = preview.Row(y) + 3 * x;
        pixel[0] = static_cast<uint8_t>(2 * x);
        pixel[1] = static_cast<uint8_t>(2 * y);
        pixel[2] = 128;
      }
    }
  }
  return preview;
}

// All input is read and checked before the output is opened, so a missing or refused input leaves
// an existing output file as it was.
void Run(Options& options) {
  PackageContents contents;
  for (const std::string& path : options.pictures) {
    std::vector<uint8_t> jpeg = ReadFile(path);
    // Only the two starting bytes are checked, the length first so that a shorter file is not read
    // past its end.
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
      throw AppError(path + " is not a JPEG file (it does not start with FF D8)");
    }
    contents.pictures.push_back(std::move(jpeg));
  }
  if (options.preview.empty()) {
    contents.previewBitmap = EncodeBmp24(MakePreview(contents.pictures.front()));
  } else {
    contents.previewBitmap = ReadFile(options.preview);
    if (contents.previewBitmap.size() < 2 || contents.previewBitmap[0] != 'B' ||
        contents.previewBitmap[1] != 'M') {
      throw AppError(options.preview + " is not a BMP file");
    }
  }
  contents.settingsText = SettingsText(options);
  if (!options.sound.empty()) contents.sound = ReadFile(options.sound);
  // Read back from the finished settings text, which must therefore be made first. A COUNT set by
  // --count or a settings file thus decides the field, not the number of pictures; the cast keeps
  // the low 16 bits.
  contents.pictureIndexField = static_cast<uint16_t>(ReadCount(IniFile(contents.settingsText)));
  if (options.form == "bare") contents.forms = {RecordForm::Bare};
  if (options.form == "mixed") contents.forms = {RecordForm::Header, RecordForm::Bare};

  std::vector<uint8_t> engine = ReadFile(options.engine);
  // An engine of exactly this size is accepted and needs no padding.
  if (engine.size() > ScreensaverPackageOffset) {
    throw AppError("the engine " + options.engine + " is " + std::to_string(engine.size()) +
                   " bytes; it must be at most " + std::to_string(ScreensaverPackageOffset) +
                   " bytes, the offset at which the package starts");
  }
  std::vector<uint8_t> file = WriteScreensaverFile(std::move(engine), contents);
  std::ofstream out(std::filesystem::u8path(options.output), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // A failed open or write leaves the stream in a failed state, so this one test covers them too;
  // flushing first brings out errors still hidden by buffering.
  if (!out.flush()) throw AppError("cannot write " + options.output);
}

}  // namespace

int main(int argc, char** argv) {
  // Shifts the arguments by one so that "setup" becomes argv[0], as RunSetupCommand expects.
  if (argc >= 2 && std::string(argv[1]) == "setup") return RunSetupCommand(argc - 1, argv + 1);
  try {
    Options options = ParseArguments(argc, argv);
    Run(options);
    return 0;
  } catch (const UsageError& error) {
    // This handler must stay ahead of the one for std::exception, which would also catch a
    // UsageError and return 1.
    std::cerr << "picpack: " << error.what() << "\n(picpack --help shows the options)\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "picpack: " << error.what() << "\n";
    return 1;
  }
}
