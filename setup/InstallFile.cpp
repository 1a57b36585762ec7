#include "setup/InstallFile.h"

#include <algorithm>
#include <vector>

#include "base/AppError.h"
#include "setup/TemporaryName.h"
#include "ui/WinText.h"

namespace {

// The system's text for an error code, without its trailing period and line break.
std::string SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text ? text : L"", n);
  LocalFree(text);
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' ||
                              message.back() == L'.' || message.back() == L' ')) {
    message.pop_back();
  }
  return WideToUtf8(message);
}

[[noreturn]] void FailCreate(const std::wstring& target, DWORD error) {
  std::string message = "Cannot create file " + WideToUtf8(target);
  std::string reason = SystemMessage(error);
  if (!reason.empty()) message += ". " + reason;
  throw AppError(message);
}

// A directory fetched with the system's two-call pattern: the first call says the size.
template <typename Fetch>
std::wstring FetchDirectory(Fetch fetch) {
  std::wstring directory(MAX_PATH, L'\0');
  for (;;) {
    UINT n = fetch(directory.data(), static_cast<UINT>(directory.size()));
    if (n == 0) return std::wstring();
    if (n < directory.size()) {
      directory.resize(n);
      return directory;
    }
    directory.resize(n);
  }
}

constexpr size_t kCopyChunk = 1 << 20;

// Deletes the installer's temporary files that an earlier run left in directory (killed, or the
// machine lost its power before the system could delete them). Only names of the installer's
// own pattern are touched, only plain files, and a file another installer is writing right now
// is open without delete sharing, so it stays.
void RemoveLeftTemporaryFiles(const std::wstring& directory) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW((directory + L"\\" + kSetupTemporaryPattern).c_str(),
                                   FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const DWORD notPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    if ((found.dwFileAttributes & notPlain) == 0 && IsSetupTemporaryName(found.cFileName)) {
      DeleteFileW((directory + L"\\" + found.cFileName).c_str());
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

void InstallSource::Open() { source_ = std::make_unique<FileByteSource>(ProgramPath()); }

void InstallSource::LocatePayload() {
  if (SetupFileIsIncomplete(*source_)) throw AppError(SetupDamagedError);
  payload_ = LocateSetupPayload(*source_);
  fileName_ = AnsiToWide(payload_.fileName);
  if (!IsPlainFileName(WideToUtf8(fileName_))) {
    throw AppError("The file name \"" + WideToUtf8(fileName_) +
                   "\" in this setup file is not a plain file name; nothing was installed");
  }
}

std::wstring WindowsDirectory() {
  return FetchDirectory([](wchar_t* buffer, UINT size) { return GetWindowsDirectoryW(buffer, size); });
}

InstallFile::InstallFile(std::wstring target) : target_(std::move(target)) {
  // A target that exists must be one we may replace (not read-only, not a directory); checked
  // before anything is written.
  const DWORD attributes = GetFileAttributesW(target_.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) FailCreate(target_, ERROR_ACCESS_DENIED);
    if (attributes & FILE_ATTRIBUTE_READONLY) FailCreate(target_, ERROR_ACCESS_DENIED);
  }
  const std::wstring directory = target_.substr(0, target_.find_last_of(L'\\'));
  RemoveLeftTemporaryFiles(directory);
  // A new file of the installer's own name pattern in the target's directory, so the final move
  // stays on one volume and a file left by a killed run is known at the next install.
  uint32_t number = GetTickCount() ^ (GetCurrentProcessId() << 16);
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt, ++number) {
    temporary_ = directory + L"\\" + SetupTemporaryName(number);
    file_ = CreateFileW(temporary_.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    error = file_ == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
  }
  if (file_ == INVALID_HANDLE_VALUE) {
    temporary_.clear();
    FailCreate(target_, error);
  }
  // Marked for deletion while it is written: should the installer be ended in the middle of the
  // copy (killed, the session ended), the system deletes the file when its handle closes, and no
  // part-written copy stays in the Windows directory. Commit takes the mark off.
  MarkForDeletion(true);
}

bool InstallFile::MarkForDeletion(bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(file_, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

InstallFile::~InstallFile() { Discard(); }

void InstallFile::Discard() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
  if (!temporary_.empty()) DeleteFileW(temporary_.c_str());
  temporary_.clear();
}

void InstallFile::CopyFrom(const InstallSource& source) {
  const SetupPayload& payload = source.Payload();
  std::vector<uint8_t> buffer(std::min<size_t>(kCopyChunk, payload.payloadLength));
  for (uint64_t done = 0; done < payload.payloadLength;) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(buffer.size(), payload.payloadLength - done));
    source.Source().ReadAt(payload.payloadOffset + done, buffer.data(), count);
    DWORD written = 0;
    if (!WriteFile(file_, buffer.data(), static_cast<DWORD>(count), &written, nullptr) ||
        written != count) {
      throw AppError("Stream write error");
    }
    done += count;
  }
}

void InstallFile::Commit() {
  if (!FlushFileBuffers(file_)) throw AppError("Stream write error");
  if (!MarkForDeletion(false)) FailCreate(target_, GetLastError());
  CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
  if (!MoveFileExW(temporary_.c_str(), target_.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // For example a running screensaver that holds the old file: the old file stays as it was.
    FailCreate(target_, GetLastError());
  }
  temporary_.clear();
}

void MakeCurrentScreensaver(const std::wstring& target) {
  if (!WritePrivateProfileStringW(L"boot", L"SCRNSAVE.EXE", target.c_str(), L"SYSTEM.INI")) {
    throw AppError("Unable to write to SYSTEM.INI");
  }
  SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, 1, nullptr, 0);
}

void OpenDisplayProperties() {
  try {
    // Rundll32 from the system directory by its full path: a bare name would be looked up in the
    // setup file's own directory first (often the downloads folder), where any program of that
    // name would run with the installer's rights.
    const std::wstring system =
        FetchDirectory([](wchar_t* buffer, UINT size) { return GetSystemDirectoryW(buffer, size); });
    if (system.empty()) return;
    const std::wstring program = system + L"\\rundll32.exe";
    std::wstring command = L"\"" + program + L"\" shell32.dll,Control_RunDLL Desk.cpl";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       system.c_str(), &startup, &process)) {
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
  } catch (...) {
    // Opening the Display Properties is a convenience; the installation has succeeded.
  }
}
