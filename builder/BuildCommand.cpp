// picpack build: the engine followed by a screensaver package made of a preview bitmap, a
// settings text, an optional sound and the pictures as JPEG records. Pictures are prepared on all
// processors and spooled to a temporary file in picture order; the finished file is then written
// under a temporary name and renamed into place.
#include "BuildCommand.h"

#include "CodePage.h"
#include "CommandLine.h"
#include "EngineProgram.h"
#include "FileIo.h"
#include "Progress.h"
#include "ShowWriter.h"
#include "Sound.h"

#include <base/AppError.h>
#include <package/BmpFile.h>
#include <package/PictureRecord.h>
#include <package/ScreensaverPackage.h>
#include <package/Settings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <thread>

namespace {

const char Usage[] = R"(usage: picpack [build] [options] PICTURE-OR-FOLDER...
       picpack setup --help | inspect FILE | extract FILE DIR | rewrap OLD.scr -o NEW.scr

Writes a screensaver: the engine followed by a package of the pictures. Pictures are JPEG, PNG,
BMP, GIF, TGA, PSD or PNM files; a folder gives the pictures in it and its subfolders, in
natural name order ("IMG_2" before "IMG_10"). Each picture is turned upright by its EXIF
orientation (losslessly when it can be) and shrunk to fit --fit; a JPEG that needs neither
is stored byte for byte, anything else becomes a JPEG. Every input is checked before the work
starts, and all that cannot be read are named at once. A single folder and nothing else (as
when a folder is dropped onto picpack) leaves out pictures that cannot be read, with a warning.

  -e, --engine FILE        the PicShow engine (PicShow.scr, 526336 bytes); default:
                           PicShow.scr beside picpack, else dist/PicShow.scr of the tree
                           picpack was built in
  -o, --output FILE        screensaver file to write; default for a single folder:
                           <folder name>.scr beside the folder
      --sort ORDER         none (default: as given, folders by name), name (all pictures by
                           file name) or date (by EXIF date taken, then by name)
      --fit WxH|none       shrink larger pictures to fit in W x H pixels (default
                           3840x2160; never enlarged); none keeps every picture's own size
      --quality N          JPEG quality of pictures encoded again, 1 to 100 (default 90)
      --max-pixels N       the most megapixels a picture may have to be read, fitted or not
                           (default 100; decoding costs memory in proportion); larger ones are
                           refused from their header, before anything is decoded
      --skip-bad           leave out pictures that cannot be read, with a warning (default:
                           stop with an error naming the file)
  -j, --jobs N             pictures prepared at once (default: one per processor)
  -q, --quiet              no progress line (it shows only on a terminal anyway)
      --codepage N         code page the texts are written in, named by CODEPAGE in the
                           settings: 65001 (default, UTF-8: any script, shown right on every
                           Windows); for a show meant for older engines, which read the
                           system's ANSI code page, the code page of the Windows it is for:
                           1252 Western, 949 Korean, 932 Japanese, 936, 950, 1250, 1251, ...;
                           captions and names are taken as UTF-8 and written in it
      --preview FILE       preview bitmap (BMP file); default: the first picture made small
      --settings FILE      settings text, copied byte for byte; without it the text is made
                           from the options below
      --sound FILE         sound to loop: a WAVE file the system can play (checked, stored as
                           it is) or an MP3 (stored unchanged inside a WAVE file, tags left
                           out); generated settings get SOUND=<file name>
      --form FORM          picture records: header (default), bare, or mixed (alternating)
      --caption TEXT       top caption for the whole show
      --background COLOR   background colour: clBlack (default), clNavy, $FF0000, 255, ...;
                           also the colour under transparent pixels
      --wait N             display time in units of 2 seconds, 0 to 99 (default 3)
      --size HOW           how the screen shows each picture: fit (default: whole, as large
                           as the screen allows, keeping its shape), fill (covers the screen,
                           keeping its shape, the overhang cut off), center (at its own size)
                           or stretch (over the whole screen, out of shape); fit and fill need
                           an engine that reads SCALE, older ones show such pictures centred
      --transition LIST    effect numbers 0 to 41, comma-separated, used in turn for the
                           pictures (default 0: a random effect)
      --local-caption TEXT bottom caption for every picture; {name} becomes the picture's
                           file name without extension, {n} its number counted from 1, and
                           {date} the day it was taken (EXIF), else the file's date
      --count TEXT         write COUNT=TEXT instead of the number of pictures minus 1
  -h, --help               show this help

Examples:
  picpack ~/Photos/Holiday                         (writes ~/Photos/Holiday.scr)
  picpack -o Holiday.scr --fit 3840x2160 --sort date --caption "Holiday 2024" \
          --local-caption "{date}: {name}" --transition 1,5,41 ~/Photos/Holiday extra.png
  picpack -o Seoul.scr --caption "서울 여행 · Σεούλ" Seoul/
  picpack -o Seoul.scr --codepage 949 --caption "서울 여행" Seoul/   (for older engines on a
                                                                  Korean Windows)
)";

