#pragma once
// The name of the installer's temporary file in the Windows directory: a pattern of its own,
// "~PicShowSetup" + 8 upper-case hexadecimal digits + ".tmp", so that a file left by an
// installer that was killed or lost its power can be known at the next install and removed,
// and no other program's file is ever taken for one.
#include <cstdint>
#include <string>
#include <string_view>

// The temporary file name for `number`.
std::wstring SetupTemporaryName(uint32_t number);

// True only for a name SetupTemporaryName makes, exactly (case included).
bool IsSetupTemporaryName(std::wstring_view name);

// The search pattern that finds candidates (each is then checked with IsSetupTemporaryName,
// since the system's wildcards also match short names and other lengths).
inline constexpr wchar_t kSetupTemporaryPattern[] = L"~PicShowSetup*.tmp";
