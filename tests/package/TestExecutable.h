#pragma once
// Test helper: a small 64-bit Windows executable image made byte by byte, whose one section
// (".rsrc") holds a version resource. Its layout is fixed, so tests can spoil any field of it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_exe {
// DOS header at 0, PE headers at Pe, the section table, and the resource section at file offset
// Rsrc (address RsrcRva): the directories of type 16, name 1 and language 0x409, the data entry,
// and the version resource.
inline constexpr size_t Pe = 0x40;
inline constexpr size_t Optional = Pe + 24;
inline constexpr size_t SectionTable = Optional + 240;
inline constexpr size_t Rsrc = 0x200;
inline constexpr uint32_t RsrcRva = 0x1000;
inline constexpr size_t TypeDir = Rsrc, NameDir = Rsrc + 0x18, LanguageDir = Rsrc + 0x30;
inline constexpr size_t DataEntry = Rsrc + 0x48, Version = Rsrc + 0x58;
}  // namespace test_exe

using VersionTexts = std::vector<std::pair<std::u16string, std::u16string>>;

// The executable whose version resource's string table "040904b0" holds `texts`, in order.
std::vector<uint8_t> MakeTestExecutable(const VersionTexts& texts);

// Little-endian stores into a buffer that already has the room.
void StoreU16(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
void StoreU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);

// The offset of the version-resource block whose key is `key`.
size_t VersionBlockAt(const std::vector<uint8_t>& exe, const std::u16string& key);
