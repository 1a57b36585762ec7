#include <package/Settings.h>

#include <array>
#include <cstdio>
#include <iterator>
#include <memory>

#include <base/AppError.h>

namespace {

// The profile reader's blanks: C white space plus ^Z, which old DOS editors left at the end.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// What the profile reader hands back for a stored value or a default.
std::string Returned(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value.substr(0, MaxSettingsValueLength));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct NamedColor {
  std::string_view name;
  ColorValue value;
};

constexpr ColorValue Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

constexpr std::array<NamedColor, 16> PlainColors = {{
    {"clBlack", Rgb(0, 0, 0)},       {"clMaroon", Rgb(128, 0, 0)},
    {"clGreen", Rgb(0, 128, 0)},     {"clOlive", Rgb(128, 128, 0)},
    {"clNavy", Rgb(0, 0, 128)},      {"clPurple", Rgb(128, 0, 128)},
    {"clTeal", Rgb(0, 128, 128)},    {"clGray", Rgb(128, 128, 128)},
    {"clSilver", Rgb(192, 192, 192)}, {"clRed", Rgb(255, 0, 0)},
    {"clLime", Rgb(0, 255, 0)},      {"clYellow", Rgb(255, 255, 0)},
    {"clBlue", Rgb(0, 0, 255)},      {"clFuchsia", Rgb(255, 0, 255)},
    {"clAqua", Rgb(0, 255, 255)},    {"clWhite", Rgb(255, 255, 255)},
}};

// Windows system colour indexes 0 to 24, in index order.
constexpr std::array<std::string_view, 25> SystemColors = {
    "clScrollBar",     "clBackground",  "clActiveCaption",      "clInactiveCaption",
    "clMenu",          "clWindow",      "clWindowFrame",        "clMenuText",
    "clWindowText",    "clCaptionText", "clActiveBorder",       "clInactiveBorder",
    "clAppWorkSpace",  "clHighlight",   "clHighlightText",      "clBtnFace",
    "clBtnShadow",     "clGrayText",    "clBtnText",            "clInactiveCaptionText",
    "clBtnHighlight",  "cl3DDkShadow",  "cl3DLight",            "clInfoText",
    "clInfoBk"};

constexpr ColorValue ColorNone = 0x1FFFFFFF;

std::optional<ColorValue> ColorByName(std::string_view text) {
  for (const NamedColor& color : PlainColors) {
    if (SameText(color.name, text)) return color.value;
  }
  for (size_t index = 0; index < SystemColors.size(); ++index) {
    if (SameText(SystemColors[index], text)) return SystemColorBase + static_cast<ColorValue>(index);
  }
  if (SameText("clNone", text)) return ColorNone;
  return std::nullopt;
}

}  // namespace

IniFile::IniFile(std::string_view text) {
  bool inSection = false;  // lines before the first section header belong to no section
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

    line = Trim(line);
    if (line.empty()) continue;
    if (line.front() == '[') {
      size_t close = line.rfind(']');
      if (close != std::string_view::npos) {
        sections_.push_back({std::string(Trim(line.substr(1, close - 1))), {}});
        inSection = true;
        continue;
      }
    }
    if (!inSection) continue;
    Entry entry;
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      entry.name = std::string(line);
    } else {
      entry.name = std::string(Trim(line.substr(0, equals)));
      entry.value = std::string(Trim(line.substr(equals + 1)));
    }
    sections_.back().entries.push_back(std::move(entry));
  }
}

IniFile IniFile::Load(const FilePath& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFileForReading(path), &std::fclose);
  if (!file) return IniFile();
  std::string text;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) text.append(chunk, got);
  return IniFile(text);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  section = Trim(section);
  key = Trim(key);
  for (const Section& candidate : sections_) {
    if (!SameText(candidate.name, section)) continue;
    // Only the first section of this name is searched.
    for (const Entry& entry : candidate.entries) {
      if (SameText(entry.name, key)) {
        if (entry.value) return Returned(*entry.value);
        break;
      }
    }
    break;
  }
  while (!defaultValue.empty() && defaultValue.back() == ' ') defaultValue.remove_suffix(1);
  return Returned(defaultValue);
}

std::string NotAnIntegerMessage(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid integer value";
}

std::optional<int32_t> TryStrToInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  const bool signed_ = i < text.size() && (text[i] == '+' || text[i] == '-');
  if (signed_) negative = text[i++] == '-';

  uint64_t magnitude = 0;
  if (i < text.size() && text[i] == '$') {
    // A sign goes with decimal digits only: "-$1" and "+$1" are not integers.
    if (signed_) return std::nullopt;
    ++i;
    if (i == text.size()) return std::nullopt;
    for (; i < text.size(); ++i) {
      int digit = HexDigit(text[i]);
      if (digit < 0) return std::nullopt;
      magnitude = magnitude * 16 + static_cast<uint64_t>(digit);
      if (magnitude > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(magnitude));
  }

  if (i == text.size()) return std::nullopt;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
    if (magnitude > 2147483648u) return std::nullopt;
  }
  if (!negative && magnitude > 2147483647u) return std::nullopt;
  return static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                       : static_cast<int64_t>(magnitude));
}

int32_t StrToInt(std::string_view text) {
  std::optional<int32_t> value = TryStrToInt(text);
  if (!value) throw AppError(NotAnIntegerMessage(text));
  return *value;
}

int16_t ParseCount(std::string_view text) {
  std::string form(text);
  if (form.size() > 2 && form[0] == '0' && (form[1] == 'x' || form[1] == 'X')) {
    form = "$" + form.substr(2);
  }
  int32_t value = TryStrToInt(form).value_or(0);
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu));
}

ColorValue ParseColor(std::string_view text) {
  if (std::optional<ColorValue> named = ColorByName(text)) return *named;
  return static_cast<ColorValue>(StrToInt(text));
}

int16_t ReadCount(const IniFile& ini) { return ParseCount(ini.ReadString("HEADER", "COUNT", "")); }

ColorValue ReadBackgroundColor(const IniFile& ini) {
  return ParseColor(ini.ReadString("GLOBALSET", "BACKGROUNDCOLOR", "clBlack"));
}

std::string ReadGlobalCaption(const IniFile& ini) {
  return ini.ReadString("GLOBALSET", "CAPTION", "");
}

bool HasSound(const IniFile& ini) { return !ini.ReadString("GLOBALSET", "SOUND", "").empty(); }

std::string PlayListEntry(const IniFile& ini, int n) {
  std::string section = "Image" + std::to_string(n);
  return ini.ReadString(section, "LOCAL", "0") + ini.ReadString(section, "WAIT", "03") +
         ini.ReadString(section, "SIZE", "1") + ini.ReadString(section, "TRANSITION", "00") +
         ini.ReadString(section, "CAPTION", "");
}

std::vector<std::string> BuildPlayList(const IniFile& ini, int16_t count) {
  std::vector<std::string> entries;
  for (int n = 0; n <= count; ++n) entries.push_back(PlayListEntry(ini, n));
  return entries;
}

std::string PlayListField(std::string_view entry, size_t first, size_t count) {
  if (first == 0) first = 1;
  if (first > entry.size()) return {};
  return std::string(entry.substr(first - 1, count));
}
