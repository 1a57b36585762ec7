// The settings text as the engine reads it: the global values, the play list built from the
// picture sections, and the fields of each entry that the slideshow takes apart.
#include <base/AppError.h>
#include <engine/SlideshowStep.h>
#include <package/Settings.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string_view Trim(std::string_view text) { return TrimProfileBlanks(text); }

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = Trim(text.substr(pos, end - pos));
    if (!line.empty()) lines.push_back(line);
    pos = end + 1;
  }
  return lines;
}

bool IsHeader(std::string_view line) {
  return line.front() == '[' && line.rfind(']') != std::string_view::npos;
}

std::string_view HeaderName(std::string_view line) {
  return Trim(line.substr(1, line.rfind(']') - 1));
}

// The profile rules by plain scanning, with no index: the first section of the name, the first
// key line of the name in it (a line without a name before its '=' is no key line).
std::string ScanRead(const std::vector<std::string_view>& lines, std::string_view section,
                     std::string_view key, std::string_view defaultValue) {
  section = Trim(section);
  key = Trim(key);
  size_t i = 0;
  while (i < lines.size() && !(IsHeader(lines[i]) && SameText(HeaderName(lines[i]), section))) ++i;
  std::string_view value;
  bool found = false;
  // A line with no name before its '=' names no key: the empty name is never found.
  if (key.empty()) i = lines.size();
  for (++i; i < lines.size() && !IsHeader(lines[i]); ++i) {
    const size_t equals = lines[i].find('=');
    if (!SameText(Trim(lines[i].substr(0, equals)), key)) continue;
    if (equals != std::string_view::npos) {
      value = Trim(lines[i].substr(equals + 1));
      found = true;
    }
    break;
  }
  if (!found) {
    value = defaultValue;
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  }
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value.substr(0, MaxSettingsValueLength));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  IniFile ini(text);
  const int16_t count = ReadCount(ini);
  try {
    ReadBackgroundColor(ini);
  } catch (const AppError&) {
  }
  ReadGlobalCaption(ini);
  HasSound(ini);
  const std::vector<std::string> playList = BuildPlayList(ini, count);
  const std::vector<PictureScale> scales = BuildScaleList(ini, count);
  for (size_t n = 0; n < playList.size(); ++n) {
    try {
      PlanSlideshowStep(playList[n], 640, 480, 1024, 768, [](uint32_t n) { return n / 2; },
                        ScaleAt(scales, static_cast<int32_t>(n)));
    } catch (const AppError&) {
    }
  }
  // Names taken from the text itself, read back against the index.
  const size_t newline = text.find('\n');
  const std::string section = text.substr(0, newline);
  const std::string key =
      newline == std::string::npos ? std::string() : text.substr(newline + 1, 16);
  ini.ReadString(section, key, "default ");
  ini.ReadString(key, section, "");

  // Every section and key name of the first lines, read through the index and by scanning.
  const std::vector<std::string_view> lines = Lines(text);
  std::vector<std::string_view> sections;
  for (size_t i = 0; i < lines.size() && i < 64; ++i) {
    if (IsHeader(lines[i])) sections.push_back(HeaderName(lines[i]));
  }
  for (std::string_view name : sections) {
    for (size_t i = 0; i < lines.size() && i < 64; ++i) {
      if (IsHeader(lines[i])) continue;
      const std::string_view key = Trim(lines[i].substr(0, lines[i].find('=')));
      if (ini.ReadString(name, key, "none") != ScanRead(lines, name, key, "none")) std::abort();
    }
  }
  return 0;
}
