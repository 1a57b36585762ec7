#include "FileIo.h"

#include "WriteError.h"

#include <base/AppError.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

fs::path PathFromUtf8(const std::string& text) { return fs::u8path(text); }

std::string PathToUtf8(const fs::path& path) { return path.u8string(); }

FileHandle OpenFile(const fs::path& path, const char* mode) {
#ifdef _WIN32
  std::wstring wideMode(mode, mode + std::strlen(mode));
  return FileHandle(_wfopen(path.c_str(), wideMode.c_str()));
#else
  return FileHandle(std::fopen(path.c_str(), mode));
#endif
}

namespace {

std::string Reason(const fs::path& path) {
  std::error_code error;
  if (fs::is_directory(path, error)) return "it is a folder";
  if (!fs::exists(path, error)) return "no such file";
  return errno ? std::strerror(errno) : "read error";
}

// The failure the system reported last for a write to `target`, in plain words: taken at once,
// before anything else can change the error. On Windows the system's own code says more than the
// C runtime's errno, which maps a full disk to "Invalid argument" under some systems.
std::string WriteFailureNow(const fs::path& target, uint64_t tried = 0) {
  const int error = errno;
  WriteFailure failure = WriteFailure::Other;
  std::string text = error ? std::strerror(error) : "it cannot be written";
#ifdef _WIN32
  const DWORD code = GetLastError();
  failure = WriteFailureOfWindowsError(code);
  if (failure == WriteFailure::Other && code != 0) text = "system error " + std::to_string(code);
#endif
  if (failure == WriteFailure::Other) failure = WriteFailureOfErrno(error);
  failure = ExplainByFreeSpace(failure, FreeSpaceFor(target), tried);
  return WriteFailureText(target, failure, text);
}

[[noreturn]] void FailToWrite(const fs::path& target, uint64_t tried = 0) {
  throw AppError(WriteFailureNow(target, tried));
}

[[noreturn]] void FailToRead(const fs::path& path, const std::string& reason) {
  throw AppError("cannot read " + PathToUtf8(path) + ": " + reason);
}

// What a file of this type is, for the message that refuses it; empty for a regular file.
std::string SpecialKind(fs::file_type type) {
  switch (type) {
    case fs::file_type::regular: return "";
    case fs::file_type::directory: return "it is a folder";
    case fs::file_type::character:
    case fs::file_type::block: return "it is not a regular file (a device)";
    case fs::file_type::fifo: return "it is not a regular file (a FIFO)";
    case fs::file_type::socket: return "it is not a regular file (a socket)";
    default: return "it is not a regular file";
  }
}

#ifndef _WIN32
fs::file_type TypeOfMode(mode_t mode) {
  if (S_ISREG(mode)) return fs::file_type::regular;
  if (S_ISDIR(mode)) return fs::file_type::directory;
  if (S_ISCHR(mode)) return fs::file_type::character;
  if (S_ISBLK(mode)) return fs::file_type::block;
  if (S_ISFIFO(mode)) return fs::file_type::fifo;
  if (S_ISSOCK(mode)) return fs::file_type::socket;
  return fs::file_type::unknown;
}
#endif

void ReadUpTo(const fs::path& path, uint64_t limit, bool whole, std::vector<uint8_t>& bytes) {
  uint64_t size = 0;
  FileHandle file = OpenRegularFile(path, size);
  if (whole && size > MaxWholeFileBytes) {
    FailToRead(path, "it is " + std::to_string(size) + " bytes, more than a package can hold (" +
                         std::to_string(MaxWholeFileBytes) + ")");
  }
  // The size the handle had when opened bounds the read: a file that grows meanwhile is read
  // only that far, one that shrinks gives what is there.
  bytes.resize(static_cast<size_t>(std::min(size, limit)));
  errno = 0;
  size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file.get());
  if (std::ferror(file.get())) FailToRead(path, Reason(path));
  bytes.resize(got);
}

std::vector<uint8_t> ReadUpTo(const fs::path& path, uint64_t limit, bool whole) {
  std::vector<uint8_t> bytes;
  ReadUpTo(path, limit, whole, bytes);
  return bytes;
}

}  // namespace

