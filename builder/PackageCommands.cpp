// picpack inspect, extract and rewrap: finished screensaver and setup files read the way the
// engine and the installer read them, with the same readers.
#include "PackageCommands.h"

#include "AnsiText.h"
#include "CodePage.h"
#include "EngineProgram.h"
#include "FileIo.h"
#include "Sound.h"

#include <base/AppError.h>
#include <engine/SlideshowStep.h>
#include <package/BmpFile.h>
#include <package/ByteSource.h>
#include <package/PackageKind.h>
#include <package/PictureRecord.h>
#include <package/ScreensaverPackage.h>
#include <package/Settings.h>
#include <package/SetupPackage.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

FileByteSource OpenPackageFile(const std::string& path) {
  RefuseSpecialFile(PathFromUtf8(path));
  return FileByteSource(FilePath(PathFromUtf8(path)));
}

namespace {

// The caption style keys as the engine reads them ("white ($00FFFFFF), 24 px, shadow"): each key
// that is there, a bad value named with what the engine does instead; empty without any.
template <class Text>
std::string CaptionStyleSummary(const IniFile& ini, const Text& text) {
  std::string summary;
  auto add = [&summary](const std::string& part) { summary += (summary.empty() ? "" : ", ") + part; };
  const std::string color = ini.ReadString("GLOBALSET", "CAPTIONCOLOR", "");
  if (!color.empty()) {
    char value[16] = "";
    if (std::optional<ColorValue> parsed = ParseCaptionColor(color)) std::snprintf(value, sizeof value, "$%08X", *parsed);
    add("colour " + text(color) + (*value ? std::string(" (") + value + ")" : " (not a colour: as without it)"));
  }
  const std::string size = ini.ReadString("GLOBALSET", "CAPTIONSIZE", "");
  if (!size.empty()) {
    add(ParseCaptionSize(size) ? std::to_string(*ParseCaptionSize(size)) + " px"
                               : "size " + text(size) + " (not " + std::to_string(MinCaptionSize) + " to " +
                                     std::to_string(MaxCaptionSize) + ": as without it)");
  }
  const std::string font = ini.ReadString("GLOBALSET", "CAPTIONFONT", "");
  if (!font.empty()) add("font " + text(font));
  const std::string shadow = ini.ReadString("GLOBALSET", "CAPTIONSHADOW", "");
  if (!shadow.empty()) add(ParseCaptionShadow(shadow) ? "shadow" : "no shadow");
  return summary;
}

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A MOTION value as the engine reads it ("Ken Burns"); one it does not know named with what the
// engine does instead (`instead`).
template <class Text>
std::string MotionSummary(const std::string& value, const Text& text, const char* instead) {
  for (PictureMotion motion : kPictureMotions) {
    if (SameLetters(value, MotionValue(motion))) return MotionText(motion);
  }
  return text(value) + " (not none, zoom, pan or kenburns: " + instead + ")";
}

// GLOBALSET MOTION and ORDER, each only when the key is there.
template <class Text>
void ShowMotionAndOrder(const IniFile& ini, const Text& text, std::ostream& out, const std::string& in) {
  const std::string motion = ini.ReadString("GLOBALSET", "MOTION", "");
  if (!motion.empty()) out << in << "Motion: " << MotionSummary(motion, text, "as without it") << "\n";
  const std::string order = ini.ReadString("GLOBALSET", "ORDER", "");
  if (!order.empty()) {
    out << in << "Order: "
        << (ReadPlayOrder(ini) == PlayOrder::Shuffle ? std::string("random") : text(order) + " (not shuffle: as without it)")
        << "\n";
  }
}

// Byte and pixel size of a bitmap, checked as the engine and the installer check it before
// drawing; a bitmap they refuse is a problem.
std::string BmpDescription(const std::vector<uint8_t>& bmp, const std::string& where,
                           std::vector<std::string>& problems) {
  std::string text = std::to_string(bmp.size()) + " bytes";
  try {
    BmpLayout layout = CheckBmpFile(bmp.data(), bmp.size());
    return text + ", " + std::to_string(layout.width) + " x " + std::to_string(layout.height) +
           " pixels, " + std::to_string(layout.bitCount) + " bits per pixel";
  } catch (const AppError& error) {
    problems.push_back(where + ": \"" + error.what() + "\"");
    return text + ", not a valid bitmap";
  }
}



struct Inspection {
  std::ostream& out;
  int codePage;  // of texts whose file names none (--codepage)
  bool decode;   // decode every picture the show reaches (--decode), not only its headers
  std::string indent;
  std::vector<std::string> problems;