// The caption template with {name}, {n} and {date} filled in, in one pass, so that a file name
// holding "{n}" stays as it is.
std::string ExpandCaption(const std::string& pattern, const std::string& name, size_t number,
                          const std::string& day) {
  const std::pair<const char*, std::string> fields[] = {
      {"{name}", name}, {"{n}", std::to_string(number)}, {"{date}", day}};
  std::string out;
  for (size_t at = 0; at < pattern.size();) {
    bool replaced = false;
    for (const auto& [token, value] : fields) {
      if (pattern.compare(at, std::strlen(token), token) == 0) {
        out += value;
        at += std::strlen(token);
        replaced = true;
        break;
      }
    }
    if (!replaced) out += pattern[at++];
  }
  return out;
}

// R, G, B of a plain colour value; system colours and clNone (whose look depends on the
// machine) give black.
void BackgroundRgb(const std::string& text, uint8_t rgb[3]) {
  ColorValue color = ParseColor(text);
  if (color & 0xFF000000u) color = 0;
  rgb[0] = static_cast<uint8_t>(color);
  rgb[1] = static_cast<uint8_t>(color >> 8);
  rgb[2] = static_cast<uint8_t>(color >> 16);
}

std::string SettingsText(const BuildOptions& options, const std::vector<const InputPicture*>& pictures) {
  if (!options.settings.empty()) {
    std::vector<uint8_t> bytes = ReadWholeFile(PathFromUtf8(options.settings));
    return std::string(bytes.begin(), bytes.end());
  }
  const int cp = options.codePage;
  SettingsTextOptions text = options.text;
  if (!options.hasCount) text.count = std::to_string(static_cast<long>(pictures.size()) - 1);
  text.desktopName = options.preview.empty() ? "preview.bmp"
                                             : NameInCodePage(PathToUtf8(PathFromUtf8(options.preview).filename()), cp);
  text.sound = options.sound.empty() ? "" : NameInCodePage(PathToUtf8(PathFromUtf8(options.sound).filename()), cp);
  text.caption = Utf8ToCodePage(OneLine(text.caption, "the caption"), cp);
  text.count = Utf8ToCodePage(OneLine(text.count, "--count"), cp);
  text.codePage = std::to_string(cp);
  text.backgroundColor = Utf8ToCodePage(OneLine(text.backgroundColor, "--background"), cp);
  text.transition = TwoDigits(options.transitions.front());
  for (size_t n = 0; n < pictures.size(); ++n) {
    PictureSettings picture;
    std::string name = PathToUtf8(pictures[n]->path.stem());
    picture.name = NameInCodePage(name, cp);
    picture.wait = text.wait;
    picture.size = text.size;
    picture.transition = TwoDigits(options.transitions[n % options.transitions.size()]);
    if (options.hasLocalCaption) {
      picture.local = "1";
      std::string caption = ExpandCaption(options.localCaption, name, n + 1, pictures[n]->day);
      picture.caption = Utf8ToCodePage(OneLine(caption, "the caption"), cp);
    }
    text.pictures.push_back(picture);
  }
  return BuildSettingsText(text);
}

std::vector<uint8_t> PreviewBitmap(const BuildOptions& options, const std::vector<uint8_t>& firstJpeg) {
  if (options.preview.empty()) return DefaultPreviewBitmap(firstJpeg);
  std::vector<uint8_t> bitmap = ReadWholeFile(PathFromUtf8(options.preview));
  try {
    CheckBmpFile(bitmap.data(), bitmap.size());
  } catch (const AppError&) {
    throw AppError(options.preview + " is not a bitmap the preview can show (a BMP file)");
  }
  return bitmap;
}

// The engine: --engine, else PicShow.scr beside picpack, else (for a picpack run from the tree
// it was built in) that tree's dist/PicShow.scr.
fs::path EnginePath(const BuildOptions& options) {
  if (!options.engine.empty()) return PathFromUtf8(options.engine);
  std::vector<fs::path> places = {ProgramFolder() / "PicShow.scr"};
#ifdef PICPACK_BUILD_TREE_DIST
  places.push_back(PathFromUtf8(PICPACK_BUILD_TREE_DIST) / "PicShow.scr");
#endif
  std::string tried;
  for (const fs::path& place : places) {
    std::error_code error;
    if (fs::is_regular_file(place, error)) return place;
    tried += (tried.empty() ? "" : " nor ") + PathToUtf8(place);
  }
  throw UsageError("no engine: there is no " + tried + "; give it with --engine");
}

