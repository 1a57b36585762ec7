// picpack build: the pictures of the inputs, checked by their headers first, with the settings
// text made from picpack's options, written by the screensaver writer (ShowWriter).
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

// The caption template with {name}, {n} and {date} filled in, in one pass, so that a file name
// holding "{n}" stays as it is.
std::string ExpandCaption(const std::string& pattern, const std::string& name, size_t number,
                          const std::string& day) {
  // The scan moves through the pattern only, and inserted values are not looked at again. With
  // number 3 and name "a{n}", the pattern "{n}: {name}" gives "3: a{n}".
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
    // An unknown token such as "{x}" matches no field and is copied character by character,
    // unchanged.
    if (!replaced) out += pattern[at++];
  }
  return out;
}

// A settings file given by the user is returned byte for byte, and none of the other options or
// picture names enter it. Otherwise the text is built from a copy of the options, which hold
// UTF-8, and the user's texts are brought into the code page here.
std::string SettingsText(const BuildOptions& options, const std::vector<const InputPicture*>& pictures) {
  if (!options.settings.empty()) {
    std::vector<uint8_t> bytes = ReadWholeFile(PathFromUtf8(options.settings));
    return std::string(bytes.begin(), bytes.end());
  }
  const int cp = options.codePage;
  SettingsTextOptions text = options.text;
  // The count is the index of the last picture, not their number: five pictures give "4". A count
  // set by the user is kept as given.
  if (!options.hasCount) text.count = std::to_string(static_cast<long>(pictures.size()) - 1);
  text.desktopName = options.preview.empty() ? "preview.bmp"
                                             : NameInCodePage(PathToUtf8(PathFromUtf8(options.preview).filename()), cp);
  text.sound = options.sound.empty() ? "" : NameInCodePage(PathToUtf8(PathFromUtf8(options.sound).filename()), cp);
  // Utf8ToCodePage throws when the page lacks a character, so a caption is refused rather than
  // stored with a replacement.
  text.caption = Utf8ToCodePage(OneLine(text.caption, "the caption"), cp);
  text.count = Utf8ToCodePage(OneLine(text.count, "--count"), cp);
  text.codePage = std::to_string(cp);
  text.backgroundColor = Utf8ToCodePage(OneLine(text.backgroundColor, "--background"), cp);
  text.captionStyle.font = Utf8ToCodePage(OneLine(text.captionStyle.font, "--caption-font"), cp);
  // The list of transitions must not be empty, since this line and the remainder in the loop
  // depend on it. BuildOptions starts it with one entry.
  text.transition = TwoDigits(options.transitions.front());
  for (size_t n = 0; n < pictures.size(); ++n) {
    PictureSettings picture;
    // This stays in UTF-8 for the caption template. The caption is converted once, after the
    // fields are filled in, while the stored name is converted separately.
    std::string name = PathToUtf8(pictures[n]->path.stem());
    picture.name = NameInCodePage(name, cp);
    picture.wait = text.wait;
    picture.size = text.size;
    // The transitions repeat in order: with 3 and 7, five pictures get 3, 7, 3, 7, 3.
    picture.transition = TwoDigits(options.transitions[n % options.transitions.size()]);
    if (options.hasLocalCaption) {
      picture.local = "1";
      // The number counts the pictures passed in, starting at 1, so one that was left out earlier
      // leaves no gap in the captions.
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
    // Replaces the checker's message with one that names the file. Reading happens outside the try
    // block, so a file that cannot be read keeps its own error.
    throw AppError(options.preview + " is not a bitmap the preview can show (a BMP file)");
  }
  return bitmap;
}

// The engine: --engine, else PicShow.scr beside picpack, else (for a picpack run from the tree
// it was built in) that tree's dist/PicShow.scr.
fs::path EnginePath(const BuildOptions& options) {
  // An engine named by the user is returned without looking for it, and the default places are not
  // tried in its stead.
  if (!options.engine.empty()) return PathFromUtf8(options.engine);
  std::vector<fs::path> places = {ProgramFolder() / "PicShow.scr"};
#ifdef PICPACK_BUILD_TREE_DIST
  places.push_back(PathFromUtf8(PICPACK_BUILD_TREE_DIST) / "PicShow.scr");
#endif
  std::string tried;
  for (const fs::path& place : places) {
    std::error_code error;
    // The error code overload does not throw, so a place that cannot be examined counts as having
    // no engine and the search goes on.
    if (fs::is_regular_file(place, error)) return place;
    tried += (tried.empty() ? "" : " nor ") + PathToUtf8(place);
  }
  throw UsageError("no engine: there is no " + tried + "; give it with --engine");
}

}  // namespace