  void Problem(const std::string& where, const std::string& message) {
    problems.push_back(where + ": \"" + message + "\"");
  }
  std::string Text(const std::string& bytes) const { return CodePageToUtf8(bytes, codePage); }
};

// How many records after the last one the show reaches inspect lists at least (more when COUNT is
// larger): enough to see what follows, bounded whatever the stream's size.
constexpr size_t UnreachedRecordsListed = 64;

bool CanShowCodePage(uint32_t codePage) { return IsKnownCodePage(static_cast<int>(codePage)); }

// The code page the engine reads the settings' texts in: HEADER CODEPAGE when it names one,
// else the system's ANSI code page, which only --codepage can tell here.
int SettingsCodePage(const IniFile& ini, const Inspection& report) {
  const uint32_t named = ReadTextCodePage(ini, CanShowCodePage);
  std::ostream& out = report.out;
  out << report.indent << "Code page: ";
  if (named != SystemAnsiCodePage) {
    out << named << " (CODEPAGE)\n";
    return static_cast<int>(named);
  }
  const std::string value = ini.ReadString("HEADER", "CODEPAGE", "\x01");
  if (value != "\x01") out << "CODEPAGE=" << CodePageToUtf8(value, 1252) << " names no code page; ";
  out << "the system's ANSI code page (texts shown in " << report.codePage << ", --codepage)\n";
  return report.codePage;
}

// What the slideshow reads, in the order it reads it, and what each picture tick would meet.
void InspectScreensaver(const ByteSource& file, Inspection& report) {
  std::ostream& out = report.out;
  const std::string& in = report.indent;
  out << in << "Screensaver: " << file.Size() << " bytes; package at " << ScreensaverPackageOffset
      << ", " << (file.Size() - ScreensaverPackageOffset) << " bytes\n";
  const std::vector<uint8_t> engine = file.ReadBytesAt(0, ScreensaverPackageOffset);
  const std::string engineProblem = EngineProgramProblem(engine.data(), engine.size());
  if (!engineProblem.empty()) {
    report.Problem("engine", "the program before the package is not the PicShow engine: " + engineProblem);
  }

  try {
    out << in << "Preview: " << BmpDescription(ReadPreviewBitmap(file), "preview", report.problems) << "\n";
  } catch (const AppError& error) {
    report.Problem("preview", error.what());
  }
  std::string settings;
  try {
    settings = ReadSettingsText(file);
    if (!HasPackageMarker(file)) {
      out << in << "Marker: not the usual one (the engine does not read it)\n";
    }
  } catch (const AppError& error) {
    report.Problem("settings text", error.what());
    return;
  }
  out << in << "Settings: " << settings.size() << " bytes\n";
  IniFile ini(settings);
  const int textCodePage = SettingsCodePage(ini, report);
  auto text = [textCodePage](const std::string& bytes) { return CodePageToUtf8(bytes, textCodePage); };
  std::string line;
  auto showLine = [&] {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out << in << "  | " << text(line) << "\n";
    line.clear();
  };
  for (char c : settings) {
    if (c == '\n') showLine(); else line += c;
  }
  if (!line.empty()) showLine();
  try {
    std::vector<uint8_t> sound = ReadSound(file);
    if (sound.empty()) {
      out << in << "Sound: none\n";
    } else {
      bool wave = sound.size() >= 12 && std::memcmp(sound.data(), "RIFF", 4) == 0 &&
                  std::memcmp(sound.data() + 8, "WAVE", 4) == 0;
      std::string format;
      // The system's player plays nothing, without a word, for a sound it cannot read or decode.
      try {
        format = ", " + DescribeWaveFormat(CheckPlayableWave(sound));
      } catch (const AppError& error) {
        report.Problem("sound", std::string("the system's player cannot play it: ") + error.what());
      }
      out << in << "Sound: " << sound.size() << " bytes" << (wave ? ", RIFF WAVE" : ", not a RIFF WAVE file")
          << format << "\n";
    }
  } catch (const AppError& error) {
    report.Problem("sound", error.what());
    return;
  }

  const int16_t count = ReadCount(ini);
  try {
    ColorValue color = ReadBackgroundColor(ini);
    char value[16];
    std::snprintf(value, sizeof value, "$%08X", color);
    out << in << "Background: " << text(ini.ReadString("GLOBALSET", "BACKGROUNDCOLOR", "clBlack"))
        << " (" << value << ")\n";
  } catch (const AppError& error) {
    report.Problem("settings", error.what());
  }
  out << in << "Caption: " << text(ReadGlobalCaption(ini)) << "\n";
  out << in << "Screens: " << ScreensText(ReadMonitorMode(ini)) << "\n";
  const std::string captionStyle = CaptionStyleSummary(ini, text);
  if (!captionStyle.empty()) out << in << "Caption style: " << captionStyle << "\n";
  ShowMotionAndOrder(ini, text, out, in);
  const std::vector<std::string> playList = BuildPlayList(ini, count);
  out << in << "Play list: COUNT " << count << ", " << playList.size() << " entries\n";
  const std::vector<PictureScale> scales = BuildScaleList(ini, count);
  const auto fit = std::count(scales.begin(), scales.end(), PictureScale::Fit);
  const auto fill = std::count(scales.begin(), scales.end(), PictureScale::Fill);
  if (fit + fill > 0) {
    out << in << "Scale: " << fit << " fit, " << fill << " fill (whole on the screen, or covering "
        << "it), the others by SIZE\n";
  }

  // The records, walked as the slideshow's cursor walks them.
  std::optional<PictureRecordWalker> walker;
  try {
    walker.emplace(file);
  } catch (const AppError& error) {
    report.Problem("pictures", error.what());
    return;
  }
  const uint64_t streamSize = walker->Stream().size;
  if (streamSize > 0x7FFFFFFF) report.Problem("pictures", "the picture stream is larger than 2 GB");
  const size_t shown = count < 0 ? 1 : size_t(count) + 1;  // ticks before the show starts over
  out << in << "Pictures:\n";
  out << in << "   #  form     bytes      pixels       LOCAL WAIT SIZE TRANSITION CAPTION\n";
  PictureRecordLocation record;
  // Records past COUNT are listed up to a bound, so that a stream of gigabytes (of zeros: records
  // of 4 bytes each) is not walked to its end; the rest is summed up by its size.
  const size_t listed = shown + std::max<size_t>(shown, UnreachedRecordsListed);
  while ((!walker->AtEnd() || walker->Index() < shown) && walker->Index() < listed) {
    const size_t index = walker->Index();
    const std::string where = "picture " + std::to_string(index);
    if (!walker->Next(record)) {
      report.Problem(where, StreamReadError);
      break;
    }
    const uint32_t length = record.length;
    const bool decode = report.decode && index < shown;
    std::vector<uint8_t> body = file.ReadBytesAt(record.offset, decode ? length : std::min<uint64_t>(length, RecordHeadBytes));
    const bool header = HasJfifRecordHeader(body.data(), body.size());
    std::string pixels = "-";
    int width = 0, height = 0;
    std::string failure;
    try {
      // The size comes from the headers, checked as the engine checks them; the pixels, which a
      // hostile file can make costly, only with --decode, under the engine's own decode budget.
      const PictureSize size = RecordPictureSize(file, record.offset, length, body);
      if (decode) ReadPictureRecord(body.data(), body.size());
      width = size.width;
      height = size.height;
      pixels = std::to_string(width) + " x " + std::to_string(height);
    } catch (const AppError& error) {
      failure = error.what();
    }
    char row[96];
    std::snprintf(row, sizeof row, "%4zu  %-7s %10u  %-12s ", index, header ? "header" : "bare",
                  length, pixels.c_str());
    out << in << row;
    if (index < playList.size()) {
      const std::string& entry = playList[index];
      out << PlayListField(entry, 1, 1) << "     " << PlayListField(entry, 2, 2) << "   "
          << PlayListField(entry, 4, 1) << "    " << PlayListField(entry, 5, 2) << "         \""
          << text(PlayListField(entry, 7, entry.size())) << "\"";
    } else if (index < shown) {
      out << "(no play-list entry)";
    } else {
      out << "(never shown: after COUNT)";
    }
    out << "\n";
    // A picture's own MOTION, even an empty one, wins over the show's: one the engine does not
    // know keeps the picture still.
    const std::string motion = ini.ReadString("Image" + std::to_string(index), "MOTION", "\x01");
    if (index < shown && motion != "\x01") out << in << "      Motion: " << MotionSummary(motion, text, "still") << "\n";
    if (index < shown) {
      if (!failure.empty()) {
        report.Problem(where, failure);
      } else {
        try {
          PlanSlideshowStep(PlayListEntryAt(playList, static_cast<int32_t>(index)), width, height,
                            1024, 768, [](uint32_t) { return 0u; });
        } catch (const AppError& error) {
          report.Problem(where, error.what());
        }
      }
    }
  }
  if (!walker->AtEnd() && walker->Index() == listed) {
    out << in << "(the rest is never shown and was not walked: " << walker->RemainingBytes()
        << " bytes after record " << listed - 1 << ")\n";
  }
  out << in << walker->Index() << " records, " << streamSize << " bytes of pictures\n";
}

void InspectSetup(const ByteSource& file, Inspection& report) {
  std::ostream& out = report.out;
  out << "Setup file: " << file.Size() << " bytes; package at " << SetupPackageOffset << "\n";
  try {
    SetupBackdrop backdrop = ReadSetupBackdrop(file);
    const SetupTitleText title = DecodeSetupTitle(backdrop.title);
    out << "Title: \"" << (title.utf8 ? CodePageToUtf8(title.text, Utf8CodePage) : report.Text(title.text))
        << "\" (" << backdrop.title.size() << " bytes" << (title.utf8 ? ", UTF-8" : "") << ")\n";
    out << "Logo: " << BmpDescription(backdrop.logo, "logo", report.problems) << "\n";
  } catch (const AppError& error) {
    report.Problem("title and logo", error.what());
  }
  if (SetupFileIsIncomplete(file)) {
    report.Problem("payload", SetupDamagedError);
    return;
  }
  SetupPayload payload;
  try {
    payload = LocateSetupPayload(file);
  } catch (const AppError& error) {
    report.Problem("payload", error.what());
    return;
  }
  const std::string name = report.Text(payload.fileName);
  out << "File name: \"" << name << "\"\n";
  if (!IsPlainFileName(name)) report.Problem("file name", "not a plain file name; the installer refuses it");
  out << "Payload: " << payload.payloadLength << " bytes at " << payload.payloadOffset << "\n";
  PartByteSource saver(file, payload.payloadOffset, payload.payloadLength);
  if (saver.Size() <= ScreensaverPackageOffset) {
    report.Problem("payload", "too short to be a screensaver");
    return;
  }
  report.indent = "  ";
  InspectScreensaver(saver, report);
}

}  // namespace