FileHandle OpenRegularFile(const fs::path& path, uint64_t& size) {
  errno = 0;
#ifdef _WIN32
  // Named pipes and devices have names of their own (\\.\pipe\..., NUL, CON): the path's
  // status names them before anything is opened.
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!error && status.type() != fs::file_type::regular) {
    if (status.type() == fs::file_type::not_found) FailToRead(path, "no such file");
    FailToRead(path, SpecialKind(status.type()));
  }
  FileHandle file = OpenFile(path, "rb");
  if (!file) FailToRead(path, Reason(path));
  struct _stati64 info {};
  if (_fstati64(_fileno(file.get()), &info) != 0) FailToRead(path, Reason(path));
  if ((info.st_mode & _S_IFMT) != _S_IFREG) FailToRead(path, "it is not a regular file (a device)");
  size = static_cast<uint64_t>(info.st_size);
  return file;
#else
  // Without O_NONBLOCK, opening a FIFO waits for a writer, perhaps for ever.
  int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    // A socket cannot be opened at all: its type, not "No such device or address", tells why.
    std::error_code error;
    const std::string kind = SpecialKind(fs::status(path, error).type());
    FailToRead(path, !error && !kind.empty() ? kind : Reason(path));
  }
  struct stat info {};
  const std::string problem =
      fstat(descriptor, &info) != 0 ? Reason(path) : SpecialKind(TypeOfMode(info.st_mode));
  if (!problem.empty()) {
    close(descriptor);
    FailToRead(path, problem);
  }
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  FileHandle file(fdopen(descriptor, "rb"));
  if (!file) {
    close(descriptor);
    FailToRead(path, Reason(path));
  }
  size = static_cast<uint64_t>(info.st_size);
  return file;
#endif
}

void RefuseSpecialFile(const fs::path& path) {
  std::error_code error;
  const fs::file_type type = fs::status(path, error).type();
  if (error || type == fs::file_type::not_found) return;
  const std::string kind = SpecialKind(type);
  if (!kind.empty()) FailToRead(path, kind);
}

std::vector<uint8_t> ReadWholeFile(const fs::path& path) { return ReadUpTo(path, UINT64_MAX, true); }

void ReadWholeFile(const fs::path& path, std::vector<uint8_t>& into) { ReadUpTo(path, UINT64_MAX, true, into); }

std::vector<uint8_t> ReadFileStart(const fs::path& path, size_t limit) { return ReadUpTo(path, limit, false); }

void WriteBytes(std::FILE* file, const void* data, size_t size, const std::string& what) {
  errno = 0;
  if (size > 0 && std::fwrite(data, 1, size, file) != size) FailToWrite(PathFromUtf8(what), size);
}

void CopyBytes(std::FILE* from, std::FILE* to, uint64_t count, const std::string& what) {
  std::vector<uint8_t> chunk(1 << 20);
  while (count > 0) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), count));
    if (std::fread(chunk.data(), 1, want, from) != want) throw AppError("cannot read back " + what);
    WriteBytes(to, chunk.data(), want, what);
    count -= want;
  }
}

