#include <package/Settings.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <iterator>
#include <memory>

#include <base/AppError.h>

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string_view Trim(std::string_view text) { return TrimProfileBlanks(text); }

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

// Offsets in the text are 32-bit; this value marks an empty slot or a missing name, and the next
// one a slot whose name was removed (searches go on past it).
constexpr uint32_t NoIndex = 0xFFFFFFFFu;
constexpr uint32_t Removed = 0xFFFFFFFEu;

// Slots for up to `count` names, at most four fifths full.
std::vector<uint32_t> EmptySlots(size_t count) {
  return std::vector<uint32_t>(count + count / 4 + 1, NoIndex);
}

size_t FirstSlot(const std::vector<uint32_t>& slots, uint64_t hash) {
  return static_cast<size_t>(hash % slots.size());
}

size_t NextSlot(const std::vector<uint32_t>& slots, size_t slot) {
  return slot + 1 == slots.size() ? 0 : slot + 1;
}

// Position of the stored value in `slots` for which `matches` holds, with *found set; else the
// position where such a value would go (the first removed slot on the way, or the empty slot
// that ended the search). `slots` is never full.
template <typename Matches>
size_t FindSlot(const std::vector<uint32_t>& slots, uint64_t hash, Matches matches, bool* found) {
  size_t free = slots.size();
  size_t slot = FirstSlot(slots, hash);
  for (; slots[slot] != NoIndex; slot = NextSlot(slots, slot)) {
    if (slots[slot] == Removed) {
      if (free == slots.size()) free = slot;
    } else if (matches(slots[slot])) {
      *found = true;
      return slot;
    }
  }
  *found = false;
  return free == slots.size() ? slot : free;
}

// Calls `line(trimmed)` for every line of the text with its blanks trimmed, skipping blank lines.
template <typename Line>
void ForEachLine(std::string_view text, Line line) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view trimmed = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (!trimmed.empty()) line(trimmed);
  }
}

// The name of a section header line, or nothing for a line that is not one.
std::optional<std::string_view> SectionName(std::string_view line) {
  if (line.front() != '[') return std::nullopt;
  size_t close = line.rfind(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

// Most sections of distinct names a text of this size can hold: names of one or two bytes are
// few; a longer one takes at least six bytes with its brackets and line end.
size_t MostDistinctSections(size_t headers, size_t textSize) {
  return std::min(headers, 1 + 256 + 65536 + textSize / 6);
}

}  // namespace

std::string_view TrimProfileBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

IniFile::IniFile(std::string_view text) : IniFile(OwnedText{}, std::string(text)) {}

IniFile::IniFile(OwnedText, std::string text) : text_(std::move(text)) {
  // Offsets are 32-bit: a text beyond 4 GiB is read up to there. Every line ends with LF.
  if (text_.size() >= Removed - 1) text_.resize(Removed - 2);
  if (!text_.empty() && text_.back() != '\n') text_.push_back('\n');
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  seed_ = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
          static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this));
#endif  // a fuzzing run must repeat exactly, so there the seed stays 0
  Index();
}

namespace {

// A line that can give a key its value: a name, then '='.
bool HasKeyAndValue(std::string_view line) {
  const size_t equals = line.find('=');
  return equals != std::string_view::npos && !Trim(line.substr(0, equals)).empty();
}

}  // namespace

void IniFile::Index() {
  // First the number of header lines and of key lines with a value, so each table is made once
  // at its final size.
  size_t headers = 0;
  size_t values = 0;
  ForEachLine(text_, [&](std::string_view line) {
    if (SectionName(line)) {
      ++headers;
    } else if (HasKeyAndValue(line)) {
      ++values;
    }
  });
  const size_t kept = MostDistinctSections(headers, text_.size());
  sectionSlots_ = EmptySlots(kept);
  sections_.reserve(kept);
  entrySlots_ = EmptySlots(values);

  // Then the kept headers are rewritten and indexed, and every line of a section whose name was
  // already seen is blanked, so that each kept section's lines run to the next kept header.
  char* const base = text_.data();
  bool inKept = false;
  ForEachLine(text_, [&](std::string_view line) {
    const uint32_t offset = static_cast<uint32_t>(line.data() - base);
    if (std::optional<std::string_view> name = SectionName(line)) {
      bool found = false;
      const uint64_t hash = Hash(*name, 0);
      const size_t slot = FindSlot(sectionSlots_, hash, [&](uint32_t index) {
        return NameAt(sections_[index], *name, '\n');
      }, &found);
      inKept = !found;
      if (inKept) {
        std::memmove(base + offset, name->data(), name->size());
        base[offset + name->size()] = '\n';
        std::memset(base + offset + name->size() + 1, ' ', line.size() - name->size() - 1);
        sectionSlots_[slot] = static_cast<uint32_t>(sections_.size());
        sections_.push_back(offset);
        return;
      }
    }
    if (!inKept) std::memset(base + offset, ' ', line.size());
  });

  for (uint32_t section = 0; section < sections_.size(); ++section) IndexKeys(section);
}