std::vector<std::string> InspectFindings(const ByteSource& file, const std::string& name, int codePage,
                                         std::ostream& out, bool decode) {
  Inspection report{out, codePage, decode, "", {}};
  const PackageFileKind kind = KindOfPackageFile(file, name);
  out << name << "\n";
  if (kind == PackageFileKind::Setup) {
    InspectSetup(file, report);
  } else {
    InspectScreensaver(file, report);
  }
  return report.problems;
}

int InspectFile(const ByteSource& file, const std::string& name, int codePage, std::ostream& out,
                bool decode) {
  Inspection report{out, codePage, decode, "", InspectFindings(file, name, codePage, out, decode)};
  if (report.problems.empty()) {
    out << "No problems: the engine reads everything it needs.\n";
    return 0;
  }
  out << "Problems the engine would meet (" << report.problems.size() << "):\n";
  for (const std::string& problem : report.problems) out << "  " << problem << "\n";
  return 1;
}

namespace {

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  PendingFile file(path);
  file.Write(bytes);
  file.Commit();
}

std::string Quoted(const fs::path& path) { return "\"" + PathToUtf8(path) + "\""; }

// The screensaver's parts into dir; returns the picpack command that builds the same package.
// Only what the slideshow shows is written: the records its play list reaches (COUNT + 1, as it
// counts them), and of those only the ones that hold a JPEG. Each record left out for what it
// holds is named in `problems`.
std::string ExtractScreensaver(const ByteSource& file, const fs::path& dir,
                               std::vector<std::string>& problems) {
  fs::create_directories(dir / "pictures");
  WriteFile(dir / "preview.bmp", ReadPreviewBitmap(file));
  std::string settings = ReadSettingsText(file);
  WriteFile(dir / "settings.ini", std::vector<uint8_t>(settings.begin(), settings.end()));
  std::vector<uint8_t> sound = ReadSound(file);
  if (!sound.empty()) WriteFile(dir / "sound.wav", sound);
  const int16_t count = ReadCount(IniFile(settings));
  const size_t shown = count < 0 ? 1 : size_t(count) + 1;
  // Record by record, so that only one picture is in memory at a time.
  PictureRecordWalker walker(file);
  PictureRecordLocation record;
  size_t headers = 0, bares = 0, written = 0;
  bool alternating = true;
  while (walker.Index() < shown && !walker.AtEnd()) {
    if (!walker.Next(record)) FailStreamRead();
    const size_t index = record.index;
    std::vector<uint8_t> body = file.ReadBytesAt(record.offset, record.length);
    const bool header = HasJfifRecordHeader(body.data(), body.size());
    body = RecordJpeg(std::move(body));
    const std::string where = "picture " + std::to_string(index);
    if (body.empty()) {
      problems.push_back(where + ": empty, not written");
      continue;
    }
    if (body.size() < 2 || body[0] != 0xFF || body[1] != 0xD8) {
      problems.push_back(where + ": not a JPEG, not written");
      continue;
    }
    if (header != (written % 2 == 0)) alternating = false;
    (header ? headers : bares)++;
    ++written;
    char name[32];
    std::snprintf(name, sizeof name, "%04zu.jpg", index + 1);
    WriteFile(dir / "pictures" / name, body);
  }
  if (!walker.AtEnd()) {
    problems.push_back("the records after the first " + std::to_string(walker.Index()) +
                       " (COUNT + 1) are never shown, not written");
  }
  std::string command = "picpack --settings " + Quoted(dir / "settings.ini") + " --preview " +
                        Quoted(dir / "preview.bmp");
  if (!sound.empty()) command += " --sound " + Quoted(dir / "sound.wav");
  if (bares > 0 && headers == 0) command += " --form bare";
  if (bares > 0 && headers > 0 && alternating) command += " --form mixed";
  command += " " + Quoted(dir / "pictures") + " -o NEW.scr";
  if (bares > 0 && headers > 0 && !alternating) {
    command += "\n(the records mix the two forms in an order --form cannot repeat)";
  }
  return command;
}

}  // namespace

