// PicShow Maker's document saved: the show as a screensaver or a Setup file, through the writer
// picpack builds with, and what the package's limits and the music say before a save.
#include "ShowDocument.h"

#include "EngineProgram.h"
#include "PreparedPictures.h"
#include "ShowWriter.h"
#include "SetupCommand.h"
#include "Sound.h"
#include "WriteError.h"

#include <base/AppError.h>
#include <package/BmpFile.h>
#include <package/ScreensaverPackage.h>
#include <package/Settings.h>
#include <package/SetupPackage.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

const char ShrinkAdvice[] = "Leave some out, or shrink them to a smaller size or a lower quality";

PictureScale ScaleOf(Placement placement) {
  if (placement == Placement::Fit) return PictureScale::Fit;
  if (placement == Placement::Fill) return PictureScale::Fill;
  return PictureScale::BySize;
}

// A picture's SCALE: nothing where GLOBALSET SCALE already says what the placement needs.
std::string PictureScaleText(Placement placement, const std::string& globalScale) {
  const PictureScale wanted = ScaleOf(placement);
  if (wanted == ParseScale(globalScale)) return "";
  if (wanted == PictureScale::Fit) return "fit";
  if (wanted == PictureScale::Fill) return "fill";
  return "none";  // any value but fit or fill leaves the picture to its SIZE
}

std::string SettingsText(const ShowDocument& doc, const std::vector<const ShowPicture*>& pictures) {
  const ShowSettings& show = doc.show;
  const int cp = show.codePage;
  auto text = [cp](const std::string& value, const char* what) { return Utf8ToCodePage(OneLine(value, what), cp); };
  SettingsTextOptions options;
  options.count = std::to_string(static_cast<long>(pictures.size()) - 1);
  std::string previewName = show.previewName;
  if (previewName.empty()) previewName = show.preview.whole && !show.preview.Empty() ? PathToUtf8(show.preview.file.filename()) : "preview.bmp";
  options.desktopName = NameInCodePage(previewName, cp);
  options.codePage = std::to_string(cp);
  options.backgroundColor = text(show.background, "the background colour");
  options.caption = text(show.caption, "the caption");
  if (!show.music.Empty()) {
    options.sound = NameInCodePage(show.musicName.empty() ? PathToUtf8(show.music.file.filename()) : show.musicName, cp);
  }
  options.wait = text(show.globalWait, "WAIT");
  options.size = text(show.globalSize, "SIZE");
  options.transition = text(show.globalTransition, "TRANSITION");
  options.scale = text(show.globalScale, "SCALE");
  options.monitors = MonitorModeValue(show.monitors);
  // No key for still pictures or the play list's order: such a show is written as it always was.
  if (show.motion != PictureMotion::None) options.motion = MotionValue(show.motion);
  if (show.order == PlayOrder::Shuffle) options.order = "shuffle";
  options.captionStyle = CaptionStyleKeys{text(show.captionStyle.color, "the caption colour"),
                                          text(show.captionStyle.size, "the caption size"),
                                          text(show.captionStyle.font, "the caption font"),
                                          text(show.captionStyle.shadow, "the caption shadow")};
  for (size_t n = 0; n < pictures.size(); ++n) {
    const ShowPicture& picture = *pictures[n];
    PictureSettings settings;
    settings.name = NameInCodePage(picture.name, cp);
    settings.local = picture.local || !picture.caption.empty() ? "1" : "0";
    settings.wait = TwoDigits(std::clamp(picture.wait, 0, MaxWait));
    settings.size = picture.placement == Placement::Stretched ? "0" : "1";
    settings.transition = TwoDigits(std::clamp(picture.effect, RandomEffect, LastEffect));
    settings.caption = text(picture.caption, "the caption");
    settings.scale = PictureScaleText(picture.placement, show.globalScale);
    if (picture.motion) settings.motion = MotionValue(*picture.motion);
    options.pictures.push_back(settings);
  }
  return BuildSettingsText(options);
}

std::vector<uint8_t> PreviewOf(const ShowSettings& show, const std::vector<uint8_t>& firstJpeg) {
  if (show.preview.Empty()) return DefaultPreviewBitmap(firstJpeg);
  std::vector<uint8_t> bitmap = ReadFilePart(show.preview);
  try {
    CheckBmpFile(bitmap.data(), bitmap.size());
  } catch (const AppError&) {
    throw AppError(PathToUtf8(show.preview.file) + ": the preview is not a bitmap it can show (a BMP file)");
  }
  return bitmap;
}

