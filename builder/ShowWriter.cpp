// The screensaver writer shared by picpack's build and PicShow Maker's save.
#include "ShowWriter.h"

#include "CodePage.h"
#include "DecodeBudget.h"
#include "Pipeline.h"
#include "PreparedPictures.h"

#include <base/AppError.h>
#include <package/ByteSource.h>
#include <package/PictureRecord.h>
#include <package/Settings.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

namespace {

struct Prepared {
  PreparedPicture picture;
  std::vector<uint8_t> body;  // a record copied as it is; empty otherwise
  std::string error;          // empty on success
  bool made = false;          // made now from a picture file (not taken from the cache)
};

// The memory of JPEGs already written, handed back to the readers of cache entries: reading one
// entry after another into memory touched before costs less than fresh memory of a few MB each
// (its page faults cost more than the read itself on a virtual machine).
class SpareMemory {
 public:
  std::vector<uint8_t> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.empty()) return {};
    std::vector<uint8_t> memory = std::move(spare_.back());
    spare_.pop_back();
    return memory;
  }
  void Give(std::vector<uint8_t> memory) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.size() < kMost && memory.capacity() > 0) spare_.push_back(std::move(memory));
  }

 private:
  static constexpr size_t kMost = 8;  // the readers' pictures in flight, and a few more
  std::mutex mutex_;
  std::vector<std::vector<uint8_t>> spare_;
};

Prepared PrepareSource(const ShowSource& item, const ConvertOptions& convert, PreparedCache* cache,
                       SpareMemory* spare = nullptr) {
  Prepared result;
  const PictureSource& source = item.source;
  try {
    if (!source.record && item.fitWidth > 0) {
      ConvertOptions smaller = convert;
      smaller.fitWidth = item.fitWidth;
      smaller.fitHeight = item.fitHeight;
      result.picture = PreparePicture(ReadWholeFile(source.file), smaller);
    } else if (!source.record) {
      std::vector<uint8_t> memory = spare ? spare->Take() : std::vector<uint8_t>();
      std::optional<PreparedPicture> kept = cache ? cache->Find(source.file, convert, &memory) : std::nullopt;
      if (kept) {
        result.picture = std::move(*kept);
      } else {
        if (spare) spare->Give(std::move(memory));
        result.picture = PreparePicture(ReadWholeFile(source.file), convert);
        result.made = true;
      }
    } else {
      RefuseSpecialFile(source.file);
      FileByteSource file{FilePath(source.file.native())};
      std::vector<uint8_t> body = file.ReadBytesAt(source.offset, static_cast<uint32_t>(source.length));
      if (item.shrink) {
        result.picture = PreparePicture(RecordJpeg(std::move(body)), convert);
      } else {
        result.picture.jpeg = RecordJpeg(body);
        result.body = std::move(body);
      }
    }
  } catch (const std::exception& error) {
    result.error = error.what();
    if (result.error.empty()) result.error = "it cannot be read";
  }
  return result;
}

}  // namespace

std::string TwoDigits(int value) {
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02d", value);
  return digits;
}

std::string OneLine(const std::string& text, const char* what) {
  if (text.find_first_of("\r\n") != std::string::npos) {
    throw AppError(std::string(what) + " \"" + text + "\" holds a line break, which the settings text cannot carry");
  }
  return text;
}