namespace {

// The temporary files that exist right now, for the interruption handler: a fixed table of
// pointers, since a signal handler may neither allocate nor take locks. A file beyond the table's
// room is still removed on every normal way out, only not on an interruption.
using PathChar = fs::path::value_type;
std::array<std::atomic<const PathChar*>, 64> pendingPaths;

void RemovePendingFiles() {
  for (auto& slot : pendingPaths) {
    if (const PathChar* path = slot.exchange(nullptr)) {
#ifdef _WIN32
      DeleteFileW(path);
#else
      unlink(path);
#endif
    }
  }
}

#ifdef _WIN32
// Ctrl+C, Ctrl+Break and closing the console window: the files go (they are open with delete
// sharing, so they vanish when the process's handles close), then the default handling ends
// the process.
BOOL WINAPI OnConsoleEvent(DWORD) {
  RemovePendingFiles();
  return FALSE;
}
#else
// SIGINT, SIGTERM and SIGHUP: the files go, then the signal ends the process as it would have.
void OnTerminatingSignal(int signal) {
  RemovePendingFiles();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}
#endif

void WatchForInterruptions() {
  static std::once_flag once;
  std::call_once(once, [] {
#ifdef _WIN32
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = OnTerminatingSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
#endif
  });
}

void RegisterPending(const fs::path& path) {
  for (auto& slot : pendingPaths) {
    const PathChar* empty = nullptr;
    if (slot.compare_exchange_strong(empty, path.c_str())) return;
  }
}

void UnregisterPending(const fs::path& path) {
  for (auto& slot : pendingPaths) {
    const PathChar* mine = path.c_str();
    if (slot.compare_exchange_strong(mine, nullptr)) return;
  }
}

#ifdef _WIN32
// Sets or clears the mark that makes the system delete the file when its last handle closes.
bool MarkForDeletion(HANDLE handle, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}
#endif

// A new file for writing and reading back. On Windows it is opened with delete sharing, so that
// the interruption handler can remove it while it is open, and marked for deletion at once: should
// the process end without a word (killed from the Task Manager, the power cut), the system deletes
// the file when it closes the handle, so nothing part-written stays beside the target. Commit
// takes the mark off just before the file is renamed into place.
FileHandle CreateTemporary(const fs::path& path) {
#ifdef _WIN32
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
    return nullptr;
  }
  if (!MarkForDeletion(handle, true)) {
    CloseHandle(handle);
    DeleteFileW(path.c_str());
    errno = EACCES;
    return nullptr;
  }
  int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_RDWR);
  if (descriptor < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  FileHandle file(_fdopen(descriptor, "w+b"));
  if (!file) _close(descriptor);
  return file;
#else
  return OpenFile(path, "w+b");
#endif
}

}  // namespace

PendingFile::PendingFile(fs::path target, const char* tag) : target_(std::move(target)) {
  fs::path name = target_.filename();
  name += PathFromUtf8(".picpack-" + std::to_string(
#ifdef _WIN32
      GetCurrentProcessId()
#else
      getpid()
#endif
      ) + "." + tag);
  temporary_ = target_.parent_path() / name;
  WatchForInterruptions();
  RegisterPending(temporary_);
  errno = 0;
  file_ = CreateTemporary(temporary_);
  if (!file_) {
    const std::string reason = WriteFailureNow(target_);
    UnregisterPending(temporary_);
    throw AppError(reason);
  }
}

PendingFile::~PendingFile() {
  if (committed_) return;
  file_.reset();
  UnregisterPending(temporary_);
  std::error_code ignored;
  fs::remove(temporary_, ignored);
}

void PendingFile::Write(const void* data, size_t size) {
  WriteBytes(file_.get(), data, size, PathToUtf8(target_));
  written_ += size;
}

void PendingFile::WriteU32(uint32_t value) {
  uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                      static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  Write(bytes, 4);
}

void PendingFile::Commit() {
  errno = 0;
  if (std::fflush(file_.get()) != 0) FailToWrite(target_);
#ifdef _WIN32
  // The finished file must outlive its handle now.
  if (!MarkForDeletion(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file_.get()))), false)) {
    FailToWrite(target_);
  }
#endif
  file_.reset();
  UnregisterPending(temporary_);
#ifdef _WIN32
  // Replaces an existing target in one step, as careful installers do.
  errno = 0;
  if (!MoveFileExW(temporary_.c_str(), target_.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    FailToWrite(target_);
  }
#else
  std::error_code error;
  fs::rename(temporary_, target_, error);
  if (error) {
    errno = error.value();
    FailToWrite(target_);
  }
#endif
  committed_ = true;
}

uint64_t PhysicalMemoryBytes() {
#ifdef _WIN32
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (GlobalMemoryStatusEx(&status) && status.ullTotalPhys > 0) return status.ullTotalPhys;
#else
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages > 0 && pageSize > 0) return uint64_t(pages) * uint64_t(pageSize);
#endif
  return uint64_t{4} << 30;
}

fs::path ProgramFolder() {
#ifdef _WIN32
  std::wstring buffer(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  buffer.resize(length);
  return fs::path(buffer).parent_path();
#else
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::current_path() : self.parent_path();
#endif
}
