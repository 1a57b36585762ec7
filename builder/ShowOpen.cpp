// PicShow Maker's document: a finished screensaver or Setup file opened into a show, its pictures
// and parts as references into the file, read by the same walker and readers inspect uses.
#include "ShowDocument.h"

#include "AnsiText.h"
#include "PackageCommands.h"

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
#include <optional>

namespace {

// The largest preview an opened file's is kept up to: far above any real one (a 4K bitmap is
// 25 MB), so that a hostile length is not read.
constexpr uint32_t MaxBitmapBytes = 64 << 20;

bool IsBitmap(const std::vector<uint8_t>& bytes) {
  try {
    CheckBmpFile(bytes.data(), bytes.size());
    return true;
  } catch (const AppError&) {
    return false;
  }
}

// Placement from a picture's SIZE character and its SCALE.
Placement PlacementOf(const std::string& size, PictureScale scale) {
  if (scale == PictureScale::Fit) return Placement::Fit;
  if (scale == PictureScale::Fill) return Placement::Fill;
  return size == "1" ? Placement::Centred : Placement::Stretched;
}

// A part of the file at `offset` of `length` bytes, when it lies within the file.
FilePart PartOf(const fs::path& file, uint64_t fileSize, uint64_t offset, uint64_t length) {
  FilePart part;
  if (length == 0 || offset > fileSize || length > fileSize - offset) return part;
  part.file = file;
  part.whole = false;
  part.offset = offset;
  part.length = length;
  return part;
}

// The screensaver at `base` in the file (0, or a setup file's payload) into the document.
void OpenScreensaver(const fs::path& path, const ByteSource& file, uint64_t base, int ansiCodePage,
                     ShowDocument& doc) {
  const uint64_t fileSize = file.Size() + base;  // the whole file's size, for absolute parts
  ShowSettings& show = doc.show;
  std::string settings;
  try {
    const PackageExtent preview = LocatePreviewBitmap(file);
    // Kept when the engine can show it; otherwise the show gets the preview a new one would.
    if (preview.size <= MaxBitmapBytes) {
      if (IsBitmap(file.ReadBytesAt(preview.offset, preview.size))) {
        show.preview = PartOf(path, fileSize, base + preview.offset, preview.size);
      }
    }
    settings = ReadSettingsText(file);
  } catch (const AppError&) {
    return;  // the findings name it
  }
  IniFile ini(settings);
  const uint32_t named = ReadTextCodePage(ini, [](uint32_t cp) { return IsKnownCodePage(static_cast<int>(cp)); });
  const int cp = named != SystemAnsiCodePage ? static_cast<int>(named) : ansiCodePage;
  show.codePage = cp;
  auto text = [cp](const std::string& bytes) { return CodePageToUtf8(bytes, cp); };
  show.caption = text(ReadGlobalCaption(ini));
  show.background = text(ini.ReadString("GLOBALSET", "BACKGROUNDCOLOR", "clBlack"));
  show.previewName = text(ini.ReadString("HEADER", "DESKTOPNAME", "preview.bmp"));
  show.globalWait = text(ini.ReadString("GLOBALSET", "WAIT", "03"));
  show.globalSize = text(ini.ReadString("GLOBALSET", "SIZE", "1"));
  show.globalTransition = text(ini.ReadString("GLOBALSET", "TRANSITION", "00"));
  show.globalScale = text(ini.ReadString("GLOBALSET", "SCALE", ""));
  show.monitors = ReadMonitorMode(ini);
  show.motion = ParseMotion(ini.ReadString("GLOBALSET", "MOTION", ""));
  show.order = ReadPlayOrder(ini);
  show.captionStyle = CaptionStyleKeys{text(ini.ReadString("GLOBALSET", "CAPTIONCOLOR", "")),
                                       text(ini.ReadString("GLOBALSET", "CAPTIONSIZE", "")),
                                       text(ini.ReadString("GLOBALSET", "CAPTIONFONT", "")),
                                       text(ini.ReadString("GLOBALSET", "CAPTIONSHADOW", ""))};
  std::optional<PictureRecordWalker> walker;
  try {
    const PackageExtent sound = LocateSound(file);
    // The engine plays the sound only when SOUND names one.
    if (sound.size > 0 && HasSound(ini)) {
      show.music = PartOf(path, fileSize, base + sound.offset, sound.size);
      show.musicName = text(ini.ReadString("GLOBALSET", "SOUND", ""));
    }
    walker.emplace(file);
  } catch (const AppError&) {
    return;
  }

  // The records the show reaches (COUNT + 1, as the slideshow counts them), walked as the
  // slideshow's cursor walks them, read by their headers only.
  const int16_t count = ReadCount(ini);
  const std::vector<std::string> playList = BuildPlayList(ini, count);
  const std::vector<PictureScale> scales = BuildScaleList(ini, count);
  const size_t shown = count < 0 ? 1 : size_t(count) + 1;
  PictureRecordLocation record;
  while (walker->Index() < shown && walker->Next(record)) {
    const size_t index = record.index;
    const uint32_t length = record.length;
    ShowPicture picture;
    picture.source.record = true;
    picture.source.file = path;
    picture.source.offset = base + record.offset;
    picture.source.length = length;
    const std::string entry = index < playList.size() ? playList[index] : PlayListEntry(IniFile(), 0);
    const std::string section = "Image" + std::to_string(index);
    picture.name = text(ini.ReadString(section, "NAME", ""));
    picture.local = PlayListField(entry, 1, 1) == "1";
    picture.caption = text(PlayListField(entry, 7, entry.size()));
    if (const auto wait = TryStrToInt(PlayListField(entry, 2, 2))) picture.wait = std::clamp<int32_t>(*wait, 0, MaxWait);
    const std::string transition = PlayListField(entry, 5, 2);
    if (transition != "00") {
      if (const auto value = TryStrToInt(transition)) picture.effect = EffectOfTransitionValue(*value);
    }
    // A picture's own MOTION wins over the show's, whatever it says (one the engine does not
    // know keeps the picture still).
    const std::string motion = ini.ReadString(section, "MOTION", "\x01");
    if (motion != "\x01") picture.motion = ParseMotion(motion);
    picture.placement = PlacementOf(PlayListField(entry, 4, 1), index < scales.size() ? scales[index] : PictureScale::BySize);
    // Headers only, never pixels.
    try {
      const std::vector<uint8_t> head =
          file.ReadBytesAt(record.offset, std::min<uint64_t>(length, RecordHeadBytes));
      picture.source.form = HasJfifRecordHeader(head.data(), head.size()) ? RecordForm::Header : RecordForm::Bare;
      const PictureSize size = RecordPictureSize(file, record.offset, length, head);
      picture.width = size.width;
      picture.height = size.height;
    } catch (const AppError& error) {
      picture.problem = "picture " + std::to_string(index + 1) + ": " + error.what();
    }
    doc.pictures.push_back(std::move(picture));
  }
  if (!walker->AtEnd() && walker->Index() == shown) {
    doc.openProblems.push_back("the records after the first " + std::to_string(shown) +
                               " (COUNT + 1) are never shown; they are left out");
  }
}

}  // namespace

