// picpack's subcommands: each parses its arguments into the builder library's options and runs
// the library's function, reporting on the streams it is given with picpack's exit codes.
#include "Commands.h"

#include "CommandLine.h"
#include "PackageCommands.h"
#include "SetupCommand.h"
#include "ShowWriter.h"

#include <base/AppError.h>
#include <package/Settings.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace {

// Printed as it stands by RunBuildCommand. The ranges and choices are written out by hand, while
// ParseBuildArguments and its helpers enforce them, so a change there (0 to 99 for --wait, 0 to 41
// for --transition, 1 to 100 for --quality) has to be repeated here.
const char BuildUsage[] = R"(usage: picpack [build] [options] PICTURE-OR-FOLDER...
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
      --caption-color COLOR
                           colour of both captions, as --background takes it (default clWhite)
      --caption-size N     height of the captions' characters in pixels at 96 DPI, 8 to 200
                           (default 24; larger on screens of more DPI)
      --caption-font FACE
                           the captions' font (default: the engine's caption font); a font the
                           Windows that shows it lacks gives the default
      --caption-shadow     a soft outline behind the captions, dark behind light text and
                           light behind dark (the default); --no-caption-shadow leaves it out
      --plain-captions     none of the caption style keys: 13-pixel MS Sans Serif, white on
                           black, the window-text colour otherwise (as older shows); --caption-*
                           options after it add theirs
      --wait N             display time in units of 2 seconds, 0 to 99 (default 3)
      --size HOW           how the screen shows each picture: fit (default: whole, as large
                           as the screen allows, keeping its shape), fill (covers the screen,
                           keeping its shape, the overhang cut off), center (at its own size)
                           or stretch (over the whole screen, out of shape); fit and fill need
                           an engine that reads SCALE, older ones show such pictures centred
      --monitors WHICH     where the show plays: each (default: every monitor shows pictures of
                           its own, one after another), match (as each, a monitor taller than
                           wide taking the pictures taller than wide and a wider one the wider
                           ones) or primary (the primary monitor only, the others in the
                           background colour); engines before MONITORS play on the primary
      --motion HOW         how each picture moves while it stands: none (default: still), zoom
                           (grows slowly toward a point), pan (drifts across) or kenburns (both
                           at once); a picture's own MOTION in a --settings file wins; engines
                           before MOTION show pictures still
      --order ORDER        list (default: the pictures in turn) or shuffle (each pass through
                           the show in a new random order)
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

// One text for three subcommands: Guarded prints it whole, whichever of inspect, extract or rewrap
// was asked for help.
const char PackageUsage[] = R"(usage: picpack inspect [--codepage N] [--decode] FILE
       picpack extract FILE DIR
       picpack rewrap OLD -o NEW [-e ENGINE] [--setup SETUP.EXE]

inspect   shows what the engine (or the installer) reads from a screensaver or setup file: the
          settings text, the play list (COUNT, each picture's WAIT, SIZE, TRANSITION and
          caption), every record's form, byte size and pixel size (from the JPEG's headers,
          with the engine's checks of them; --decode also decodes every picture the show
          reaches, as the engine would, to find damage in the compressed data), the preview's
          size, the
          sound's size and format, and every problem the engine would meet, with the message it
          would show, or a sound the system's player cannot play. Exit code 1 when there is one.
          Texts are shown in the code page the file names (the settings' CODEPAGE, a setup
          title's UTF-8 mark); --codepage N (default 1252) stands for the system's ANSI code
          page of texts that name none.
extract   writes the parts back as files: DIR/preview.bmp, DIR/settings.ini, DIR/sound.wav,
          DIR/pictures/0001.jpg, ...; for a setup file also DIR/logo.bmp, DIR/title.txt and the
          screensaver it installs. It prints the picpack command that builds the same package.
rewrap    writes NEW: the package of OLD behind the engine ENGINE (default: PicShow.scr beside
          picpack), the way to bring a screensaver made with an earlier engine up to date. For a
          setup file the screensaver inside is rewrapped, and the installer is replaced by
          --setup (default: Setup.exe beside picpack, when there is one).
)";

// Printed by ParseSetupArguments itself, on standard output.
const char SetupUsage[] = R"(usage: picpack setup --setup SETUP.EXE --payload SAVER.SCR -o OUTPUT [options]

