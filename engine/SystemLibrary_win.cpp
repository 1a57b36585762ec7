/*
 * Picks the load call by whether the path names a directory or drive.
 */
#include "engine/SystemLibrary_win.h"

HMODULE LoadSystemLibrary(const std::string& path) {
  if (path.find_first_of("\\/:") == std::string::npos) {
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  }
  return LoadLibraryA(path.c_str());
}