ShowDocument OpenShow(const fs::path& path, int ansiCodePage) {
  const std::string name = PathToUtf8(path);
  FileByteSource file = OpenPackageFile(name);
  ShowDocument doc;
  std::ostream ignored(nullptr);
  doc.openProblems = InspectFindings(file, name, ansiCodePage, ignored);
  if (KindOfPackageFile(file, name) == PackageFileKind::Screensaver) {
    OpenScreensaver(path, file, 0, ansiCodePage, doc);
  } else {
    try {
      const SetupBackdrop backdrop = ReadSetupBackdrop(file);
      const SetupTitleText title = DecodeSetupTitle(backdrop.title);
      doc.show.setupTitle = title.utf8 ? title.text : CodePageToUtf8(title.text, ansiCodePage);
      if (IsBitmap(backdrop.logo)) doc.show.setupLogo = PartOf(path, file.Size(), SetupLogoOffset, backdrop.logo.size());
    } catch (const AppError&) {
    }
    try {
      const SetupPayload payload = LocateSetupPayload(file);
      doc.show.setupFileName = CodePageToUtf8(payload.fileName, ansiCodePage);
      PartByteSource saver(file, payload.payloadOffset, payload.payloadLength);
      if (saver.Size() > ScreensaverPackageOffset) {
        OpenScreensaver(path, saver, payload.payloadOffset, ansiCodePage, doc);
      }
    } catch (const AppError&) {
      // The findings say what is wrong with the payload.
    }
  }
  // The pictures the show can use are checked as saving checks them.
  return doc;
}

bool IsShowFile(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return false;
  try {
    const FileByteSource file{FilePath(path)};
    // The engine and the installer are Windows programs: anything else (a photo, a folder's
    // file of any kind) is told by its first two bytes, without reading further.
    uint8_t start[2] = {};
    if (file.Size() < sizeof start) return false;
    file.ReadAt(0, start, sizeof start);
    if (start[0] != 'M' || start[1] != 'Z') return false;
    KindOfPackageFile(file, PathToUtf8(path));
    return true;
  } catch (const AppError&) {
    return false;
  }
}
