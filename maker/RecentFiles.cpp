/*
 * Both functions build their result from the arguments alone and keep no state, so the caller has
 * to store the returned list.
 */
#include "maker/RecentFiles.h"

#include <algorithm>
#include <cwctype>

namespace maker {
namespace {
bool SameFile(const std::wstring& a, const std::wstring& b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
         });
}
}  // namespace

std::vector<std::wstring> WithRecent(const std::vector<std::wstring>& recent, const std::wstring& path) {
  std::vector<std::wstring> list{path};
  for (const std::wstring& entry : recent) {
    // The new path already counts as one: of eight other entries seven stay and the last, the
    // oldest, drops out.
    if (list.size() == RecentCount) break;
    if (!entry.empty() && !SameFile(entry, path)) list.push_back(entry);
  }
  return list;
}

std::wstring RecentMenuText(size_t index, const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  // Indexes 0 to 7 give the access keys 1 to 8; from 10 on, '&' would mark only the first digit.
  std::wstring text = L"&" + std::to_wstring(index + 1) + L" ";
  for (wchar_t c : name) {
    text += c;
    if (c == L'&') text += L'&';
  }
  return text;
}

}  // namespace maker