std::string NameInCodePage(std::string utf8, int codePage) {
  for (char& c : utf8) {
    if (static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  try {
    return Utf8ToCodePage(utf8, codePage);
  } catch (const std::runtime_error&) {
  }
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    size_t length = 1;
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    if (lead >= 0xF0) length = 4; else if (lead >= 0xE0) length = 3; else if (lead >= 0xC0) length = 2;
    length = std::min(length, utf8.size() - i);
    try {
      out += Utf8ToCodePage(utf8.substr(i, length), codePage);
    } catch (const std::runtime_error&) {
      out += '_';
    }
    i += length;
  }
  return out;
}

std::string Megabytes(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
  return text;
}

std::string TooManyPicturesMessage(size_t pictures, const PackageLimits& limits) {
  return "a show holds at most " + std::to_string(limits.pictures) +
         " pictures (its COUNT is a 16-bit number); these are " +
         std::to_string(pictures - limits.pictures) + " too many";
}

std::string TooLargeMessage(uint64_t bytes, const PackageLimits& limits) {
  return "the pictures take " + Megabytes(bytes) + " (" + std::to_string(bytes) + " bytes), " +
         std::to_string(bytes - limits.pictureStreamBytes) + " bytes more than the " +
         std::to_string(limits.pictureStreamBytes) + " a screensaver can hold";
}

std::vector<uint8_t> DefaultPreviewBitmap(const std::vector<uint8_t>& firstJpeg) {
  try {
    return EncodeBmp24(ShrunkPicture(firstJpeg, 128, 101));
  } catch (const AppError&) {
    return EncodeBmp24(Bitmap24(128, 101));
  }
}

namespace {

// Reads of an open file at any offset, for walking a JPEG's segments without reading them.
ReadBytesAt FileBytesAt(std::FILE* file) {
  return [file](uint64_t offset, uint8_t* to, size_t size) -> size_t {
#ifdef _WIN32
    if (_fseeki64(file, static_cast<int64_t>(offset), SEEK_SET) != 0) return 0;
#else
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return 0;
#endif
    return std::fread(to, 1, size, file);
  };
}

}  // namespace

// A JPEG's frame header is found by walking its segments in the file, however much metadata
// comes first; other kinds have their headers in the first kilobytes, and are read further when
// they do not.
std::string PictureFileProblem(const fs::path& path, const ConvertOptions& convert,
                               PictureHeader& header) {
  constexpr size_t HeaderBytes = 256 * 1024;
  const std::string name = PathToUtf8(path);
  try {
    uint64_t size = 0;
    FileHandle file = OpenRegularFile(path, size);
    uint8_t kind[3] = {};
    if (std::fread(kind, 1, sizeof kind, file.get()) == sizeof kind && StartsLikeJpeg(kind, sizeof kind)) {
      header = JpegPictureHeader(ReadJpegFrame(FileBytesAt(file.get()), size), convert);
      return "";
    }
    std::vector<uint8_t> start(static_cast<size_t>(std::min<uint64_t>(size, HeaderBytes)));
    std::rewind(file.get());
    start.resize(start.empty() ? 0 : std::fread(start.data(), 1, start.size(), file.get()));
    if (std::ferror(file.get())) throw AppError("cannot read " + name);
    try {
      header = ReadPictureHeader(start, start.size() >= size, convert);
    } catch (const PictureHeaderIncomplete&) {
      header = ReadPictureHeader(ReadWholeFile(path), true, convert);
    }
    return "";
  } catch (const std::exception& error) {
    // A message from the file layer names the file already.
    const std::string message = error.what();
    return message.find(name) == std::string::npos ? name + ": " + message : message;
  }
}

namespace {

// What the build says of a picture that cannot be made: the message names it (a message from the
// file layer names the file already).
std::string PictureMessage(size_t index, const PictureSource& source, const std::string& error) {
  const std::string name = PathToUtf8(source.file);
  if (source.record) return "picture " + std::to_string(index + 1) + " of " + name + ": " + error;
  return error.find(name) == std::string::npos ? name + ": " + error : error;
}

// Writes one picture's record: a record copied as it is, or the prepared JPEG behind a record
// head of `form`. Counts it in the report.
void WriteRecord(PendingFile& to, const Prepared& prepared, RecordForm form, BuildReport& report) {
  if (!prepared.body.empty()) {
    to.WriteU32(static_cast<uint32_t>(prepared.body.size()));
    to.Write(prepared.body);
    ++report.kept;
    return;
  }
  const PreparedPicture& picture = prepared.picture;
  std::vector<uint8_t> head;
  AppendPictureRecordHead(head, picture.jpeg.size(), form);
  to.Write(head);
  to.Write(picture.jpeg);
  switch (picture.handling) {
    case PictureHandling::Kept: ++report.kept; break;
    case PictureHandling::Turned: ++report.turned; break;
    case PictureHandling::Encoded: ++report.encoded; break;
  }
}

// The fields before the records (preview, settings, sound) for the pictures stored.
std::vector<uint8_t> PackageHead(const ShowWrite& show, const std::vector<size_t>& stored,
                                 const std::vector<uint8_t>& firstJpeg) {
  PackageContents contents;
  contents.previewBitmap = show.preview(firstJpeg);
  contents.settingsText = show.settingsText(stored);
  contents.sound = show.sound;
  contents.pictureIndexField = static_cast<uint16_t>(ReadCount(IniFile(contents.settingsText)));
  // The package writer's own layout, with no record.
  return WriteScreensaverFile(show.engine, contents);
}

void CheckCount(const ShowWrite& show, size_t stored) {
  if (stored > show.limits.pictures && show.countLimited) throw AppError(TooManyPicturesMessage(stored, show.limits));
}

void CheckBytes(const ShowWrite& show, uint64_t pictureBytes) {
  if (pictureBytes > show.limits.pictureStreamBytes) {
    throw AppError(TooLargeMessage(pictureBytes, show.limits) + "; nothing was written. " + show.tooLargeAdvice);
  }
}

// Every picture is ready: kept in the cache for these options, or a record copied as it is.
bool AllReady(const ShowWrite& show) {
  if (!show.cache || show.skipBad || show.pictures.empty()) return false;
  for (const ShowSource& item : show.pictures) {
    if (item.source.record ? item.shrink : item.fitWidth > 0 || !show.cache->Has(item.source.file, show.convert)) return false;
  }
  return true;
}

// A show whose pictures are all ready is written straight into the file, without a spool: no
// picture can turn out unreadable and be left out, so the settings text names them all before
// the first record is written. (One that fails after all stops the save; nothing is committed.)
BuildReport WriteReadyShow(const ShowWrite& show) {
  auto cancelled = [&] { return show.cancel && show.cancel->load(); };
  BuildReport report;
  report.pictures = show.pictures.size();
  CheckCount(show, show.pictures.size());
  std::vector<size_t> stored(show.pictures.size());
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = i;
  // Every picture is read as it is (a cache entry or a record): two readers keep the writer fed,
  // so reading one picture overlaps writing the one before.
  SpareMemory spare;
  OrderedPipeline<Prepared> pipeline(show.pictures.size(), 2, 4, [&](size_t i) {
    if (cancelled()) return Prepared();
    return PrepareSource(show.pictures[i], show.convert, show.cache, &spare);
  });
  Prepared first = pipeline.Take(0);
  if (cancelled()) throw SaveCancelled();
  if (!first.error.empty()) throw AppError(PictureMessage(0, show.pictures[0].source, first.error));
  const std::vector<uint8_t> head = PackageHead(show, stored, first.picture.jpeg);
  std::optional<PendingFile> own;
  PendingFile& out = show.into ? *show.into : own.emplace(show.output);
  const uint64_t start = out.Written();
  out.Write(head);
  const uint64_t records = out.Written();
  for (size_t i = 0; i < show.pictures.size(); ++i) {
    if (cancelled()) throw SaveCancelled();
    Prepared prepared = i == 0 ? std::move(first) : pipeline.Take(i);
    if (cancelled()) throw SaveCancelled();
    const PictureSource& source = show.pictures[i].source;
    if (!prepared.error.empty()) throw AppError(PictureMessage(i, source, prepared.error));
    if (prepared.made) show.cache->Keep(source.file, show.convert, prepared.picture);  // its entry had gone
    WriteRecord(out, prepared, source.record ? source.form : show.forms[i % show.forms.size()], report);
    if (i == 0 && show.firstJpeg) *show.firstJpeg = prepared.picture.jpeg;
    spare.Give(std::move(prepared.picture.jpeg));
    if (show.progress) show.progress(i + 1, show.pictures.size(), out.Written() - records);
  }
  CheckBytes(show, out.Written() - records);
  report.bytes = out.Written() - start;
  if (own) own->Commit();
  return report;
}

// Pictures made by a save go into the cache once the file is written: their JPEGs are read back
// from the spool, where they lie at `offset`.
struct MadePicture {
  size_t index;
  uint64_t offset;
  size_t length;            // of its JPEG in the spool (none for a picture stored as it is)
  PreparedPicture picture;  // all but the JPEG
};

void KeepMadePictures(const ShowWrite& show, std::FILE* spool, std::vector<MadePicture>& made) {
  // One piece of memory for every JPEG read back, in turn.
  std::vector<uint8_t> memory;
  for (MadePicture& entry : made) {
    PreparedPicture& picture = entry.picture;
    const fs::path& file = show.pictures[entry.index].source.file;
    if (picture.handling == PictureHandling::Kept) {
      show.cache->Keep(file, show.convert, picture);
      continue;
    }
    memory.resize(entry.length);
    if (std::fseek(spool, static_cast<long>(entry.offset), SEEK_SET) != 0 ||
        std::fread(memory.data(), 1, memory.size(), spool) != memory.size()) {
      return;  // the cache is only a shortcut
    }
    picture.jpeg.swap(memory);
    show.cache->Keep(file, show.convert, picture);
    picture.jpeg.swap(memory);
  }
}

}  // namespace

BuildReport WriteShow(const ShowWrite& show) {
  if (AllReady(show)) return WriteReadyShow(show);
  BuildReport report;
  report.pictures = show.pictures.size();
  auto cancelled = [&] { return show.cancel && show.cancel->load(); };
  // Picture records go to a spool file first: the settings text before them names only the
  // pictures that turned out readable.
  PendingFile spool(show.output, "records");
  std::vector<size_t> stored;
  std::vector<uint8_t> firstJpeg;
  std::vector<MadePicture> made;
  {
    const unsigned jobs = show.jobs ? show.jobs : std::max(1u, std::thread::hardware_concurrency());
    // Pictures are made at once only while what they cost, with the file each is read from,
    // stays within the program's decode budget, which other decodes in the program share.
    const auto cost = [&](size_t i) {
      const ShowSource& item = show.pictures[i];
      if (item.source.record) return item.source.length + (item.shrink ? item.decodeBytes : 0);
      std::error_code error;
      const uint64_t file = fs::file_size(item.source.file, error);
      return item.decodeBytes + (error ? 0 : file);
    };
    OrderedPipeline<Prepared> pipeline(show.pictures.size(), jobs, 2 * size_t(jobs), [&](size_t i) {
      if (cancelled()) return Prepared();
      DecodeReservation reserved(ProgramDecodeBudget(), cost(i));
      return PrepareSource(show.pictures[i], show.convert, show.cache);
    }, cost, ProgramDecodeBudget().Total());
    for (size_t i = 0; i < show.pictures.size(); ++i) {
      Prepared prepared = pipeline.Take(i);
      if (cancelled()) throw SaveCancelled();
      const PictureSource& source = show.pictures[i].source;
      if (!prepared.error.empty()) {
        const std::string message = PictureMessage(i, source, prepared.error);
        if (!show.skipBad) throw AppError(message);
        if (show.leftOut) show.leftOut(message);
        ++report.skipped;
        continue;
      }
      PreparedPicture& picture = prepared.picture;
      const RecordForm form = source.record ? source.form : show.forms[stored.size() % show.forms.size()];
      if (prepared.made && show.cache) {
        // The JPEG follows its record head in the spool; it is read back from there later.
        std::vector<uint8_t> recordHead;
        AppendPictureRecordHead(recordHead, picture.jpeg.size(), form);
        const uint64_t at = spool.Written() + recordHead.size();
        made.push_back({i, at, picture.handling == PictureHandling::Kept ? 0 : picture.jpeg.size(),
                        PreparedPicture{{}, picture.width, picture.height, picture.handling}});
      }
      WriteRecord(spool, prepared, form, report);
      if (stored.empty()) firstJpeg = std::move(picture.jpeg);
      stored.push_back(i);
      if (show.progress) show.progress(i + 1, show.pictures.size(), spool.Written());
    }
  }
  if (stored.empty()) throw AppError("no picture could be read; nothing was written");
  CheckCount(show, stored.size());
  CheckBytes(show, spool.Written());
  const std::vector<uint8_t> head = PackageHead(show, stored, firstJpeg);

  if (cancelled()) throw SaveCancelled();
  std::optional<PendingFile> own;
  PendingFile& out = show.into ? *show.into : own.emplace(show.output);
  out.Write(head);
  if (std::fseek(spool.Get(), 0, SEEK_SET) != 0) throw AppError("cannot read back the spooled pictures");
  CopyBytes(spool.Get(), out.Get(), spool.Written(), PathToUtf8(out.Target()));
  if (own) own->Commit();
  if (show.firstJpeg) *show.firstJpeg = std::move(firstJpeg);
  report.bytes = head.size() + spool.Written();
  // The file is in place; what was made for it is kept for the next save.
  KeepMadePictures(show, spool.Get(), made);
  return report;
}

std::string ColorText(uint8_t red, uint8_t green, uint8_t blue) {
  char text[16];
  std::snprintf(text, sizeof text, "$00%02X%02X%02X", blue, green, red);
  return text;
}

bool ColorRgb(const std::string& text, uint8_t rgb[3]) {
  rgb[0] = rgb[1] = rgb[2] = 0;
  ColorValue color = 0;
  try {
    color = ParseColor(text);
  } catch (const AppError&) {
    return false;
  }
  if (color & 0xFF000000u) return false;
  rgb[0] = static_cast<uint8_t>(color);
  rgb[1] = static_cast<uint8_t>(color >> 8);
  rgb[2] = static_cast<uint8_t>(color >> 16);
  return true;
}