Writes OUTPUT: SETUP.EXE padded with zero bytes to 231424 bytes (a larger one is refused),
followed by a setup package carrying SAVER.SCR, a title and a logo. Running OUTPUT on Windows
installs SAVER.SCR into the Windows directory.

      --setup FILE      the installer program (dist/Setup.exe)
      --payload FILE    the finished screensaver to install (made by picpack)
  -o, --output FILE     setup file to write
      --title TEXT      title across the top of the installer's backdrop, at most 50 bytes in
                        the code page (default: the payload's file name without extension);
                        in UTF-8 it is marked as such and takes 3 bytes more, unless it is
                        plain ASCII
      --logo FILE       logo shown at its own size in the middle of the backdrop: a BMP
                        file stored as it is, or a JPEG, PNG or other picture picpack reads,
                        turned upright, shrunk to fit 800 x 600 and stored as a BMP;
                        default: a 350 x 200 bitmap filled by the payload's first picture
                        (its middle, cut to that shape)
      --name NAME       file name under which the screensaver is installed (default: the
                        payload's file name); a plain name, no directory. The installer
                        reads it in the ANSI code page of the Windows it runs on, so with
                        UTF-8 it must be plain ASCII
      --codepage N      code page of the title and the name: 65001 (default, UTF-8: the
                        title shows right on every Windows); for an older installer, or a
                        name that is not ASCII, the ANSI code page of the Windows the file
                        is for: 1252 Western, 949 Korean, 932 Japanese, ...
  -h, --help            show this help

Example:
  picpack setup --setup dist/Setup.exe --payload Holiday.scr --title "Holiday 2026" \
                --name HOLIDAY.SCR -o HolidaySetup.exe
)";

// --monitors: primary writes no key (the show as ever: pictures on the primary monitor).
std::string MonitorsValue(const std::string& value) {
  // The accepted word is itself the value written to the settings; an empty result stands for
  // leaving the key out. The comparison is exact, so "Each" is refused.
  if (value == "each" || value == "match") return value;
  if (value == "primary") return "";
  throw UsageError("--monitors must be primary, each or match, not '" + value + "'");
}

// --motion: none writes no key (pictures stand still, as in every show before MOTION).
std::string MotionOption(const std::string& value) {
  // The accepted words come from kPictureMotions through MotionValue, so a motion added to that
  // table is taken here without further change. The list in the error message below is fixed text
  // and would need the new word added.
  for (PictureMotion motion : kPictureMotions) {
    if (value == MotionValue(motion)) return motion == PictureMotion::None ? "" : value;
  }
  throw UsageError("--motion must be none, zoom, pan or kenburns, not '" + value + "'");
}

// --order: list writes no key (the play list's order, as ever).
std::string OrderOption(const std::string& value) {
  if (value == "shuffle") return value;
  if (value == "list") return "";
  throw UsageError("--order must be list or shuffle, not '" + value + "'");
}

// --size: how the engine shows each picture. fit and fill are SCALE values, which an engine
// that does not know them ignores: SIZE=1 (centred at its own size) stays their fallback.
// center and stretch (or any one character, written as it is) are the SIZE rules alone.
void SetPictureSize(const std::string& value, SettingsTextOptions& text) {
  // Both fields are set afresh on each call, so a repeated option leaves nothing of the earlier
  // one: "--size fill --size center" ends with SIZE 1 and no SCALE.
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

// Expects the arguments after the subcommand's name, since the first plain word is taken as the
// file. The result of InspectFile becomes the exit code.
int Inspect(const std::vector<std::string>& args, std::ostream& out) {
  int codePage = 1252;
  bool decode = false;
  std::string path;
  for (size_t i = 0; i < args.size(); ++i) {
    // Without a number after it, --codepage does not match here. As it starts with a dash it is
    // not taken for a file either, and it ends in the usage error below.
    if (args[i] == "--codepage" && i + 1 < args.size()) {
      codePage = OptionNumber(args[++i], 1, 65535, "--codepage");
    } else if (args[i] == "--decode") {
      decode = true;
    } else if (path.empty() && (args[i].empty() || args[i][0] != '-')) {
      path = args[i];
    } else {
      throw UsageError("inspect takes one file (and --codepage N, --decode)");
    }
  }
  if (path.empty()) throw UsageError("inspect needs a file");
  FileByteSource file = OpenPackageFile(path);
  return InspectFile(file, path, codePage, out, decode);
}

int Extract(const std::vector<std::string>& args, std::ostream& out) {
  // Extract has no options of its own, so the count is the whole check: the source file first, the
  // folder second.
  if (args.size() != 2) throw UsageError("extract takes a file and a folder");
  const ExtractReport report = ExtractFile(args[0], args[1]);
  out << "Extracted into " << args[1] << ". The same package again:\n  " << report.command << "\n";
  // Parts that could not be extracted are listed but do not change the exit code, which stays 0. A
  // failure that stops the extraction arrives as an exception and is handled in Guarded.
  if (!report.problems.empty()) {
    out << "Left out (" << report.problems.size() << "):\n";
    for (const std::string& problem : report.problems) out << "  " << problem << "\n";
  }
  return 0;
}

// The engine and setup paths stay as RewrapOptions sets them unless they are given; just OLD and
// NEW are required here.
int Rewrap(const std::vector<std::string>& args, std::ostream& out) {
  RewrapOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    // Captures i by reference and moves it on, so the loop does not meet the value again as an
    // argument. The following word is taken whatever it looks like, even when it starts with a
    // dash.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
      return args[++i];
    };
    if (args[i] == "-o" || args[i] == "--output") options.newPath = value();
    else if (args[i] == "-e" || args[i] == "--engine") options.engine = value();
    else if (args[i] == "--setup") options.setup = value();
    else if (options.oldPath.empty() && !args[i].empty() && args[i][0] != '-') options.oldPath = args[i];
    else throw UsageError("rewrap takes OLD -o NEW [-e ENGINE] [--setup SETUP.EXE]");
  }
  if (options.oldPath.empty() || options.newPath.empty()) throw UsageError("rewrap needs OLD and -o NEW");
  // The result chooses the wording: for a package where the installer was replaced too, the line
  // says so.
  const bool installer = RewrapFile(options);
  out << "picpack: wrote " << options.newPath << ": the package of " << options.oldPath
      << " behind the new engine" << (installer ? " and installer" : "") << "\n";
  return 0;
}

