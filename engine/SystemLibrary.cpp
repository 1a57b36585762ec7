/*
 * Builds a library's full path from the system directory, or no path when the query's answer did
 * not fit its buffer.
 */
#include <engine/SystemLibrary.h>

std::string SystemLibraryPath(const std::string& systemDirectory, const char* fileName) {
  std::string path = systemDirectory;
  if (!path.empty() && path.back() != '\\') path.push_back('\\');
  path += fileName;
  return path;
}

std::optional<std::string> SystemLibraryPathFromQuery(const char* buffer, uint32_t reportedLength,
                                                      const char* fileName) {
  // 259 is the longest length that fits, since the terminating NUL takes the last place.
  if (reportedLength >= kSystemDirectoryBufferSize) return std::nullopt;
  return SystemLibraryPath(std::string(buffer, reportedLength), fileName);
}