std::vector<uint8_t> MusicOf(const ShowSettings& show) {
  if (show.music.Empty()) return {};
  const std::vector<uint8_t> bytes = ReadFilePart(show.music);
  // A sound of an opened file is kept as it was; a file the user chose is stored as picpack
  // stores it.
  return show.music.whole ? SoundForPackage(bytes, PathToUtf8(show.music.file)) : bytes;
}

}  // namespace

bool MustShrink(const ShowPicture& picture, const ConvertOptions& convert) {
  return convert.fitWidth > 0 && convert.fitHeight > 0 &&
         (picture.width > convert.fitWidth || picture.height > convert.fitHeight);
}

std::string MusicSummary(const ShowSettings& show) {
  if (show.music.Empty()) return "";
  try {
    return SoundSummary(MusicOf(show));
  } catch (const std::exception&) {
    return "";
  }
}

std::string ShowLimitProblem(const ShowDocument& doc) {
  const PackageLimits limits;
  size_t pictures = 0;
  uint64_t bytes = 0;
  const ConvertOptions convert = ShowConvertOptions(doc.show);
  for (const ShowPicture& picture : doc.pictures) {
    if (!picture.problem.empty()) continue;
    ++pictures;
    // Records kept as they are take their own size; a picture file may still shrink.
    if (picture.source.record && !MustShrink(picture, convert)) bytes += 4 + picture.source.length;
  }
  if (pictures > limits.pictures) return TooManyPicturesMessage(pictures, limits);
  if (bytes > limits.pictureStreamBytes) {
    return TooLargeMessage(bytes, limits) + ". " + ShrinkAdvice;
  }
  return "";
}

namespace {

// A first picture that must still be made is made for the screen that plays it: the smallest box
// that covers the screen with the picture whichever way up it stands (its header gives the size
// before any EXIF turn, so both shapes are covered and a filled picture is never enlarged), when
// that shrinks it more than the show's own box does. Making a 24-megapixel photo for a 1080-line
// screen costs a fraction of making it for 2160 lines, and the saver decodes less before it shows
// it.
void FitFirstToScreen(ShowSource& source, const ShowPicture& picture, const ShowWrite& show,
                      const SaveControl& control) {
  if (control.screenWidth <= 0 || control.screenHeight <= 0 || picture.width <= 0 || picture.height <= 0) return;
  if (show.cache && show.cache->Has(picture.source.file, show.convert)) return;
  const double w = picture.width, h = picture.height;
  const double sw = control.screenWidth, sh = control.screenHeight;
  const double wide = std::max(w, h) / std::min(w, h);  // the picture's shape, either way up
  const int boxWidth = static_cast<int>(std::ceil(std::max(sw, sh * wide)));
  const int boxHeight = static_cast<int>(std::ceil(std::max(sh, sw * wide)));
  // Fitting only ever shrinks: the scale a box gives the picture standing either way.
  auto scaleIn = [&](int width, int height, double pw, double ph) {
    if (width <= 0 || height <= 0) return 1.0;
    return std::min({1.0, width / pw, height / ph});
  };
  for (const auto& [pw, ph] : {std::pair{w, h}, std::pair{h, w}}) {
    if (scaleIn(boxWidth, boxHeight, pw, ph) >= scaleIn(show.convert.fitWidth, show.convert.fitHeight, pw, ph)) return;
  }
  source.fitWidth = boxWidth;
  source.fitHeight = boxHeight;
}

// The show written as a screensaver file at `output`, or into `into` (left uncommitted); the
// first stored picture's JPEG into `firstJpeg` when given.
SaveReport WriteDocument(const ShowDocument& doc, const fs::path& output, const fs::path& engine,
                         const SaveControl& control, PendingFile* into = nullptr,
                         std::vector<uint8_t>* firstJpeg = nullptr) {
  ShowWrite show;
  show.cache = control.cache;
  show.into = into;
  show.firstJpeg = firstJpeg;
  show.engine = ReadEngineProgram(engine);
  show.output = output;
  show.sound = MusicOf(doc.show);
  show.convert = ShowConvertOptions(doc.show);
  // Pictures the window marked as unreadable are left out (after its question); any other that
  // cannot be made stops the save, naming it, so the file never holds fewer pictures than the
  // storyboard promised.
  show.skipBad = false;
  show.tooLargeAdvice = ShrinkAdvice;
  show.jobs = control.jobs;
  show.cancel = control.cancel;
  std::vector<const ShowPicture*> sources;
  size_t skipped = 0;
  for (const ShowPicture& picture : doc.pictures) {
    if (!picture.problem.empty()) {
      ++skipped;
      continue;
    }
    ShowSource source;
    source.source = picture.source;
    if (picture.source.record) {
      source.shrink = MustShrink(picture, show.convert);
      source.decodeBytes = uint64_t(picture.width) * uint64_t(picture.height) * 4;
    } else {
      // Checked again now: the file may have changed since it was added.
      PictureHeader header;
      const std::string problem = PictureFileProblem(picture.source.file, show.convert, header);
      if (!problem.empty()) throw AppError(problem);
      source.decodeBytes = header.decodeBytes;
    }
    if (show.pictures.empty() && !picture.source.record) FitFirstToScreen(source, picture, show, control);
    show.pictures.push_back(source);
    sources.push_back(&picture);
    if (control.cancel && control.cancel->load()) throw SaveCancelled();
  }
  if (show.pictures.empty()) throw AppError("no picture could be read; nothing was written");
  show.preview = [&](const std::vector<uint8_t>& firstJpeg) { return PreviewOf(doc.show, firstJpeg); };
  show.settingsText = [&](const std::vector<size_t>& stored) {
    std::vector<const ShowPicture*> included;
    for (size_t i : stored) included.push_back(sources[i]);
    return SettingsText(doc, included);
  };
  show.progress = [&](size_t done, size_t total, uint64_t) {
    if (control.progress) control.progress(done, total);
  };
  const BuildReport written = WriteShow(show);
  SaveReport report;
  report.pictures = written.kept + written.turned + written.encoded;
  report.skipped = skipped + written.skipped;
  report.bytes = written.bytes;
  return report;
}

}  // namespace