// Common frame of inspect, extract and rewrap: it answers help, runs the command and turns
// exceptions into exit codes. Bad arguments give 2, other failures 1, and otherwise the command's
// own result is passed on.
template <typename Command>
int Guarded(const char* name, const std::vector<std::string>& args, std::ostream& out,
            std::ostream& err, Command command) {
  try {
    // Help is looked for before the command parses anything, so it works anywhere on the line and
    // beside arguments that would be refused.
    if (std::find(args.begin(), args.end(), "--help") != args.end() ||
        std::find(args.begin(), args.end(), "-h") != args.end()) {
      out << PackageUsage;
      return 0;
    }
    return command(args, out);
  } catch (const UsageError& error) {
    err << "picpack " << name << ": " << error.what() << "\n(picpack " << name << " --help shows how)\n";
    return 2;
  } catch (const std::exception& error) {
    err << "picpack " << name << ": " << error.what() << "\n";
    return 1;
  }
}

// Fills SetupOptions from argv, starting at argv[1]. A repeated option replaces the earlier value.
// It opens no file: it checks the form of the code page and that the three required paths are
// given.
SetupOptions ParseSetupArguments(int argc, char** argv) {
  SetupOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves i on to the value through the reference. arg is a copy of the option's name, so the
    // message still names the option.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw UsageError(arg + " needs a value");
      return argv[++i];
    };
    // Help is acted on when the loop reaches it, so an unknown option earlier on the line is
    // reported first.
    if (arg == "-h" || arg == "--help") {
      std::cout << SetupUsage;
      // Ends the whole process from inside the parser, so RunSetupCommand does not get to return
      // and destructors of local objects do not run. exit still flushes std::cout.
      std::exit(0);
    } else if (arg == "--setup") {
      options.setup = value();
    } else if (arg == "--payload") {
      options.payload = value();
    } else if (arg == "-o" || arg == "--output") {
      options.output = value();
    } else if (arg == "--title") {
      options.title = value();
      // Tells an empty title that was asked for, --title "", from no title given.
      options.hasTitle = true;
    } else if (arg == "--logo") {
      options.logo = value();
    } else if (arg == "--name") {
      options.name = value();
    } else if (arg == "--codepage") {
      const std::string text = value();
      try {
        size_t used = 0;
        // stoi stops at the first character that is no digit: for "949x" it gives 949 with used =
        // 3, and the comparison with the length 4 refuses it. Zero and negative numbers are
        // refused by the same test.
        options.codePage = std::stoi(text, &used);
        if (used != text.size() || options.codePage <= 0) throw std::invalid_argument(text);
      } catch (const std::logic_error&) {
        throw UsageError("--codepage must be a code page number such as 1252 or 949");
      }
    } else {
      throw UsageError("unknown option " + arg);
    }
  }
  if (options.setup.empty() || options.payload.empty() || options.output.empty()) {
    throw UsageError("--setup, --payload and --output are required");
  }
  return options;
}

}  // namespace

