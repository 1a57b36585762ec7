/*
 * Writes a 32-bit number into a fixed-length file name and recognises names of exactly that form;
 * both directions share the prefix, suffix and digit count.
 */
#include "setup/TemporaryName.h"

namespace {

constexpr std::wstring_view kPrefix = L"~PicShowSetup";
constexpr std::wstring_view kSuffix = L".tmp";
constexpr size_t kDigits = 8;
constexpr wchar_t kHex[] = L"0123456789ABCDEF";

}  // namespace

std::wstring SetupTemporaryName(uint32_t number) {
  std::wstring name(kPrefix);
  // Highest four bits first, keeping leading zeros: 0x1A gives 0000001A.
  for (int shift = 28; shift >= 0; shift -= 4) name += kHex[(number >> shift) & 0xF];
  name += kSuffix;
  return name;
}

bool IsSetupTemporaryName(std::wstring_view name) {
  // Must come first: it keeps every substr position below within the name.
  if (name.size() != kPrefix.size() + kDigits + kSuffix.size()) return false;
  if (name.substr(0, kPrefix.size()) != kPrefix) return false;
  if (name.substr(kPrefix.size() + kDigits) != kSuffix) return false;
  for (wchar_t c : name.substr(kPrefix.size(), kDigits)) {
    if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'))) return false;
  }
  return true;
}