fs::path OutputPath(const BuildOptions& options) {
  if (!options.output.empty()) return PathFromUtf8(options.output);
  std::error_code error;
  if (options.inputs.size() == 1 && fs::is_directory(PathFromUtf8(options.inputs[0]), error)) {
    fs::path folder = fs::absolute(PathFromUtf8(options.inputs[0])).lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();
    fs::path output = folder;
    output += ".scr";
    return output;
  }
  // A single folder that is not there is named as such, not taken for a missing --output.
  if (options.inputs.size() == 1 && !fs::exists(PathFromUtf8(options.inputs[0]), error)) {
    throw AppError("cannot read " + options.inputs[0] + ": no such file or folder");
  }
  throw UsageError("--output is required (it is optional only for a single folder)");
}

// --size: how the engine shows each picture. fit and fill are SCALE values, which an engine
// that does not know them ignores: SIZE=1 (centred at its own size) stays their fallback.
// center and stretch (or any one character, written as it is) are the SIZE rules alone.
void SetPictureSize(const std::string& value, SettingsTextOptions& text) {
  text.size = "1";
  text.scale.clear();
  if (value == "fit" || value == "fill") {
    text.scale = value;
  } else if (value == "center") {
    text.size = "1";
  } else if (value == "stretch") {
    text.size = "0";
  } else if (value.size() == 1) {
    text.size = value;
  } else {
    throw UsageError("--size must be fit, fill, center or stretch, not '" + value + "'");
  }
}

// Checks every input's header before any picture is decoded, so that all bad files are named at
// once instead of one per run, after minutes of work. Without --skip-bad they stop the build
// (one line naming them all); with it they are left out, each with a warning.
void CheckInputHeaders(std::vector<InputPicture>& inputs, const BuildOptions& options,
                       std::ostream& log, BuildReport& report) {
  std::vector<std::string> problems;
  std::vector<InputPicture> good;
  for (InputPicture& input : inputs) {
    PictureHeader header;
    std::string problem = PictureFileProblem(input.path, options.convert, header);
    input.decodeBytes = header.decodeBytes;
    if (problem.empty()) {
      good.push_back(std::move(input));
    } else {
      problems.push_back(std::move(problem));
    }
  }
  if (problems.empty()) {
    inputs = std::move(good);
    return;
  }
  if (!options.skipBad) {
    std::string message = problems.size() == 1
                              ? problems.front()
                              : std::to_string(problems.size()) + " pictures cannot be read: ";
    for (size_t i = 0; problems.size() > 1 && i < problems.size(); ++i) {
      message += (i ? "; " : "") + problems[i];
    }
    throw AppError(message + " (nothing was written; --skip-bad leaves them out)");
  }
  for (const std::string& problem : problems) log << "picpack: warning: " << problem << "; left out\n";
  report.skipped += problems.size();
  inputs = std::move(good);
}

}  // namespace

BuildOptions ParseBuildArguments(const std::vector<std::string>& args) {
  BuildOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      return args[++i];
    };
    if (arg == "-e" || arg == "--engine") {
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
      options.hasBackground = true;
    } else if (arg == "--wait") {
      options.text.wait = TwoDigits(OptionNumber(value(), 0, 99, "--wait"));
    } else if (arg == "--size") {
      SetPictureSize(value(), options.text);
    } else if (arg == "--transition") {
      options.transitions.clear();
      std::stringstream list(value());
      for (std::string item; std::getline(list, item, ',');) {
        options.transitions.push_back(OptionNumber(item, 0, 41, "--transition"));
      }
      if (options.transitions.empty()) throw UsageError("--transition needs at least one number");
    } else if (arg == "--local-caption") {
      options.localCaption = value();
      options.hasLocalCaption = true;
    } else if (arg == "--count") {
      options.text.count = value();
      options.hasCount = true;
    } else if (arg == "--sort") {
      std::string order = value();
      try {
        options.sort = ParseSortOrder(order);
      } catch (const AppError& error) {
        throw UsageError(error.what());
      }
    } else if (arg == "--fit") {
      const std::string box = value();
      try {
        if (box == "none") {
          options.convert.fitWidth = options.convert.fitHeight = 0;
        } else {
          ParseFitBox(box, options.convert.fitWidth, options.convert.fitHeight);
        }
      } catch (const AppError& error) {
        throw UsageError(error.what() + std::string(", or none"));
      }
    } else if (arg == "--max-pixels") {
      options.convert.maxPixels = static_cast<uint64_t>(OptionNumber(value(), 1, 2000, "--max-pixels")) * 1000000;
    } else if (arg == "--quality") {
      options.convert.quality = OptionNumber(value(), 1, 100, "--quality");
    } else if (arg == "--skip-bad") {
      options.skipBad = true;
    } else if (arg == "-q" || arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "-j" || arg == "--jobs") {
      options.jobs = static_cast<unsigned>(OptionNumber(value(), 1, 256, "--jobs"));
    } else if (arg == "--codepage") {
      options.codePage = OptionNumber(value(), 1, 65535, "--codepage");
    } else if (arg == "--") {
      options.inputs.insert(options.inputs.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError("unknown option " + arg);
    } else {
      options.inputs.push_back(arg);
    }
  }
  if (options.inputs.empty()) throw UsageError("give at least one picture or folder");
  // A folder dropped onto picpack comes alone, with no way to ask for --skip-bad: its bad files
  // are left out with a warning instead of stopping the whole show.
  std::error_code error;
  if (args.size() == 1 && fs::is_directory(PathFromUtf8(args[0]), error)) options.skipBad = true;
  if (options.hasBackground) {
    try {
      BackgroundRgb(options.text.backgroundColor, options.convert.background);
    } catch (const AppError&) {
      throw UsageError("--background must be a colour name such as clBlack or a number such as "
                       "$FF0000, not '" + options.text.backgroundColor + "'");
    }
  }
  // The code page is checked before any work, so that a typing error fails at once.
  Utf8ToCodePage("", options.codePage);
  return options;
}

