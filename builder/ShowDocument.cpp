// PicShow Maker's document: the storyboard's commands, a finished file opened into a show, and a
// show saved through the writer picpack builds with.
#include "ShowDocument.h"

#include "AnsiText.h"
#include "EngineProgram.h"
#include "Exif.h"
#include "PackageCommands.h"
#include "SetupCommand.h"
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
#include <optional>
#include <set>

namespace {

const char ShrinkAdvice[] = "Leave some out, or shrink them to a smaller size or a lower quality";

// The indices that name pictures, each once, in ascending order.
std::vector<size_t> ValidIndices(const ShowDocument& doc, const std::vector<size_t>& indices) {
  std::set<size_t> unique;
  for (size_t index : indices) {
    if (index < doc.pictures.size()) unique.insert(index);
  }
  return std::vector<size_t>(unique.begin(), unique.end());
}

// The picture's own name for sorting: a file's name, a record's NAME.
std::string SortName(const ShowPicture& picture) {
  return picture.record ? picture.name : PathToUtf8(picture.source.file.filename());
}

// Bytes of a part of a file, read only as far as the file reaches.
std::vector<uint8_t> ReadFilePart(const FilePart& part) {
  if (part.whole) return ReadWholeFile(part.file);
  if (part.length > MaxWholeFileBytes) throw AppError(PathToUtf8(part.file) + ": a part larger than 2 GB");
  RefuseSpecialFile(part.file);
  FileByteSource file{FilePath(part.file.native())};
  return file.ReadBytesAt(part.offset, part.length);
}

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

// Whether a record's picture is larger than the show's fit box, so that saving shrinks it.
bool MustShrink(const ShowPicture& picture, const ConvertOptions& convert) {
  return convert.fitWidth > 0 && convert.fitHeight > 0 &&
         (picture.width > convert.fitWidth || picture.height > convert.fitHeight);
}

// Placement from a picture's SIZE character and its SCALE.
Placement PlacementOf(const std::string& size, PictureScale scale) {
  if (scale == PictureScale::Fit) return Placement::Fit;
  if (scale == PictureScale::Fill) return Placement::Fill;
  return size == "1" ? Placement::Centred : Placement::Stretched;
}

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
    const uint32_t l1 = file.ReadU32At(ScreensaverPackageOffset);
    // Kept when the engine can show it; otherwise the show gets the preview a new one would.
    if (l1 <= MaxBitmapBytes) {
      const std::vector<uint8_t> preview = file.ReadBytesAt(ScreensaverPackageOffset + 4, l1);
      if (IsBitmap(preview)) show.preview = PartOf(path, fileSize, base + ScreensaverPackageOffset + 4, l1);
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
  std::optional<PictureRecordWalker> walker;
  try {
    const uint32_t l1 = file.ReadU32At(ScreensaverPackageOffset);
    const uint64_t lengths = ScreensaverPackageOffset + 24 + uint64_t{l1} + settings.size();
    const int32_t l3 = file.ReadI32At(lengths + 4);
    // The engine plays the sound only when SOUND names one.
    if (l3 > 0 && HasSound(ini)) {
      show.music = PartOf(path, fileSize, base + lengths + 8, static_cast<uint32_t>(l3));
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
    picture.record = true;
    picture.source.file = path;
    picture.source.whole = false;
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
    picture.placement = PlacementOf(PlayListField(entry, 4, 1), index < scales.size() ? scales[index] : PictureScale::BySize);
    // Headers only, never pixels.
    try {
      const std::vector<uint8_t> head =
          file.ReadBytesAt(record.offset, std::min<uint64_t>(length, RecordHeadBytes));
      picture.form = HasJfifRecordHeader(head.data(), head.size()) ? RecordForm::Header : RecordForm::Bare;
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

int WaitFromSeconds(int seconds) {
  if (seconds <= 0) return 0;
  return std::min(MaxWait, (seconds + 1) / 2);
}

int SecondsFromWait(int wait) { return 2 * wait; }

int BoxWidthOf(Placement placement) {
  return placement == Placement::Stretched ? kStretchedBoxWidth : kCentredBoxWidth;
}

std::vector<size_t> InsertPictures(ShowDocument& doc, size_t index, const std::vector<std::string>& paths) {
  const std::vector<InputPicture> inputs = CollectInputs(paths, SortOrder::None);
  index = std::min(index, doc.pictures.size());
  std::vector<ShowPicture> added;
  for (const InputPicture& input : inputs) {
    ShowPicture picture;
    picture.source.file = input.path;
    picture.name = PathToUtf8(input.path.stem());
    added.push_back(std::move(picture));
  }
  doc.pictures.insert(doc.pictures.begin() + static_cast<long>(index), added.begin(), added.end());
  std::vector<size_t> placed(added.size());
  for (size_t i = 0; i < placed.size(); ++i) placed[i] = index + i;
  return placed;
}

void RemovePictures(ShowDocument& doc, const std::vector<size_t>& indices) {
  const std::vector<size_t> gone = ValidIndices(doc, indices);
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
    doc.pictures.erase(doc.pictures.begin() + static_cast<long>(*it));
  }
}

std::vector<size_t> MovePictures(ShowDocument& doc, const std::vector<size_t>& indices, size_t target) {
  const std::vector<size_t> moving = ValidIndices(doc, indices);
  std::vector<bool> moves(doc.pictures.size(), false);
  for (size_t index : moving) moves[index] = true;
  std::vector<ShowPicture> moved, rest;
  size_t at = 0;  // where the moved pictures go among the rest
  for (size_t i = 0; i < doc.pictures.size(); ++i) {
    if (moves[i]) {
      moved.push_back(std::move(doc.pictures[i]));
    } else {
      if (i < target) ++at;
      rest.push_back(std::move(doc.pictures[i]));
    }
  }
  rest.insert(rest.begin() + static_cast<long>(at), std::make_move_iterator(moved.begin()),
              std::make_move_iterator(moved.end()));
  doc.pictures = std::move(rest);
  std::vector<size_t> placed(moved.size());
  for (size_t i = 0; i < placed.size(); ++i) placed[i] = at + i;
  return placed;
}

std::vector<size_t> NudgePictures(ShowDocument& doc, const std::vector<size_t>& indices, int delta) {
  const size_t count = doc.pictures.size();
  std::vector<bool> selected(count, false);
  for (size_t index : ValidIndices(doc, indices)) selected[index] = true;
  // Each selected picture swaps with its neighbour in the direction of the move unless that one
  // is selected too (and so stayed, being at the end or behind one that did).
  auto step = [&](size_t from, size_t to) {
    if (selected[from] && !selected[to]) {
      std::swap(doc.pictures[from], doc.pictures[to]);
      selected[from] = false;
      selected[to] = true;
    }
  };
  if (delta < 0) {
    for (size_t i = 1; i < count; ++i) step(i, i - 1);
  } else if (delta > 0) {
    for (size_t i = count; i-- > 1;) step(i - 1, i);
  }
  std::vector<size_t> placed;
  for (size_t i = 0; i < count; ++i) {
    if (selected[i]) placed.push_back(i);
  }
  return placed;
}

void SortPictures(ShowDocument& doc, SortOrder order) {
  auto byName = [](const ShowPicture& a, const ShowPicture& b) { return NaturalLess(SortName(a), SortName(b)); };
  if (order == SortOrder::Name) {
    std::stable_sort(doc.pictures.begin(), doc.pictures.end(), byName);
  } else if (order == SortOrder::Date) {
    constexpr size_t HeaderBytes = 256 * 1024;
    for (ShowPicture& picture : doc.pictures) {
      if (!picture.dateTaken.empty()) continue;
      try {
        std::vector<uint8_t> start;
        if (picture.record) {
          FilePart head = picture.source;
          head.length = std::min<uint64_t>(head.length, RecordHeadBytes);
          start = RecordJpeg(ReadFilePart(head));
        } else {
          start = ReadFileStart(picture.source.file, HeaderBytes);
        }
        picture.dateTaken = ReadExif(start.data(), start.size()).dateTaken;
      } catch (const std::exception&) {
        // A picture that cannot be read sorts with those without a date.
      }
    }
    std::stable_sort(doc.pictures.begin(), doc.pictures.end(), [&](const ShowPicture& a, const ShowPicture& b) {
      if (a.dateTaken.empty() != b.dateTaken.empty()) return b.dateTaken.empty();
      if (a.dateTaken != b.dateTaken) return a.dateTaken < b.dateTaken;
      return byName(a, b);
    });
  }
}

void ChangePictures(ShowDocument& doc, const std::vector<size_t>& indices,
                    const std::function<void(ShowPicture&)>& change) {
  for (size_t index : ValidIndices(doc, indices)) change(doc.pictures[index]);
}

std::vector<uint8_t> ReadPictureBytes(const ShowPicture& picture) {
  std::vector<uint8_t> bytes = ReadFilePart(picture.source);
  return picture.record ? RecordJpeg(std::move(bytes)) : bytes;
}

std::string CheckPicture(ShowPicture& picture, const ConvertOptions& options) {
  if (picture.record) return picture.problem;
  PictureHeader header;
  picture.problem = PictureFileProblem(picture.source.file, options, header);
  picture.width = header.width;
  picture.height = header.height;
  return picture.problem;
}

Bitmap24 MakeThumbnail(const ShowPicture& picture, int width, int height) {
  const std::vector<uint8_t> bytes = ReadPictureBytes(picture);
  if (picture.record) return ShrunkPicture(DecodeJpeg(bytes.data(), bytes.size(), width, height), width, height);
  // A picture file is made as a save makes it (upright, any kind), at the thumbnail's size.
  ConvertOptions small;
  small.fitWidth = width;
  small.fitHeight = height;
  return ShrunkPicture(PreparePicture(bytes, small).jpeg, width, height);
}

std::string MusicSummary(const ShowSettings& show) {
  if (show.music.Empty()) return "";
  try {
    return SoundSummary(MusicOf(show));
  } catch (const std::exception&) {
    return "";
  }
}

ConvertOptions ShowConvertOptions(const ShowSettings& show) {
  ConvertOptions convert;
  convert.fitWidth = show.fitWidth;
  convert.fitHeight = show.fitHeight;
  convert.quality = show.quality;
  ColorRgb(show.background, convert.background);
  return convert;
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
    if (picture.record && !MustShrink(picture, convert)) bytes += 4 + picture.source.length;
  }
  if (pictures > limits.pictures) return TooManyPicturesMessage(pictures, limits);
  if (bytes > limits.pictureStreamBytes) {
    return TooLargeMessage(bytes, limits) + ". " + ShrinkAdvice;
  }
  return "";
}

namespace {

// The show written as a screensaver file at `output`, or into `into` (left uncommitted); the
// first stored picture's JPEG into `firstJpeg` when given.
SaveReport WriteDocument(const ShowDocument& doc, const fs::path& output, const fs::path& engine,
                         const SaveControl& control, PendingFile* into = nullptr,
                         std::vector<uint8_t>* firstJpeg = nullptr) {
  ShowWrite show;
  show.into = into;
  show.firstJpeg = firstJpeg;
  show.engine = ReadEngineProgram(engine);
  show.output = output;
  show.sound = MusicOf(doc.show);
  show.convert = ShowConvertOptions(doc.show);
  show.skipBad = true;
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
    source.path = picture.source.file;
    if (picture.record) {
      source.record = true;
      source.offset = picture.source.offset;
      source.length = static_cast<uint32_t>(picture.source.length);
      source.form = picture.form;
      source.shrink = MustShrink(picture, show.convert);
      source.decodeBytes = uint64_t(picture.width) * uint64_t(picture.height) * 4;
    } else {
      // Checked again now: the file may have changed since it was added.
      PictureHeader header;
      if (!PictureFileProblem(picture.source.file, show.convert, header).empty()) {
        ++skipped;
        continue;
      }
      source.decodeBytes = header.decodeBytes;
    }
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

SaveReport SaveScreensaver(const ShowDocument& doc, const fs::path& output, const fs::path& engine,
                           const SaveControl& control) {
  return WriteDocument(doc, output, engine, control);
}

SaveReport SaveSetupFile(const ShowDocument& doc, const fs::path& output, const fs::path& engine,
                         const fs::path& setupProgram, const SaveControl& control,
                         const std::string& showName) {
  // The screensaver is written into a temporary file beside the output that never gets a name of
  // its own: it goes on into the Setup file, and is deleted whatever happens.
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
                     : logo.whole ? SetupLogoFromFile(logo.file)
                                  : ReadFilePart(logo);
  setup.codePage = doc.show.codePage;
  if (std::fseek(payload.Get(), 0, SEEK_SET) != 0) throw AppError("cannot read back the screensaver written");
  WriteSetupAround(setup, payload.Get(), report.bytes);
  SaveReport done = report;
  std::error_code error;
  done.bytes = fs::file_size(output, error);
  return done;
}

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
