#pragma once
// Text conversions at the edge of the Win32 API. The program's own texts are UTF-8 in the
// source and go to the W API as UTF-16; texts read from packages are in the system's ANSI
// code page and are converted with it.
#include <string>

std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
std::wstring AnsiToWide(const std::string& text);
bool IsValidUtf8(const std::string& text);

// Full path of the running program, and the directory part of it ending with a backslash.
std::wstring ProgramPath();
std::wstring DirectoryOf(const std::wstring& path);