// Turns the arguments into BuildOptions in one pass and then checks what needs the whole line. For
// a repeated option the last one counts, while pictures and folders add up in the order given.
// Values this function refuses end in UsageError, which RunBuildCommand turns into exit code 2.
BuildOptions ParseBuildArguments(const std::vector<std::string>& args) {
  BuildOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    // The reference is bound to this element before value() moves i, and args is not changed, so
    // arg goes on naming the option in messages.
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
      // Checked here, so that a wrong word stops the command before any picture is read.
      if (options.form != "header" && options.form != "bare" && options.form != "mixed") {
        throw UsageError("--form must be header, bare or mixed");
      }
    } else if (arg == "--caption") {
      options.text.caption = value();
    } else if (arg == "--background") {
      options.text.backgroundColor = value();
      // The colour is checked after the loop, and only when this flag is set. With a repeated
      // --background just the last one is looked at.
      options.hasBackground = true;
    } else if (arg == "--caption-color") {
      options.text.captionStyle.color = value();
      // Only checked here: the text is kept as typed. An empty result of the parse means that it
      // is no colour.
      if (!ParseCaptionColor(options.text.captionStyle.color)) {
        throw UsageError("--caption-color must be a colour name such as clWhite or a number such as "
                         "$00FFFF, not '" + options.text.captionStyle.color + "'");
      }
    } else if (arg == "--caption-size") {
      // The settings hold text, so the number is checked against the limits first and then turned
      // back into digits.
      options.text.captionStyle.size = std::to_string(OptionNumber(value(), MinCaptionSize, MaxCaptionSize, "--caption-size"));
    } else if (arg == "--caption-font") {
      options.text.captionStyle.font = value();
      if (options.text.captionStyle.font.empty()) throw UsageError("--caption-font needs a font's name");
    } else if (arg == "--caption-shadow") {
      options.text.captionStyle.shadow = "1";
    } else if (arg == "--no-caption-shadow") {
      // An empty value stands for no shadow key. Of this option and --caption-shadow the later one
      // wins.
      options.text.captionStyle.shadow.clear();
    } else if (arg == "--plain-captions") {
      // Replaces all the caption style keys at once, so the order matters: "--caption-size 30
      // --plain-captions" loses the 30, the other way round keeps it.
      options.text.captionStyle = CaptionStyleKeys{};
    } else if (arg == "--wait") {
      options.text.wait = TwoDigits(OptionNumber(value(), 0, 99, "--wait"));
    } else if (arg == "--size") {
      SetPictureSize(value(), options.text);
    } else if (arg == "--monitors") {
      options.text.monitors = MonitorsValue(value());
    } else if (arg == "--motion") {
      options.text.motion = MotionOption(value());
    } else if (arg == "--order") {
      options.text.order = OrderOption(value());
    } else if (arg == "--transition") {
      // Cleared first, so that the list replaces the default or an earlier --transition and does
      // not add to it.
      options.transitions.clear();
      std::stringstream list(value());
      // Splits at commas: "1,5,41" gives three numbers. A comma at the very end adds no empty
      // item, as getline finds nothing more to read.
      for (std::string item; std::getline(list, item, ',');) {
        options.transitions.push_back(OptionNumber(item, 0, 41, "--transition"));
      }
      // Reached with an empty value, --transition "", for which the loop above does not run at
      // all.
      if (options.transitions.empty()) throw UsageError("--transition needs at least one number");
    } else if (arg == "--local-caption") {
      options.localCaption = value();
      // The flag records that the option was given, apart from its text, so an empty caption can
      // still be told from none.
      options.hasLocalCaption = true;
    } else if (arg == "--count") {
      // Taken as typed, without a check that it is a number; the flag marks that it replaces the
      // counted value.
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
          // A box of 0 x 0 stands for no shrinking. ParseFitBox fills the same two fields for a
          // real box.
          options.convert.fitWidth = options.convert.fitHeight = 0;
        } else {
          ParseFitBox(box, options.convert.fitWidth, options.convert.fitHeight);
        }
      } catch (const AppError& error) {
        // The library's message knows nothing of the word none, which is accepted only here, so it
        // is added.
        throw UsageError(error.what() + std::string(", or none"));
      }
    } else if (arg == "--max-pixels") {
      // The option counts millions of pixels, the field single ones: 100 becomes 100,000,000. The
      // value is widened to 64 bits before the multiplication.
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
      // Everything after "--" is an input, even when it starts with a dash. i still stands on the
      // "--" itself, hence the 1 added. The rest has then been dealt with, so the loop ends.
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
  // Counts the arguments and not the inputs: "-q Holiday" has two and keeps the strict rule. With
  // the error_code form a path that cannot be examined gives false and does not throw, so it stays
  // an input to be reported later.
  if (args.size() == 1 && fs::is_directory(PathFromUtf8(args[0]), error)) options.skipBad = true;
  // Without --background nothing is parsed and convert.background keeps its default. With it, the
  // text is checked and the same colour is handed to the converter, for use under transparent
  // pixels.
  if (options.hasBackground) {
    try {
      ParseColor(options.text.backgroundColor);
      ColorRgb(options.text.backgroundColor, options.convert.background);
    } catch (const AppError&) {
      throw UsageError("--background must be a colour name such as clBlack or a number such as "
                       "$FF0000, not '" + options.text.backgroundColor + "'");
    }
  }
  // The code page is checked before any work, so that a typing error fails at once.
  Utf8ToCodePage("", options.codePage);
  return options;
}