BuildReport BuildScreensaver(const BuildOptions& options, std::ostream& log,
                             const PackageLimits& limits) {
  const fs::path enginePath = EnginePath(options);
  const fs::path output = OutputPath(options);
  std::vector<InputPicture> inputs = CollectInputs(options.inputs, options.sort);
  std::vector<uint8_t> engine = ReadEngineProgram(enginePath);
  // The sound is checked before any picture work, so that a wrong file fails at once.
  std::vector<uint8_t> sound;
  if (!options.sound.empty()) sound = SoundForPackage(ReadWholeFile(PathFromUtf8(options.sound)), options.sound);
  BuildReport report;
  report.pictures = inputs.size();
  CheckInputHeaders(inputs, options, log, report);
  if (inputs.empty()) throw AppError("no picture could be read; nothing was written");
  if (inputs.size() > limits.pictures && options.settings.empty()) {
    throw AppError(TooManyPicturesMessage(inputs.size(), limits));
  }
  if (options.hasLocalCaption && options.localCaption.find("{date}") != std::string::npos) {
    ReadDates(inputs);
  }

  ShowWrite show;
  show.engine = std::move(engine);
  show.output = output;
  for (const InputPicture& input : inputs) {
    ShowSource source;
    source.path = input.path;
    source.decodeBytes = input.decodeBytes;
    show.pictures.push_back(source);
  }
  if (options.form == "bare") show.forms = {RecordForm::Bare};
  if (options.form == "mixed") show.forms = {RecordForm::Header, RecordForm::Bare};
  show.convert = options.convert;
  show.skipBad = options.skipBad;
  show.jobs = options.jobs;
  show.sound = std::move(sound);
  show.preview = [&](const std::vector<uint8_t>& firstJpeg) { return PreviewBitmap(options, firstJpeg); };
  show.settingsText = [&](const std::vector<size_t>& stored) {
    std::vector<const InputPicture*> included;
    for (size_t i : stored) included.push_back(&inputs[i]);
    return SettingsText(options, included);
  };
  show.countLimited = options.settings.empty();
  show.limits = limits;
  Progress progress(log, !options.quiet && Progress::ErrorIsTerminal(), inputs.size());
  show.progress = [&](size_t done, size_t, uint64_t bytes) { progress.Update(done, bytes); };
  show.leftOut = [&](const std::string& message) {
    progress.Finish();
    log << "picpack: warning: " << message << "; left out\n";
  };
  BuildReport written = WriteShow(show);
  written.pictures = report.pictures;
  written.skipped += report.skipped;
  return written;
}

int RunBuildCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (std::find(args.begin(), args.end(), "-h") != args.end() ||
        std::find(args.begin(), args.end(), "--help") != args.end()) {
      out << Usage;
      return 0;
    }
    BuildOptions options = ParseBuildArguments(args);
    BuildReport report = BuildScreensaver(options, err);
    if (!options.quiet) {
      out << "picpack: wrote " << PathToUtf8(OutputPath(options)) << ": "
          << report.kept + report.turned + report.encoded << " pictures ("
          << report.kept << " kept as they were, " << report.turned << " turned losslessly, "
          << report.encoded << " encoded again";
      if (report.skipped) out << ", " << report.skipped << " left out";
      out << "), " << Megabytes(report.bytes) << "\n";
    }
    return 0;
  } catch (const UsageError& error) {
    err << "picpack: " << error.what() << "\n(picpack --help shows the options)\n";
    return 2;
  } catch (const std::exception& error) {
    err << "picpack: " << error.what() << "\n";
    return 1;
  }
}
