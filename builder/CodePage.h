#pragma once
// Texts for the packages: the builder takes UTF-8 and writes them in a Windows code page. The
// engine reads its settings texts in the code page that HEADER CODEPAGE names, so UTF-8 (65001)
// shows right on any Windows; the original engine and installers read the system's ANSI code
// page, so a show for them is written in the code page of the Windows it is made for.
#include <string>
#include <string_view>
#include <vector>

inline constexpr int Utf8CodePage = 65001;

// True when every byte is 7-bit ASCII, the part every Windows ANSI code page reads alike.
bool IsAsciiText(std::string_view text);

// The name of a Windows code page for iconv: "UTF-8" for 65001, "CP<n>" otherwise.
std::string IconvCodePageName(int codePage);

// Converts UTF-8 text to the Windows code page `codePage` (1252 Western, 949 Korean, 932
// Japanese, ...). Throws std::runtime_error naming the first character the code page cannot
// hold, or saying that the text is not UTF-8 or the code page is unknown.
std::string Utf8ToCodePage(std::string_view utf8, int codePage);

// A character of a text that a code page cannot hold.
struct UnwritableCharacter {
  size_t offset = 0;  // byte offset in the UTF-8 text
  size_t length = 0;  // its UTF-8 bytes
  std::string text;   // the character itself (UTF-8); a byte that starts no UTF-8 character alone
};
// The characters of the UTF-8 text that `codePage` cannot hold, in order: none for UTF-8 but bytes
// that are not UTF-8. Throws std::runtime_error for an unknown code page.
std::vector<UnwritableCharacter> UnwritableCharacters(std::string_view utf8, int codePage);

// What a UTF-8 text holds that the code page cannot, in a sentence part naming each character
// once: "“사”, “진” cannot be written in code page 1252"; empty when it can all be written. An
// unknown code page gives the reason it cannot be used.
std::string UnwritableText(std::string_view utf8, int codePage);
