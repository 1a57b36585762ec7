/*
 * Turns code page bytes into UTF-8 for display, with one pair of functions built on the Windows
 * conversion services and another on iconv. A byte that does not convert becomes a visible escape
 * and the conversion goes on, so the caller gets text back and no error report. Bytes below 0x80
 * that cannot be converted with their neighbours pass through as ASCII.
 */
#include "AnsiText.h"

#include "CodePage.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace {

std::string Escaped(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02X", byte);
  return text;
}

}  // namespace

#ifdef _WIN32
bool IsKnownCodePage(int codePage) { return codePage > 0 && IsValidCodePage(static_cast<UINT>(codePage)); }

std::string CodePageToUtf8(std::string_view bytes, int codePage) {
  std::string out;
  // Byte runs are converted whole, so that double-byte characters stay together; a run that
  // does not convert falls back to one byte at a time.
  auto convert = [&](std::string_view part, std::string& to) {
    // The flag makes an unmapped byte an error instead of a silent replacement, and that error is
    // what starts the fallback below. Text is appended only on success, so a failed attempt leaves
    // the output as it was.
    int wide = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, part.data(), int(part.size()), nullptr, 0);
    if (wide <= 0) return false;
    std::wstring text(wide, L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, part.data(), int(part.size()), text.data(), wide);
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string utf8(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, utf8.data(), size, nullptr, nullptr);
    to += utf8;
    return true;
  };
  if (bytes.empty() || convert(bytes, out)) return out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
    } else if (i + 1 < bytes.size() && convert(bytes.substr(i, 2), out)) {
      // The second byte went out with the first. In a double-byte page it can lie below 0x80 and
      // would otherwise show again as a letter.
      ++i;
    } else if (!convert(bytes.substr(i, 1), out)) {
      out += Escaped(byte);
    }
  }
  return out;
}
#else
bool IsKnownCodePage(int codePage) {
  iconv_t handle = iconv_open("UTF-8", IconvCodePageName(codePage).c_str());
  if (handle == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(handle);
  return true;
}

std::string CodePageToUtf8(std::string_view bytes, int codePage) {
  std::string out;
  iconv_t handle = iconv_open("UTF-8", IconvCodePageName(codePage).c_str());
  if (handle == reinterpret_cast<iconv_t>(-1)) {
    for (unsigned char byte : bytes) out += byte < 0x80 ? std::string(1, char(byte)) : Escaped(byte);
    return out;
  }
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char buffer[256];
    char* to = buffer;
    size_t toLeft = sizeof buffer;
    size_t result = iconv(handle, &in, &inLeft, &to, &toLeft);
    out.append(buffer, size_t(to - buffer));
    // An error after some output is not blamed on a byte yet: the next round starts at the
    // offending byte, produces nothing and escapes it then.
    if (result == static_cast<size_t>(-1) && toLeft == sizeof buffer && inLeft > 0) {
      // Neither converted nor room lacking: a byte the code page does not map.
      out += Escaped(static_cast<unsigned char>(*in));
      ++in;
      --inLeft;
      // Returns the converter to its initial state, so that the skipped byte does not affect the
      // following ones.
      iconv(handle, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(handle);
  return out;
}
#endif
