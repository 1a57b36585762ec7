#pragma once
// Reading finished screensaver and setup files the way the engine and the installer read them,
// with the same readers: inspect (what the engine would read and meet), extract (the parts back
// as files) and rewrap (the same package behind this engine).
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <package/ByteSource.h>
#include <package/JpegDecoder.h>

// A part of another source, seen as a whole source: the screensaver inside a setup file.
class PartByteSource final : public ByteSource {
 public:
  PartByteSource(const ByteSource& base, uint64_t offset, uint64_t size)
      : base_(base), offset_(offset), size_(size) {}
  uint64_t Size() const override { return size_; }
  void ReadAt(uint64_t offset, void* out, size_t count) const override {
    if (offset > size_ || count > size_ - offset) FailStreamRead();
    base_.ReadAt(offset_ + offset, out, count);
  }

 private:
  const ByteSource& base_;
  uint64_t offset_, size_;
};

enum class PackageFileKind { Screensaver, Setup };

// A setup file is one whose lengths add up to its size, or, one cut short or grown, whose program
// is the installer (its version resource's internal name); anything else that is long enough is
// taken as a screensaver. Fails with AppError naming `name` for a file too short to be either.
PackageFileKind KindOfPackageFile(const ByteSource& file, const std::string& name);

// A finished file to read at offsets. Anything but a regular file is refused before it is
// opened, so a FIFO cannot keep the reader waiting nor a device feed it for ever.
FileByteSource OpenPackageFile(const std::string& path);

// File offset of the first picture record, found the way the slideshow finds it. Fails with
// "Stream read error" for a negative sound length or a start past the end of the file.
uint64_t PictureRecordsStart(const ByteSource& file);

// Writes the parts of a screensaver (or of a setup file and the screensaver it carries) into the
// folder: preview.bmp, settings.ini, sound.wav, pictures/0001.jpg, ...; for a setup file also
// logo.bmp, title.txt and payload/<its file name>. Only the records the show reaches that hold a
// JPEG are written; each one left out is named in `problems`. `command` is the picpack command
// that builds the same package from the parts.
struct ExtractReport {
  std::string command;
  std::vector<std::string> problems;
};
ExtractReport ExtractFile(const std::string& path, const std::string& folder);

// Writes newPath: the package of oldPath behind the engine (default: PicShow.scr beside the
// program). For a setup file the screensaver inside is rewrapped, and the installer is replaced by
// `setup` (default: Setup.exe beside the program, when there is one). Returns true when the
// installer was replaced too. Only a file whose package reads as one is rewrapped.
struct RewrapOptions {
  std::string oldPath, newPath, engine, setup;
};
bool RewrapFile(const RewrapOptions& options);

// The report of `inspect` for a file already open: what the engine (or the installer) reads, in
// its order, with texts shown from `codePage`, and the problems it would meet. Pictures are read
// by their headers; with `decode`, every picture the show reaches is also decoded as the engine
// would. Returns 0 when there are no problems, 1 when there are; fails (AppError) only for a file
// too short to be either kind.
// The JPEG inside a record body: behind the header form's 12 bytes, as long as its J says within
// the body (nothing of a header cut short), or the whole bare body.
std::vector<uint8_t> RecordJpeg(std::vector<uint8_t> body);

// The first bytes of a record body read for its headers: the JFIF header and the JPEG's headers
// lie within them in all but pictures with very large metadata.
inline constexpr uint64_t RecordHeadBytes = 256 * 1024;

// The pixel size of the record body of `length` bytes at `offset` in the source, from `head`, its
// first bytes (RecordHeadBytes or more); the whole body is read only when the headers reach
// further or are broken. Fails exactly as PictureRecordSize on the whole body does.
PictureSize RecordPictureSize(const ByteSource& source, uint64_t offset, uint32_t length,
                              const std::vector<uint8_t>& head);

// The problems of the report, one line each ("where: \"what\""), the report itself written to
// `out` without its closing summary. Fails as InspectFile does.
std::vector<std::string> InspectFindings(const ByteSource& file, const std::string& name, int codePage,
                                         std::ostream& out, bool decode = false);
int InspectFile(const ByteSource& file, const std::string& name, int codePage, std::ostream& out,
                bool decode = false);
