#pragma once
// Files as picpack uses them: paths given as UTF-8 text (wide on Windows, through
// std::filesystem), only regular files read, and those by their size (never "until the end":
// a device, a FIFO or a socket is refused, so /dev/zero or a pipe cannot make picpack read or
// wait for ever), whole small files read into memory, large files copied in chunks, and output
// written to a temporary file beside the target and renamed into place only when complete.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// A path from UTF-8 text, and back.
fs::path PathFromUtf8(const std::string& text);
std::string PathToUtf8(const fs::path& path);

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file with a C stdio mode ("rb", "wb"); null when it cannot be opened.
FileHandle OpenFile(const fs::path& path, const char* mode);

// The most bytes ReadWholeFile takes: no part of a package can be larger (its picture stream is
// read with a signed 32-bit length), so a larger file is refused before any of it is read.
inline constexpr uint64_t MaxWholeFileBytes = 0x7FFFFFFF;

// Opens a file for reading when it is a regular file, links followed, and gives the size the
// open handle has. Fails with "cannot read <path>: <reason>": a missing file, a folder, or "it is
// not a regular file (a device)" for a device, a FIFO or a socket. A FIFO is opened without
// waiting for a writer.
FileHandle OpenRegularFile(const fs::path& path, uint64_t& size);
// Fails as OpenRegularFile does when the path names something other than a regular file (links
// followed), without opening it; a missing file passes, for the caller's own message.
void RefuseSpecialFile(const fs::path& path);

// The whole file, up to the size it has when opened. Fails as OpenRegularFile does, and when the
// file is larger than MaxWholeFileBytes.
std::vector<uint8_t> ReadWholeFile(const fs::path& path);
// The same into `into`, whose memory is reused when it has room: fresh memory of many MB costs
// more in page faults than reading a cached file into memory touched before.
void ReadWholeFile(const fs::path& path, std::vector<uint8_t>& into);
// At most `limit` bytes from the start of the file.
std::vector<uint8_t> ReadFileStart(const fs::path& path, size_t limit);

// Writes bytes to an open file; fails with "cannot write <what>" (disk full, ...).
void WriteBytes(std::FILE* file, const void* data, size_t size, const std::string& what);
// Copies `count` bytes from `from` (already positioned) to `to`, in chunks.
void CopyBytes(std::FILE* from, std::FILE* to, uint64_t count, const std::string& what);

// A file written under a temporary name in the target's own folder. Commit() flushes it and
// renames it onto the target; destroyed without Commit(), it deletes the temporary file and the
// target is left as it was. An interruption (Ctrl+C, SIGTERM, the console closed) removes the
// temporary file too; on Windows the file is also marked for deletion while it is written, so a
// process ended without a word (killed, the power cut) leaves nothing beside the target either.
// Failures name the target, the file the user asked for.
class PendingFile {
 public:
  explicit PendingFile(fs::path target, const char* tag = "tmp");
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  std::FILE* Get() const { return file_.get(); }
  const fs::path& Target() const { return target_; }
  void Write(const void* data, size_t size);
  void Write(const std::vector<uint8_t>& bytes) { Write(bytes.data(), bytes.size()); }
  void Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }
  void WriteU32(uint32_t value);
  uint64_t Written() const { return written_; }
  void Commit();

 private:
  fs::path target_, temporary_;
  FileHandle file_;
  uint64_t written_ = 0;
  bool committed_ = false;
};

// The machine's physical memory in bytes; 4 GB when the system does not say.
uint64_t PhysicalMemoryBytes();

// The folder of the running program, for the engine (PicShow.scr) and Setup.exe beside it.
fs::path ProgramFolder();
