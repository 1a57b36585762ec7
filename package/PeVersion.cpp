#include <package/PeVersion.h>

#include <base/ProductVersion.h>
#include <base/Utf16.h>
#include <package/ByteSource.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

constexpr uint16_t kMachineX64 = 0x8664;
constexpr uint16_t kOptionalMagic64 = 0x20B;
constexpr uint32_t kResourceDirectoryIndex = 2;
constexpr uint32_t kResourceTypeVersion = 16;  // RT_VERSION
constexpr uint32_t kEntryIsDirectory = 0x80000000;
constexpr uint32_t kEntryIsName = 0x80000000;

// A view of bytes whose every read is checked; a read that does not fit gives nothing.
struct Bytes {
  const uint8_t* data;
  size_t size;

  bool Has(uint64_t offset, uint64_t count) const { return Fits(offset, count, size); }
  std::optional<uint16_t> U16(uint64_t offset) const {
    if (!Has(offset, 2)) return std::nullopt;
    return LoadU16(data + offset);
  }
  std::optional<uint32_t> U32(uint64_t offset) const {
    if (!Has(offset, 4)) return std::nullopt;
    return LoadU32(data + offset);
  }
  Bytes Sub(size_t offset, size_t count) const { return {data + offset, count}; }
};

struct Section {
  uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
};

// Where the PE headers say the sections and the resource directory lie.
struct PeLayout {
  std::vector<Section> sections;
  uint32_t resourceRva = 0;
  uint32_t resourceSize = 0;
};

std::optional<PeLayout> ReadPeLayout(Bytes file) {
  if (!file.Has(0, 2) || file.data[0] != 'M' || file.data[1] != 'Z') return std::nullopt;
  const auto peAt = file.U32(0x3C);
  if (!peAt || !file.Has(*peAt, 24)) return std::nullopt;
  if (std::string_view(reinterpret_cast<const char*>(file.data + *peAt), 4) !=
      std::string_view("PE\0\0", 4)) {
    return std::nullopt;
  }
  const uint64_t coff = *peAt + 4;
  const uint16_t machine = *file.U16(coff);
  const uint16_t sectionCount = *file.U16(coff + 2);
  const uint16_t optionalSize = *file.U16(coff + 16);
  const uint64_t optional = coff + 20;
  const auto magic = file.U16(optional);
  if (machine != kMachineX64 || !magic || *magic != kOptionalMagic64) return std::nullopt;
  if (!file.Has(optional, optionalSize)) return std::nullopt;

  PeLayout layout;
  // PE32+: the count of data directories at 108, the directories (8 bytes each) from 112.
  const Bytes header = file.Sub(static_cast<size_t>(optional), optionalSize);
  const auto directoryCount = header.U32(108);
  if (directoryCount && *directoryCount > kResourceDirectoryIndex) {
    const auto rva = header.U32(112 + 8 * kResourceDirectoryIndex);
    const auto size = header.U32(112 + 8 * kResourceDirectoryIndex + 4);
    if (rva && size) {
      layout.resourceRva = *rva;
      layout.resourceSize = *size;
    }
  }
  const uint64_t table = optional + optionalSize;
  if (!file.Has(table, uint64_t{40} * sectionCount)) return std::nullopt;
  for (uint16_t i = 0; i < sectionCount; ++i) {
    const uint64_t at = table + uint64_t{40} * i;
    layout.sections.push_back(
        {*file.U32(at + 12), *file.U32(at + 8), *file.U32(at + 20), *file.U32(at + 16)});
  }
  return layout;
}

// The file bytes behind `count` bytes at `rva`: they must lie in one section's raw data.
std::optional<Bytes> MapRva(Bytes file, const PeLayout& layout, uint32_t rva, uint32_t count) {
  for (const Section& section : layout.sections) {
    if (rva < section.virtualAddress) continue;
    const uint64_t into = uint64_t{rva} - section.virtualAddress;
    if (!Fits(into, count, section.rawSize)) continue;
    const uint64_t at = uint64_t{section.rawOffset} + into;
    if (!file.Has(at, count)) return std::nullopt;
    return file.Sub(static_cast<size_t>(at), count);
  }
  return std::nullopt;
}

// One entry of a resource directory: its name or ID, and where it leads.
struct ResourceEntry {
  uint32_t id;
  uint32_t target;
};

// The entries of the resource directory at `offset` in the resource section.
std::vector<ResourceEntry> DirectoryEntries(Bytes resources, uint32_t offset) {
  std::vector<ResourceEntry> entries;
  const auto named = resources.U16(uint64_t{offset} + 12);
  const auto ids = resources.U16(uint64_t{offset} + 14);
  if (!named || !ids) return entries;
  const uint64_t count = uint64_t{*named} + *ids;
  if (!resources.Has(uint64_t{offset} + 16, 8 * count)) return entries;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t at = uint64_t{offset} + 16 + 8 * i;
    entries.push_back({*resources.U32(at), *resources.U32(at + 4)});
  }
  return entries;
}