ExtractReport ExtractFile(const std::string& path, const std::string& folder) {
  FileByteSource file = OpenPackageFile(path);
  const fs::path dir = PathFromUtf8(folder);
  ExtractReport report;
  if (KindOfPackageFile(file, path) == PackageFileKind::Setup) {
    fs::create_directories(dir);
    SetupBackdrop backdrop = ReadSetupBackdrop(file);
    WriteFile(dir / "logo.bmp", backdrop.logo);
    WriteFile(dir / "title.txt", std::vector<uint8_t>(backdrop.title.begin(), backdrop.title.end()));
    SetupPayload payload = LocateSetupPayload(file);
    std::string name = IsPlainFileName(payload.fileName) ? payload.fileName : "payload.scr";
    PartByteSource saver(file, payload.payloadOffset, payload.payloadLength);
    // In a folder of its own, so that no name the package gives it (settings.ini, pictures, ...)
    // meets a file extract writes itself.
    fs::create_directories(dir / "payload");
    WriteFile(dir / "payload" / PathFromUtf8(name), saver.ReadBytesAt(0, saver.Size()));
    report.command = ExtractScreensaver(saver, dir, report.problems);
  } else {
    report.command = ExtractScreensaver(file, dir, report.problems);
  }
  return report;
}

namespace {

fs::path DefaultBeside(const std::string& given, const char* name) {
  if (!given.empty()) return PathFromUtf8(given);
  return ProgramFolder() / name;
}

std::vector<uint8_t> PaddedProgram(const fs::path& path, uint32_t size, const char* what) {
  std::vector<uint8_t> program = ReadWholeFile(path);
  if (program.size() > size) {
    throw AppError("the " + std::string(what) + " " + PathToUtf8(path) + " is " +
                   std::to_string(program.size()) + " bytes; it must be at most " + std::to_string(size));
  }
  program.resize(size, 0);
  return program;
}

}  // namespace

