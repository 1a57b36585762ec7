#pragma once
// Texts for the packages: the engine and the installer read them in the system's ANSI code page,
// so the builder takes UTF-8 and writes them in the code page of the Windows they are made for.
#include <string>
#include <string_view>

// Converts UTF-8 text to the Windows code page `codePage` (1252 Western, 949 Korean, 932
// Japanese, ...). Throws std::runtime_error naming the first character the code page cannot
// hold, or saying that the text is not UTF-8 or the code page is unknown.
std::string Utf8ToCodePage(std::string_view utf8, int codePage);
