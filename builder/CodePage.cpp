/*
 * Converts UTF-8 text to a code page one character at a time and refuses what the page lacks
 * instead of replacing it. SequenceLength cuts the text into characters and a Converter, built on
 * Windows or iconv, tries each one. Utf8ToCodePage throws at the first refusal, while
 * UnwritableCharacters collects them all for UnwritableText to put into a sentence. An unknown
 * code page makes the Converter's constructor throw, so it is reported even for empty text.
 */
#include "CodePage.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace {

// Length of the UTF-8 sequence starting with `lead`, or 0 when it cannot start one.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // Bytes 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only start overlong forms,
  // and leads above 0xF4 would pass U+10FFFF. The bytes after the lead are not checked here; that
  // is left to the conversion.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

#ifdef _WIN32
// The Windows conversion services: UTF-8 to UTF-16 to the code page, without "best fit"
// stand-ins, so that a character the code page lacks is refused rather than replaced.
class Converter {
 public:
  explicit Converter(int codePage) : codePage_(static_cast<UINT>(codePage)) {
    if (!IsValidCodePage(codePage_)) {
      throw std::runtime_error("unknown code page " + std::to_string(codePage));
    }
  }

  // Converts one whole character; false when the code page has no such character.
  bool Append(std::string_view character, std::string& out) {
    // One character takes at most two UTF-16 units, so four are enough.
    wchar_t wide[4];
    int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, character.data(),
                                         static_cast<int>(character.size()), wide, 4);
    if (wideLength <= 0) return false;
    char buffer[16];
    BOOL usedDefault = FALSE;
    // UTF-7 and UTF-8 take no default-character flag; every other code page does.
    const bool flags = codePage_ != CP_UTF7 && codePage_ != CP_UTF8;
    int length = WideCharToMultiByte(codePage_, flags ? WC_NO_BEST_FIT_CHARS : 0, wide, wideLength,
                                     buffer, sizeof buffer, nullptr, flags ? &usedDefault : nullptr);
    // The call also succeeds when it has put in the default character, so the length alone does
    // not show that the character was missing.
    if (length <= 0 || usedDefault) return false;
    out.append(buffer, static_cast<size_t>(length));
    return true;
  }

 private:
  UINT codePage_;
};
#else
class Converter {
 public:
  explicit Converter(int codePage) {
    handle_ = iconv_open(IconvCodePageName(codePage).c_str(), "UTF-8");
    if (handle_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error("unknown code page " + std::to_string(codePage));
    }
  }
  // The object owns its iconv handle, and a copy would close it a second time.
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() { iconv_close(handle_); }

  // Converts one whole character; false when the code page has no such character.
  bool Append(std::string_view character, std::string& out) {
    char buffer[16];
    char* in = const_cast<char*>(character.data());
    size_t inLeft = character.size();
    char* to = buffer;
    size_t toLeft = sizeof buffer;
    // Resets the converter, so that a character refused before leaves no state behind for this
    // one.
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(handle_, &in, &inLeft, &to, &toLeft) == static_cast<size_t>(-1) || inLeft != 0) {
      return false;
    }
    out.append(buffer, static_cast<size_t>(to - buffer));
    return true;
  }

 private:
  iconv_t handle_;
};
#endif

}  // namespace

bool IsAsciiText(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string IconvCodePageName(int codePage) {
  // Page 1252 becomes "CP1252"; UTF-8 goes by its own name instead of a number.
  return codePage == Utf8CodePage ? "UTF-8" : "CP" + std::to_string(codePage);
}

std::string Utf8ToCodePage(std::string_view utf8, int codePage) {
  Converter converter(codePage);
  std::string out;
  // Character by character, so that a refusal can name the character.
  for (size_t i = 0; i < utf8.size();) {
    const size_t length = SequenceLength(static_cast<unsigned char>(utf8[i]));
    // Also catches a sequence cut short by the end of the text, before its bytes are read.
    if (length == 0 || i + length > utf8.size()) {
      throw std::runtime_error("the text \"" + std::string(utf8) + "\" is not valid UTF-8");
    }
    const std::string_view character = utf8.substr(i, length);
    if (!converter.Append(character, out)) {
      // Name the character and its code point, e.g. '휴' (U+D734).
      uint32_t code = length == 1 ? static_cast<unsigned char>(character[0])
                                  : static_cast<unsigned char>(character[0]) & (0x7F >> length);
      // The lead gives its low bits and each further byte adds six. For 휴, bytes ED 9C B4, the
      // lead leaves 0xD, then 0x35C, then 0xD734.
      for (size_t k = 1; k < length; ++k) code = code << 6 | (static_cast<unsigned char>(character[k]) & 0x3F);
      char codePoint[16];
      std::snprintf(codePoint, sizeof codePoint, "U+%04X", static_cast<unsigned>(code));
      throw std::runtime_error("code page " + std::to_string(codePage) + " cannot hold '" +
                               std::string(character) + "' (" + codePoint + ") in \"" +
                               std::string(utf8) + "\"; choose another --codepage");
    }
    i += length;
  }
  return out;
}

std::vector<UnwritableCharacter> UnwritableCharacters(std::string_view utf8, int codePage) {
  Converter converter(codePage);
  std::vector<UnwritableCharacter> found;
  std::string ignored;
  for (size_t i = 0; i < utf8.size();) {
    size_t length = SequenceLength(static_cast<unsigned char>(utf8[i]));
    const bool whole = length != 0 && i + length <= utf8.size();
    // A broken sequence is reported as a single byte and the scan resumes at the next one, so the
    // rest of the text is still examined.
    if (!whole) length = 1;
    const std::string_view character = utf8.substr(i, length);
    if (!whole || !converter.Append(character, ignored)) {
      // Position and length count bytes of the UTF-8 text, not characters.
      found.push_back({i, length, std::string(character)});
    }
    ignored.clear();
    i += length;
  }
  return found;
}

std::string UnwritableText(std::string_view utf8, int codePage) {
  std::vector<UnwritableCharacter> unwritable;
  try {
    unwritable = UnwritableCharacters(utf8, codePage);
  } catch (const std::runtime_error& error) {
    // For an unknown code page the error's message takes the place of the list.
    return error.what();
  }
  std::string characters;
  for (const UnwritableCharacter& c : unwritable) {
    const std::string quoted = "\xE2\x80\x9C" + c.text + "\xE2\x80\x9D";  // “ ”
    // Names each character once however often it occurs. The search includes the quotation marks,
    // so it matches whole entries only.
    if (characters.find(quoted) != std::string::npos) continue;
    characters += (characters.empty() ? "" : ", ") + quoted;
  }
  // An empty result means that the page can hold the whole text.
  if (characters.empty()) return characters;
  return characters + " cannot be written in code page " + std::to_string(codePage);
}
