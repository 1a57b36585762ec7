#include <base/ErrorText.h>

#include <cstdint>

namespace {

wchar_t LowerWide(wchar_t c) {
  const auto code = static_cast<uint32_t>(c);
  if (code >= L'A' && code <= L'Z') return static_cast<wchar_t>(code + 0x20);
  // Latin-1 capitals À to Þ, except the multiplication sign.
  if (code >= 0xC0 && code <= 0xDE && code != 0xD7) return static_cast<wchar_t>(code + 0x20);
  // Greek capitals Α to Ω (U+03A2 is unassigned).
  if (code >= 0x391 && code <= 0x3A9 && code != 0x3A2) return static_cast<wchar_t>(code + 0x20);
  // Cyrillic Ѐ to Џ, then А to Я.
  if (code >= 0x400 && code <= 0x40F) return static_cast<wchar_t>(code + 0x50);
  if (code >= 0x410 && code <= 0x42F) return static_cast<wchar_t>(code + 0x20);
  return c;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

// The file name of a path without its extension.
template <typename String>
String BareFileName(const String& path) {
  using Char = typename String::value_type;
  const Char separators[] = {Char('\\'), Char('/'), Char(0)};
  const size_t slash = path.find_last_of(separators);
  String name = slash == String::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind(Char('.'));
  if (dot != String::npos) name.erase(dot);
  return name;
}

}  // namespace

std::wstring ApplicationTitle(const std::wstring& exePath) {
  std::wstring title = BareFileName(exePath);
  for (size_t i = 1; i < title.size(); ++i) title[i] = LowerWide(title[i]);
  return title;
}

std::string ApplicationTitle(const std::string& exePath) {
  std::string title = BareFileName(exePath);
  // The first character may take several bytes in UTF-8; its continuation bytes are above 127
  // and so are never touched anyway.
  for (size_t i = 1; i < title.size(); ++i) title[i] = LowerAscii(title[i]);
  return title;
}

std::string ErrorBoxText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + '.';
  return message;
}
