#pragma once
// Loading the Windows password services from the system directory.
#include <windows.h>

#include <string>

// Loads the library at path. A bare file name (the system directory could not be fetched) is
// looked up in the system directory only, never along the search path, where a planted DLL of
// that name could be picked up.
HMODULE LoadSystemLibrary(const std::string& path);
