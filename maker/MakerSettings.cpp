/*
 * Keeps the Maker's window size, folders and recent files as values under one registry key of the
 * current user. Loading starts from the defaults of MakerSettings and replaces only what can be
 * read, so a missing key or value is no error. Saving writes the same names back and gives up
 * silently when the key cannot be opened.
 */
#include "maker/MakerSettings.h"

#include <windows.h>

#include <algorithm>

#include "maker/RecentFiles.h"

namespace {
constexpr wchar_t kKey[] = L"Software\\PicShow\\Maker";

void ReadNumber(HKEY key, const wchar_t* name, int& value, int least) {
  DWORD number = 0, size = sizeof number;
  if (RegGetValueW(key, nullptr, name, RRF_RT_REG_DWORD, nullptr, &number, &size) == ERROR_SUCCESS) {
    // The lower bound also catches numbers too large for int, which turn negative in the cast: a
    // WindowWidth of 0xFFFFFFFF becomes -1 and then 480.
    value = std::max(least, static_cast<int>(number));
  }
}

void ReadText(HKEY key, const wchar_t* name, std::wstring& value) {
  DWORD size = 0;
  // The first call only asks for the size, in bytes; value stays untouched unless both calls
  // succeed.
  if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS) return;
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  // The size is passed again in bytes and for the whole buffer: "abc" needs 8 bytes with its NUL,
  // which makes 5 characters, or 10 bytes.
  size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, text.data(), &size) != ERROR_SUCCESS) return;
  // Cuts the text at its first NUL, dropping the terminator and the spare character.
  text.resize(wcsnlen(text.c_str(), text.size()));
  value = text;
}

void WriteText(HKEY key, const wchar_t* name, const std::wstring& value) {
  // REG_SZ data is counted in bytes and includes the terminating NUL, hence the one added.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void WriteNumber(HKEY key, const wchar_t* name, int value) {
  DWORD number = static_cast<DWORD>(value);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
}
}  // namespace

MakerSettings LoadMakerSettings() {
  MakerSettings settings;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return settings;
  ReadNumber(key, L"WindowWidth", settings.width, 480);
  ReadNumber(key, L"WindowHeight", settings.height, 360);
  ReadText(key, L"PictureFolder", settings.pictureFolder);
  ReadText(key, L"SaveFolder", settings.saveFolder);
  for (size_t n = 1; n <= maker::RecentCount; ++n) {
    std::wstring file;
    ReadText(key, (L"Recent" + std::to_wstring(n)).c_str(), file);
    // Gaps close up on loading: with only Recent1 and Recent3 stored, they become the first and
    // second entries.
    if (!file.empty()) settings.recent.push_back(file);
  }
  RegCloseKey(key);
  return settings;
}

void SaveMakerSettings(const MakerSettings& settings) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  WriteNumber(key, L"WindowWidth", settings.width);
  WriteNumber(key, L"WindowHeight", settings.height);
  WriteText(key, L"PictureFolder", settings.pictureFolder);
  WriteText(key, L"SaveFolder", settings.saveFolder);
  for (size_t n = 1; n <= maker::RecentCount; ++n) {
    const std::wstring name = L"Recent" + std::to_wstring(n);
    if (n <= settings.recent.size()) {
      WriteText(key, name.c_str(), settings.recent[n - 1]);
    } else {
      // Removes numbers beyond the list's end; otherwise entries of a longer list saved earlier
      // would come back at the next load.
      RegDeleteValueW(key, name.c_str());
    }
  }
  RegCloseKey(key);
}
