#pragma once
// Package texts (ANSI code page bytes) shown on a UTF-8 terminal.
#include <string>
#include <string_view>

// The bytes read in code page `codePage`, as UTF-8. A byte the code page does not map, or an
// unknown code page, shows as \xNN, so nothing is hidden.
std::string CodePageToUtf8(std::string_view bytes, int codePage);

// Whether CodePageToUtf8 knows the code page.
bool IsKnownCodePage(int codePage);