void IniFile::IndexKeys(uint32_t section) {
  char* const base = text_.data();
  const size_t header = text_.find('\n', sections_[section]);
  const size_t end = section + 1 < sections_.size() ? sections_[section + 1] : text_.size();
  // Each pass takes the line that ends with the LF at `lineEnd`, from the section's last line up
  // to the one after its header.
  for (size_t lineEnd = text_.rfind('\n', end - 1); lineEnd > header;) {
    const size_t start = text_.rfind('\n', lineEnd - 1) + 1;
    const std::string_view line = Trim(std::string_view(text_).substr(start, lineEnd - start));
    lineEnd = start - 1;
    if (line.empty()) continue;
    const size_t equals = line.find('=');
    const std::string_view key = Trim(line.substr(0, equals));
    // A line with no name before its '=' names no key any read asks for: it takes no room.
    if (key.empty()) continue;
    bool found = false;
    const size_t slot = EntrySlot(section, key, &found);
    if (equals == std::string_view::npos) {
      // A line without a value hides the values of its name that come after it.
      if (found) entrySlots_[slot] = Removed;
      continue;
    }
    const std::string_view value = Trim(line.substr(equals + 1));
    char* out = base + (key.data() - base) + key.size();  // the name stays where it is
    *out++ = '=';
    std::memmove(out, value.data(), value.size());
    out[value.size()] = '\n';
    entrySlots_[slot] = static_cast<uint32_t>(key.data() - base);
  }
}

uint64_t IniFile::Hash(std::string_view name, uint64_t start) const {
  // FNV-1a over the lower-cased bytes from a seeded start, then a final mix of all the bits.
  uint64_t hash = seed_ ^ start;
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(LowerAscii(c))) * 0x100000001b3u;
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdu;
  hash ^= hash >> 33;
  return hash;
}

uint64_t IniFile::KeyHash(uint32_t section, std::string_view key) const {
  return Hash(key, (section + uint64_t{1}) * 0x9e3779b97f4a7c15u);
}

bool IniFile::NameAt(uint32_t offset, std::string_view name, char last) const {
  // `name` holds neither `last` nor LF, so matching its bytes keeps inside the stored name.
  const char* stored = text_.data() + offset;
  for (char c : name) {
    if (LowerAscii(*stored++) != LowerAscii(c)) return false;
  }
  return *stored == last;
}

uint32_t IniFile::FindSection(std::string_view name) const {
  if (name.find('\n') != std::string_view::npos || sectionSlots_.empty()) return NoIndex;
  bool found = false;
  const size_t slot = FindSlot(sectionSlots_, Hash(name, 0), [&](uint32_t index) {
    return NameAt(sections_[index], name, '\n');
  }, &found);
  return found ? sectionSlots_[slot] : NoIndex;
}

size_t IniFile::EntrySlot(uint32_t section, std::string_view key, bool* found) const {
  // A key line's name holds neither '=' nor LF, and the line lies between its section's header
  // and the next kept header.
  const uint32_t first = sections_[section];
  const uint32_t end = section + 1 < sections_.size() ? sections_[section + 1] : NoIndex;
  return FindSlot(entrySlots_, KeyHash(section, key), [&](uint32_t offset) {
    return offset > first && offset < end && NameAt(offset, key, '=');
  }, found);
}

uint32_t IniFile::FindEntry(uint32_t section, std::string_view key) const {
  if (key.find_first_of("=\n") != std::string_view::npos || entrySlots_.empty()) return NoIndex;
  bool found = false;
  const size_t slot = EntrySlot(section, key, &found);
  return found ? entrySlots_[slot] : NoIndex;
}

