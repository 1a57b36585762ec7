/*
 * Turns a storyboard and the show's settings into the two things the builder takes: a settings
 * text and a set of options. Both walk the pictures in storyboard order, so the text's entries and
 * the input paths line up. Captions that do not fit the code page stop the work with an error,
 * while file names are altered to fit.
 */
#include "maker/ShowSettings.h"

#include <base/AppError.h>
#include <builder/CodePage.h>
#include <package/PackageWriter.h>

#include <cstdio>
#include <stdexcept>

namespace {

std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

std::string InCodePage(const std::string& utf8, int codePage, const std::string& what) {
  try {
    return Utf8ToCodePage(utf8, codePage);
  } catch (const std::runtime_error& failure) {
    throw AppError(what + ": " + failure.what());
  }
}

// A file name the code page cannot hold is still a name: its characters become '_'.
std::string NameInCodePage(const std::string& utf8, int codePage) {
  try {
    return Utf8ToCodePage(utf8, codePage);
  } catch (const std::runtime_error&) {
    std::string out;
    // Works byte by byte, so a two-byte letter such as "é" becomes "__", and once one character
    // fails, every non-ASCII one is replaced.
    for (char c : utf8) out += static_cast<unsigned char>(c) < 0x80 ? c : '_';
    return out;
  }
}

}  // namespace

std::string ColourValue(uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof text, "$%08X", static_cast<unsigned>(colour & 0xFFFFFF));
  return text;
}

std::string ShowSettingsText(const Storyboard& story, const ShowSettings& show) {
  const int cp = show.codePage;
  SettingsTextOptions text;
  // The index of the last picture, not how many there are: 3 pictures give "2". The signed cast
  // makes an empty storyboard give "-1" instead of wrapping round.
  text.count = std::to_string(static_cast<long>(story.Size()) - 1);
  text.codePage = std::to_string(cp);
  text.backgroundColor = ColourValue(show.background);
  text.caption = InCodePage(show.topCaption, cp, "the top caption");
  if (!show.music.empty()) text.sound = NameInCodePage(PathToUtf8(show.music.filename()), cp);
  // Fit and fill are the show's SCALE, taken from the first picture; an engine without SCALE
  // shows such pictures centred (SIZE 1).
  const Placement first = story.Size() ? story.Pictures().front().placement : Placement::Fit;
  if (first == Placement::Fit) text.scale = "fit";
  if (first == Placement::Fill) text.scale = "fill";
  for (size_t n = 0; n < story.Size(); ++n) {
    const StoryPicture& p = story.Pictures()[n];
    PictureSettings picture;
    picture.name = NameInCodePage(PathToUtf8(p.path.stem()), cp);
    picture.wait = TwoDigits(p.wait);
    picture.size = p.placement == Placement::Stretched ? "0" : "1";
    // A random effect is written as "00"; others keep their number, padded to two digits, so 7
    // gives "07".
    picture.transition = TwoDigits(p.effect == RandomEffect ? 0 : p.effect);
    if (!p.caption.empty()) {
      picture.local = "1";
      // Numbered from 1 in the error, unlike n.
      picture.caption = InCodePage(p.caption, cp, "the caption of picture " + std::to_string(n + 1));
    }
    text.pictures.push_back(picture);
  }
  return BuildSettingsText(text);
}

BuildOptions MakeBuildOptions(const Storyboard& story, const ShowSettings& show,
                              const fs::path& output, const fs::path& settingsFile) {
  BuildOptions options;
  options.output = PathToUtf8(output);
  options.settings = PathToUtf8(settingsFile);
  options.codePage = show.codePage;
  options.quiet = true;
  options.convert.fitWidth = show.fitWidth;
  options.convert.fitHeight = show.fitHeight;
  // The lowest byte is red, so 0x00FF8000 is stored as 0x00, 0x80, 0xFF.
  options.convert.background[0] = static_cast<uint8_t>(show.background);
  options.convert.background[1] = static_cast<uint8_t>(show.background >> 8);
  options.convert.background[2] = static_cast<uint8_t>(show.background >> 16);
  // The full path, where the settings text carries just the file name.
  if (!show.music.empty()) options.sound = PathToUtf8(show.music);
  for (const StoryPicture& p : story.Pictures()) options.inputs.push_back(PathToUtf8(p.path));
  return options;
}