// The first entry of a directory that leads to a subdirectory (`directory`) or to data.
std::optional<uint32_t> FirstTarget(Bytes resources, uint32_t offset, bool directory) {
  for (const ResourceEntry& entry : DirectoryEntries(resources, offset)) {
    if (((entry.target & kEntryIsDirectory) != 0) == directory)
      return entry.target & ~kEntryIsDirectory;
  }
  return std::nullopt;
}

// The bytes of the version resource: type RT_VERSION, its first name, its first language.
std::optional<Bytes> VersionResource(Bytes file, const PeLayout& layout) {
  if (layout.resourceSize == 0) return std::nullopt;
  const auto resources = MapRva(file, layout, layout.resourceRva, layout.resourceSize);
  if (!resources) return std::nullopt;
  std::optional<uint32_t> names;
  for (const ResourceEntry& entry : DirectoryEntries(*resources, 0)) {
    if ((entry.id & kEntryIsName) == 0 && entry.id == kResourceTypeVersion &&
        (entry.target & kEntryIsDirectory) != 0) {
      names = entry.target & ~kEntryIsDirectory;
      break;
    }
  }
  if (!names) return std::nullopt;
  const auto languages = FirstTarget(*resources, *names, true);
  if (!languages) return std::nullopt;
  const auto data = FirstTarget(*resources, *languages, false);
  if (!data || !resources->Has(*data, 16)) return std::nullopt;
  return MapRva(file, layout, *resources->U32(*data), *resources->U32(uint64_t{*data} + 4));
}

uint64_t AlignFour(uint64_t offset) { return (offset + 3) & ~uint64_t{3}; }

// UTF-16LE code units from `offset` up to a NUL or `end`, as UTF-8; `next` receives the offset
// after the NUL (or `end`).
std::string Utf16Text(Bytes bytes, uint64_t offset, uint64_t end, uint64_t& next) {
  std::u16string units;
  uint64_t at = offset;
  while (at + 2 <= end) {
    const char16_t unit = LoadU16(bytes.data + at);
    at += 2;
    if (unit == 0) break;
    units += unit;
  }
  next = at;
  return Utf16ToUtf8(units.data(), units.size());
}

// One block of the version resource's tree: wLength, wValueLength, wType, a key, a value, and
// children, each aligned to four bytes.
struct VersionBlock {
  std::string key;
  uint64_t valueStart = 0;
  uint64_t childrenStart = 0;
  uint64_t end = 0;
};

// The block at `offset`, which must end by `limit`.
std::optional<VersionBlock> ReadBlock(Bytes bytes, uint64_t offset, uint64_t limit) {
  const auto length = bytes.U16(offset);
  if (!length || *length < 6 || !Fits(offset, *length, limit)) return std::nullopt;
  const uint16_t valueLength = *bytes.U16(offset + 2);
  const uint16_t type = *bytes.U16(offset + 4);
  VersionBlock block;
  block.end = offset + *length;
  uint64_t afterKey = 0;
  block.key = Utf16Text(bytes, offset + 6, block.end, afterKey);
  block.valueStart = AlignFour(afterKey);
  // A text value counts its length in UTF-16 units, a binary one in bytes.
  const uint64_t valueBytes = type == 1 ? uint64_t{valueLength} * 2 : valueLength;
  block.childrenStart = std::min(AlignFour(block.valueStart + valueBytes), block.end);
  return block;
}

// The children of a block.
std::vector<VersionBlock> Children(Bytes bytes, const VersionBlock& parent) {
  std::vector<VersionBlock> children;
  for (uint64_t at = parent.childrenStart; at + 6 <= parent.end;) {
    const auto child = ReadBlock(bytes, at, parent.end);
    if (!child) break;
    children.push_back(*child);
    at = AlignFour(child->end);
  }
  return children;
}

}  // namespace

std::string PeVersionStrings::Value(const std::string& key) const {
  const auto found = values.find(key);
  return found == values.end() ? std::string() : found->second;
}

bool IsX64PeFile(const uint8_t* data, size_t size) {
  return ReadPeLayout({data, size}).has_value();
}

std::optional<PeVersionStrings> ReadPeVersionStrings(const uint8_t* data, size_t size) {
  const Bytes file{data, size};
  const auto layout = ReadPeLayout(file);
  if (!layout) return std::nullopt;
  const auto resource = VersionResource(file, *layout);
  if (!resource) return std::nullopt;
  const auto root = ReadBlock(*resource, 0, resource->size);
  if (!root || root->key != "VS_VERSION_INFO") return std::nullopt;
  for (const VersionBlock& info : Children(*resource, *root)) {
    if (info.key != "StringFileInfo") continue;
    for (const VersionBlock& table : Children(*resource, info)) {
      PeVersionStrings strings;
      strings.table = table.key;
      for (const VersionBlock& entry : Children(*resource, table)) {
        uint64_t next = 0;
        strings.values[entry.key] = Utf16Text(*resource, entry.valueStart, entry.end, next);
      }
      return strings;
    }
  }
  return std::nullopt;
}

bool HasEngineMark(const uint8_t* data, size_t size) {
  const auto strings = ReadPeVersionStrings(data, size);
  return strings && strings->Value("InternalName") == PICSHOW_ENGINE_INTERNAL_NAME;
}
