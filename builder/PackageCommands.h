#pragma once
// Subcommands that read finished files: `inspect` (what the engine would read and meet),
// `extract` (the parts back as files) and `rewrap` (the same package behind this engine).
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <package/ByteSource.h>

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

int RunInspectCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunExtractCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunRewrapCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The report of `inspect` for a file already open: what the engine (or the installer) reads, in
// its order, with texts shown from `codePage`, and the problems it would meet. Pictures are read
// by their headers; with `decode`, every picture the show reaches is also decoded as the engine
// would. Returns 0 when there are no problems, 1 when there are; fails (AppError) only for a file
// too short to be either kind.
// The problems of the report, one line each ("where: \"what\""), the report itself written to
// `out` without its closing summary. Fails as InspectFile does.
std::vector<std::string> InspectFindings(const ByteSource& file, const std::string& name, int codePage,
                                         std::ostream& out, bool decode = false);
int InspectFile(const ByteSource& file, const std::string& name, int codePage, std::ostream& out,
                bool decode = false);