IniFile IniFile::Load(const FilePath& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFileForReading(path), &std::fclose);
  if (!file) return IniFile();
  // Read at the file's size in one piece when it is known, so the text is held once.
  std::string text;
  if (std::fseek(file.get(), 0, SEEK_END) == 0) {
    const long size = std::ftell(file.get());
    if (size > 0 && static_cast<unsigned long>(size) < Removed - 1) {
      text.reserve(static_cast<size_t>(size) + 1);  // room for a last LF
    }
    std::rewind(file.get());
  }
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) text.append(chunk, got);
  return IniFile(OwnedText{}, std::move(text));
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  const uint32_t found = FindSection(Trim(section));
  if (found != NoIndex) {
    key = Trim(key);
    const uint32_t line = FindEntry(found, key);
    if (line != NoIndex && text_[line + key.size()] == '=') {
      const size_t value = line + key.size() + 1;
      return Returned(std::string_view(text_).substr(value, text_.find('\n', value) - value));
    }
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

std::optional<ColorValue> ParseCaptionColor(std::string_view text) {
  try {
    return ParseColor(text);
  } catch (const AppError&) {
    return std::nullopt;
  }
}

std::optional<int> ParseCaptionSize(std::string_view text) {
  std::optional<int32_t> size = TryStrToInt(text);
  if (!size || *size < MinCaptionSize || *size > MaxCaptionSize) return std::nullopt;
  return *size;
}

bool ParseCaptionShadow(std::string_view text) { return TryStrToInt(text) == 1; }

CaptionStyle ParseCaptionStyle(std::string_view color, std::string_view size, std::string_view font,
                               std::string_view shadow) {
  CaptionStyle style;
  style.color = ParseCaptionColor(color);
  style.size = ParseCaptionSize(size);
  style.font = std::string(font);
  style.shadow = ParseCaptionShadow(shadow);
  return style;
}

CaptionStyle ReadCaptionStyle(const IniFile& ini) {
  return ParseCaptionStyle(ini.ReadString("GLOBALSET", "CAPTIONCOLOR", ""), ini.ReadString("GLOBALSET", "CAPTIONSIZE", ""),
                           ini.ReadString("GLOBALSET", "CAPTIONFONT", ""), ini.ReadString("GLOBALSET", "CAPTIONSHADOW", ""));
}

uint32_t ReadTextCodePage(const IniFile& ini, bool (*convertible)(uint32_t codePage)) {
  const std::string value = ini.ReadString("HEADER", "CODEPAGE", "");
  if (value.empty() || value.size() > 5) return SystemAnsiCodePage;
  uint32_t codePage = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return SystemAnsiCodePage;
    codePage = codePage * 10 + static_cast<uint32_t>(c - '0');
  }
  if (codePage < 4 || codePage > 65535 || !convertible(codePage)) return SystemAnsiCodePage;
  return codePage;
}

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

PictureScale ParseScale(std::string_view text) {
  if (SameText(text, "fit")) return PictureScale::Fit;
  if (SameText(text, "fill")) return PictureScale::Fill;
  return PictureScale::BySize;
}

namespace {

// A key of every picture's section, pictures 0 to count, where GLOBALSET's stands for a picture
// whose section has none.
template <typename Value>
std::vector<Value> PerPicture(const IniFile& ini, int16_t count, const char* key, Value (*parse)(std::string_view)) {
  const std::string global = ini.ReadString("GLOBALSET", key, "");
  std::vector<Value> values;
  for (int n = 0; n <= count; ++n) values.push_back(parse(ini.ReadString("Image" + std::to_string(n), key, global)));
  return values;
}

}  // namespace

std::vector<PictureScale> BuildScaleList(const IniFile& ini, int16_t count) {
  return PerPicture(ini, count, "SCALE", ParseScale);
}

PictureMotion ParseMotion(std::string_view text) {
  if (SameText(text, "zoom")) return PictureMotion::Zoom;
  if (SameText(text, "pan")) return PictureMotion::Pan;
  if (SameText(text, "kenburns")) return PictureMotion::KenBurns;
  return PictureMotion::None;
}

std::vector<PictureMotion> BuildMotionList(const IniFile& ini, int16_t count) {
  return PerPicture(ini, count, "MOTION", ParseMotion);
}

const char* MotionValue(PictureMotion motion) {
  switch (motion) {
    case PictureMotion::Zoom: return "zoom";
    case PictureMotion::Pan: return "pan";
    case PictureMotion::KenBurns: return "kenburns";
    default: return "none";
  }
}

const char* MotionText(PictureMotion motion) {
  switch (motion) {
    case PictureMotion::Zoom: return "Zoom";
    case PictureMotion::Pan: return "Pan";
    case PictureMotion::KenBurns: return "Ken Burns";
    default: return "None";
  }
}

PlayOrder ReadPlayOrder(const IniFile& ini) {
  return SameText(ini.ReadString("GLOBALSET", "ORDER", ""), "shuffle") ? PlayOrder::Shuffle : PlayOrder::PlayList;
}

namespace {

// Each monitor mode with the value written for it and the words the tools show it in.
struct MonitorModeName {
  MonitorMode mode;
  const char* value;
  const char* text;
};
constexpr MonitorModeName kMonitorModeNames[] = {
    {MonitorMode::Primary, "", "primary only"},
    {MonitorMode::Each, "each", "every screen"},
    {MonitorMode::Match, "match", "every screen, matched to its shape"},
};

const MonitorModeName& NameOf(MonitorMode mode) {
  for (const MonitorModeName& name : kMonitorModeNames) {
    if (name.mode == mode) return name;
  }
  return kMonitorModeNames[0];
}

}  // namespace

MonitorMode ParseMonitorMode(std::string_view text) {
  for (const MonitorModeName& name : kMonitorModeNames) {
    if (*name.value && SameText(text, name.value)) return name.mode;
  }
  return MonitorMode::Primary;
}

const char* MonitorModeValue(MonitorMode mode) { return NameOf(mode).value; }

const char* ScreensText(MonitorMode mode) { return NameOf(mode).text; }

MonitorMode ReadMonitorMode(const IniFile& ini) {
  return ParseMonitorMode(ini.ReadString("GLOBALSET", "MONITORS", ""));
}

std::string PlayListField(std::string_view entry, size_t first, size_t count) {
  if (first == 0) first = 1;
  if (first > entry.size()) return {};
  return std::string(entry.substr(first - 1, count));
}