uint64_t EstimatedSaveBytes(const ShowDocument& doc) {
  const ConvertOptions convert = ShowConvertOptions(doc.show);
  // A picture shrunk to the fit box takes about 2.4 bits a pixel as a JPEG of the show's quality.
  const uint64_t shrunk = uint64_t(convert.fitWidth) * uint64_t(convert.fitHeight) * 3 / 10;
  auto sizeOf = [](const fs::path& file, bool whole, uint64_t length) -> uint64_t {
    if (file.empty() || !whole) return length;
    std::error_code error;
    const uint64_t size = fs::file_size(file, error);
    return error ? 0 : size;
  };
  const FilePart& music = doc.show.music;
  uint64_t bytes = ScreensaverPackageOffset + (uint64_t{64} << 10) + sizeOf(music.file, music.whole, music.length);
  for (const ShowPicture& picture : doc.pictures) {
    if (!picture.problem.empty()) continue;
    const PictureSource& source = picture.source;
    const uint64_t size = sizeOf(source.file, !source.record, source.length);
    bytes += 16 + (MustShrink(picture, convert) ? std::min(size, shrunk) : size);
  }
  return bytes;
}

SaveReport SaveScreensaver(const ShowDocument& doc, const fs::path& output, const fs::path& engine,
                           const SaveControl& control) {
  RefuseWithoutRoom(output, EstimatedSaveBytes(doc));
  return WriteDocument(doc, output, engine, control);
}

SaveReport SaveSetupFile(const ShowDocument& doc, const fs::path& output, const fs::path& engine,
                         const fs::path& setupProgram, const SaveControl& control,
                         const std::string& showName) {
  // The screensaver is written into a temporary file beside the output that never gets a name of
  // its own: it goes on into the Setup file, and is deleted whatever happens. Both are there at
  // once before the end.
  RefuseWithoutRoom(output, 2 * EstimatedSaveBytes(doc) + SetupPackageOffset);
  PendingFile payload(output, "payload");
  std::vector<uint8_t> firstJpeg;
  const SaveReport report = WriteDocument(doc, output, engine, control, &payload, &firstJpeg);
  if (control.cancel && control.cancel->load()) throw SaveCancelled();
  const std::string name = showName.empty() ? PathToUtf8(output.stem()) : showName;
  SetupOptions setup;
  setup.setup = PathToUtf8(setupProgram);
  setup.output = PathToUtf8(output);
  setup.name = doc.show.setupFileName;
  if (setup.name.empty()) {
    setup.name = name + ".scr";
    if (doc.show.codePage == Utf8CodePage && !IsAsciiText(setup.name)) setup.name = "Screensaver.scr";
  }
  setup.title = doc.show.setupTitle.empty() ? name : doc.show.setupTitle;
  const FilePart& logo = doc.show.setupLogo;
  setup.logoBitmap = logo.Empty() ? DefaultSetupLogo(firstJpeg)
                     : logo.whole ? SetupLogoFromFile(logo.file, false)
                                  : ReadFilePart(logo);
  setup.codePage = doc.show.codePage;
  if (std::fseek(payload.Get(), 0, SEEK_SET) != 0) throw AppError("cannot read back the screensaver written");
  WriteSetupAround(setup, payload.Get(), report.bytes);
  SaveReport done = report;
  std::error_code error;
  done.bytes = fs::file_size(output, error);
  return done;
}
