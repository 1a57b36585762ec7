#pragma once
// The texts of the default error box: its caption, the application title, and the message shown.
#include <string>

// The program's file name without directory and extension, every letter after the first in
// lower case; the first character is kept as it is. Directories end at "\" or "/"; the extension
// starts at the last "." of the file name.
// Wide form (the module path as the system gives it): lowers A-Z and the capitals of Latin-1,
// Greek and Cyrillic.
std::wstring ApplicationTitle(const std::wstring& exePath);
// UTF-8 form: lowers A-Z and leaves multi-byte characters, whose bytes are all above 127, alone.
std::string ApplicationTitle(const std::string& exePath);

// The failure's message with a period appended when its last character sorts after "." (bytes
// compared unsigned); an empty message stays empty.
std::string ErrorBoxText(const std::string& message);
