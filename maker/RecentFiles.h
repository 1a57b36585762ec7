#pragma once
// The File menu's recent shows: the last shows opened or saved, newest first. Portable, so the
// list's rules are checked natively; MakerSettings keeps the list between runs.
#include <cstddef>
#include <string>
#include <vector>

namespace maker {

constexpr size_t RecentCount = 8;

// The list with `path` put first: an earlier entry of the same file (letters compared without
// regard to case, as Windows names files) goes, and only the newest RecentCount stay.
std::vector<std::wstring> WithRecent(const std::vector<std::wstring>& recent, const std::wstring& path);

// The menu item of the recent show at `index` (0 first): "&1 Family.scr", the file's name only,
// a '&' in it doubled so it shows as written.
std::wstring RecentMenuText(size_t index, const std::wstring& path);

}  // namespace maker