bool RewrapFile(const RewrapOptions& options) {
  const std::string& oldPath = options.oldPath;
  const std::string& newPath = options.newPath;
  const std::string& engine = options.engine;
  const std::string& setup = options.setup;
  FileByteSource file = OpenPackageFile(oldPath);
  const PackageFileKind kind = KindOfPackageFile(file, oldPath);
  uint64_t saverAt = 0;
  std::vector<uint8_t> installer;
  if (kind == PackageFileKind::Setup) {
    saverAt = LocateSetupPayload(file).payloadOffset;
    fs::path setupPath = DefaultBeside(setup, "Setup.exe");
    std::error_code error;
    if (!setup.empty() || fs::exists(setupPath, error)) {
      installer = PaddedProgram(setupPath, SetupPackageOffset, "installer");
    }
  }
  PartByteSource saver(file, saverAt, file.Size() - saverAt);
  // Only a file whose package reads as one is rewrapped.
  ReadSettingsText(saver);
  if (!HasPackageMarker(saver)) {
    throw AppError(oldPath + " holds no screensaver package behind its engine");
  }
  std::vector<uint8_t> newEngine = ReadEngineProgram(DefaultBeside(engine, "PicShow.scr"));

  PendingFile target(PathFromUtf8(newPath));
  uint64_t sourceSize = 0;
  FileHandle source = OpenRegularFile(PathFromUtf8(oldPath), sourceSize);
  auto copy = [&](uint64_t from, uint64_t count) {
    if (std::fseek(source.get(), 0, SEEK_SET) != 0) throw AppError("cannot read " + oldPath);
    // Large offsets: skip forward in chunks with reads, which works for any file size.
    std::vector<uint8_t> skip(1 << 20);
    while (from > 0) {
      size_t step = static_cast<size_t>(std::min<uint64_t>(from, skip.size()));
      if (std::fread(skip.data(), 1, step, source.get()) != step) throw AppError("cannot read " + oldPath);
      from -= step;
    }
    CopyBytes(source.get(), target.Get(), count, PathToUtf8(target.Target()));
  };
  if (kind == PackageFileKind::Setup) {
    if (installer.empty()) {
      copy(0, saverAt);
    } else {
      target.Write(installer);
      copy(SetupPackageOffset, saverAt - SetupPackageOffset);
    }
  }
  target.Write(newEngine);
  copy(saverAt + ScreensaverPackageOffset, file.Size() - saverAt - ScreensaverPackageOffset);
  target.Commit();
  return !installer.empty();
}
