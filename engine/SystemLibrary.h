#pragma once
// Paths of the Windows password services, which are loaded at run time from the system directory.
#include <cstdint>
#include <optional>
#include <string>

constexpr const char* kPasswordCheckLibrary = "PASSWORD.CPL";
constexpr const char* kPasswordChangeLibrary = "MPR.DLL";

// Characters of the buffer handed to the system-directory query, terminating NUL included.
constexpr uint32_t kSystemDirectoryBufferSize = 260;

// The system directory, one backslash unless the directory is empty or already ends in one, and
// the file name.
std::string SystemLibraryPath(const std::string& systemDirectory, const char* fileName);

// The library path from the answer of the system-directory query: buffer holds what the query
// wrote into kSystemDirectoryBufferSize characters and reportedLength is what it returned. A
// reported 0 (the directory could not be fetched) gives the bare file name. A directory too long
// for the buffer (the query then reports the size it needs and writes nothing usable) gives no
// path: nothing should be loaded from a directory that is not known.
std::optional<std::string> SystemLibraryPathFromQuery(const char* buffer, uint32_t reportedLength,
                                                      const char* fileName);
