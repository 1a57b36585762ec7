#pragma once
// Text conversions at the edge of the Win32 API. The program's own texts are UTF-8 in the
// source and go to the W API as UTF-16; texts read from packages are in the system's ANSI
// code page and are converted with it, unless the package names another code page.
#include <cstdint>
#include <string>

std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
std::wstring AnsiToWide(const std::string& text);
// Text in code page `codePage` (0: the system's ANSI code page, 65001: UTF-8).
std::wstring CodePageToWide(uint32_t codePage, const std::string& text);
// Whether the system can convert text from this code page.
bool IsConvertibleCodePage(uint32_t codePage);
bool IsValidUtf8(const std::string& text);

// Full path of the running program, and the directory part of it ending with a backslash.
std::wstring ProgramPath();
std::wstring DirectoryOf(const std::wstring& path);