// Parses, builds, then prints one summary line. The result goes to out, while errors go to err,
// which BuildScreensaver is also given for its own reports.
int RunBuildCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    // Searched for before parsing, so help needs no input and no valid options. It is found even
    // in the place of a value: --caption -h prints the help.
    if (std::find(args.begin(), args.end(), "-h") != args.end() ||
        std::find(args.begin(), args.end(), "--help") != args.end()) {
      out << BuildUsage;
      return 0;
    }
    BuildOptions options = ParseBuildArguments(args);
    BuildReport report = BuildScreensaver(options, err);
    // Quiet drops the summary line too; the exit code then tells that the build succeeded.
    if (!options.quiet) {
      // Pictures left out are not in this sum. With 8 kept, 1 turned, 1 encoded and 2 skipped the
      // line says 10 pictures and ends its list with 2 left out.
      const size_t pictures = report.kept + report.turned + report.encoded;
      out << "picpack: wrote " << PathToUtf8(BuildOutputPath(options)) << ": " << pictures
          << (pictures == 1 ? " picture (" : " pictures (")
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

int RunInspectCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The name is used in messages only; the function passed as the last argument does the work.
  return Guarded("inspect", args, out, err, Inspect);
}
int RunExtractCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded("extract", args, out, err, Extract);
}
int RunRewrapCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Guarded("rewrap", args, out, err, Rewrap);
}

// Takes argc and argv and not a list of strings, and reports on std::cerr and not on a stream it
// is given. The exit codes follow the same scheme: 0 for success, 2 for wrong arguments, 1 for
// other failures.
int RunSetupCommand(int argc, char** argv) {
  try {
    WriteSetup(ParseSetupArguments(argc, argv));
    return 0;
  } catch (const UsageError& error) {
    std::cerr << "picpack setup: " << error.what() << "\n(picpack setup --help shows the options)\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "picpack setup: " << error.what() << "\n";
    return 1;
  }
}
