/*
 * Converts text between UTF-16 and byte code pages, and finds the program's own path. Both
 * converters call the API twice: once without a buffer to learn the length, then to fill a string
 * of that size. Only IsValidUtf8 asks for strict checking.
 */
#include "ui/WinText.h"

#include <windows.h>

namespace {

std::wstring ToWide(UINT codePage, const std::string& text) {
  // The API treats a length of 0 as an error, so empty text is answered here.
  if (text.empty()) return {};
  int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string FromWide(UINT codePage, const std::wstring& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

}  // namespace

std::wstring Utf8ToWide(const std::string& text) { return ToWide(CP_UTF8, text); }
std::string WideToUtf8(const std::wstring& text) { return FromWide(CP_UTF8, text); }
std::wstring AnsiToWide(const std::string& text) { return ToWide(CP_ACP, text); }
std::wstring CodePageToWide(uint32_t codePage, const std::string& text) {
  return ToWide(codePage, text);
}
bool IsConvertibleCodePage(uint32_t codePage) { return IsValidCodePage(codePage) != FALSE; }

bool IsValidUtf8(const std::string& text) {
  return text.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                             static_cast<int>(text.size()), nullptr, 0) > 0;
}

std::wstring ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A path that does not fit returns the whole buffer size, so the buffer doubles, from 260 to
    // 520 and on. A failure returns 0 and gives an empty path.
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::wstring DirectoryOf(const std::wstring& path) {
  // The separator is kept: "C:\dir\a.exe" gives "C:\dir\", "C:a.txt" gives "C:" and a bare "a.exe"
  // gives nothing.
  size_t slash = path.find_last_of(L"\\/:");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}