fs::path BuildOutputPath(const BuildOptions& options) {
  if (!options.output.empty()) return PathFromUtf8(options.output);
  std::error_code error;
  if (options.inputs.size() == 1 && fs::is_directory(PathFromUtf8(options.inputs[0]), error)) {
    fs::path folder = fs::absolute(PathFromUtf8(options.inputs[0])).lexically_normal();
    // A path such as "shows/trip/" still ends in a separator after normalising and so has no file
    // name. Without this step the output would be ".scr" inside the folder instead of "trip.scr"
    // beside it.
    if (!folder.has_filename()) folder = folder.parent_path();
    fs::path output = folder;
    // Appends to the name rather than replacing an extension, so a folder "trip.old" gives
    // "trip.old.scr".
    output += ".scr";
    return output;
  }
  // A single folder that is not there is named as such, not taken for a missing --output.
  if (options.inputs.size() == 1 && !fs::exists(PathFromUtf8(options.inputs[0]), error)) {
    throw AppError("cannot read " + options.inputs[0] + ": no such file or folder");
  }
  throw UsageError("--output is required (it is optional only for a single folder)");
}

namespace {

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
    // The good entries were moved out of the list, so it has to be refilled even when there was no
    // problem. The order of the inputs is kept.
    inputs = std::move(good);
    return;
  }
  if (!options.skipBad) {
    std::string message = problems.size() == 1
                              ? problems.front()
                              : std::to_string(problems.size()) + " pictures cannot be read: ";
    // Runs only for two or more problems, because a single one already is the whole message. Two
    // give "2 pictures cannot be read: A; B".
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

// Settles the paths, then reads the engine, sound and picture headers, so that cheap failures come
// before WriteShow is called. WriteShow then gets the sources together with callbacks for the
// parts that depend on the pictures stored.
BuildReport BuildScreensaver(const BuildOptions& options, std::ostream& log,
                             const PackageLimits& limits) {
  const fs::path enginePath = EnginePath(options);
  const fs::path output = BuildOutputPath(options);
  std::vector<InputPicture> inputs = CollectInputs(options.inputs, options.sort);
  std::vector<uint8_t> engine = ReadEngineProgram(enginePath);
  // The sound is checked before any picture work, so that a wrong file fails at once.
  std::vector<uint8_t> sound;
  if (!options.sound.empty()) sound = SoundForPackage(ReadWholeFile(PathFromUtf8(options.sound)), options.sound);
  BuildReport report;
  // Taken before the header check, so the total includes the pictures that check leaves out.
  report.pictures = inputs.size();
  CheckInputHeaders(inputs, options, log, report);
  if (inputs.empty()) throw AppError("no picture could be read; nothing was written");
  // Applies only to settings made here, and counts the pictures that passed the header check. With
  // a settings file from the user the limit is not enforced at this point.
  if (inputs.size() > limits.pictures && options.settings.empty()) {
    throw AppError(TooManyPicturesMessage(inputs.size(), limits));
  }
  if (options.hasLocalCaption && options.localCaption.find("{date}") != std::string::npos) {
    // The dates are read only when the caption template uses them.
    ReadDates(inputs);
  }

  ShowWrite show;
  show.engine = std::move(engine);
  show.output = output;
  // From here on the inputs must keep their order and number, because the settings callback looks
  // them up by their index in this list.
  for (const InputPicture& input : inputs) {
    ShowSource source;
    source.source.file = input.path;
    source.decodeBytes = input.decodeBytes;
    show.pictures.push_back(source);
  }
  // Any form other than these two leaves the writer's default in place.
  if (options.form == "bare") show.forms = {RecordForm::Bare};
  if (options.form == "mixed") show.forms = {RecordForm::Header, RecordForm::Bare};
  show.convert = options.convert;
  show.skipBad = options.skipBad;
  show.jobs = options.jobs;
  show.sound = std::move(sound);
  // The callbacks hold references to the options and to local variables, so the show must not be
  // kept beyond this call.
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
    // Called before the warning is written, because the progress line and the warnings share one
    // log.
    progress.Finish();
    log << "picpack: warning: " << message << "; left out\n";
  };
  BuildReport written = WriteShow(show);
  // The writer was given only the pictures that passed the header check, so the full total is put
  // back and both skip counts are added. Ten inputs with two bad headers and one later failure
  // counted by the writer report ten pictures, three skipped.
  written.pictures = report.pictures;
  written.skipped += report.skipped;
  return written;
}
