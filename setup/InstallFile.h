#pragma once
// The installation's file work: reading the payload carried by the running setup file, and
// replacing the installed screensaver so that a failure never leaves a truncated one behind.
#include <windows.h>

#include <memory>
#include <string>

#include "package/ByteSource.h"
#include "package/SetupPackage.h"

// The running setup file, opened for reading with others allowed to read and write it.
class InstallSource {
 public:
  // Fails with "Cannot open file <path>".
  void Open();
  // Finds the payload and its file name from the end of the file. Fails when the file is cut
  // short or damaged (SetupDamagedError), when the package carries no payload, or when the name
  // is not a plain file name.
  void LocatePayload();
  const std::wstring& FileName() const { return fileName_; }
  const SetupPayload& Payload() const { return payload_; }
  const ByteSource& Source() const { return *source_; }
  void Close() { source_.reset(); }

 private:
  std::unique_ptr<FileByteSource> source_;
  SetupPayload payload_;
  std::wstring fileName_;
};

// The Windows directory, however long it is.
std::wstring WindowsDirectory();

// A new screensaver file written beside its target under a temporary name, and moved over the
// target only once it is complete. Until Commit succeeds the target is untouched; a file that
// is not committed is deleted.
class InstallFile {
 public:
  // Creates the temporary file. Fails with "Cannot create file <target>" (and the system's
  // reason) when the target may not be replaced or the directory may not be written.
  explicit InstallFile(std::wstring target);
  InstallFile(const InstallFile&) = delete;
  InstallFile& operator=(const InstallFile&) = delete;
  ~InstallFile();

  // Copies the payload: "Stream read error" when the setup file ends early, "Stream write error"
  // when the disk does not take the bytes.
  void CopyFrom(const InstallSource& source);
  // Flushes the file and moves it over the target.
  void Commit();

 private:
  void Discard();
  // Sets or clears the temporary file's delete-on-close mark; false when the system refuses.
  bool MarkForDeletion(bool remove);

  std::wstring target_;
  std::wstring temporary_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

// SYSTEM.INI [boot] SCRNSAVE.EXE = target, then the screensaver switched on (not written to the
// user profile, not broadcast). Fails with "Unable to write to SYSTEM.INI".
void MakeCurrentScreensaver(const std::wstring& target);

// Starts the Display Properties control panel; any failure is ignored.
void OpenDisplayProperties();
