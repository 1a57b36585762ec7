/*
 * Builds a small PE32+ image in memory whose single section, .rsrc, holds a version resource made
 * from the caller's key and value texts. The resource is put together from the innermost blocks
 * outwards, because each block stores its own total length. MakeTestExecutable then fills in the
 * headers at the fixed offsets of test_exe and places the resource at the end, and VersionBlockAt
 * finds a block again by its key.
 */
#include "TestExecutable.h"

#include <algorithm>

namespace {

using Buffer = std::vector<uint8_t>;

// Rounds the size up to a multiple of 4 with zero bytes: 38 becomes 40, and 40 stays 40.
void Align4(Buffer& b) { b.resize((b.size() + 3) & ~size_t{3}, 0); }

void AppendUtf16(Buffer& b, const std::u16string& text) {
  for (char16_t c : text) {
    b.push_back(static_cast<uint8_t>(c));
    b.push_back(static_cast<uint8_t>(c >> 8));
  }
  b.push_back(0);
  b.push_back(0);
}

// One block of a version resource: wLength, wValueLength, wType, key, value, children.
Buffer Block(const std::u16string& key, const Buffer& value, uint16_t valueLength, uint16_t type,
             const std::vector<Buffer>& children) {
  // The six header bytes are reserved first and filled in last, when the size is known. Padding
  // goes before each child and not after the last, so the stored length has no trailing padding.
  Buffer b(6, 0);
  AppendUtf16(b, key);
  Align4(b);
  b.insert(b.end(), value.begin(), value.end());
  for (const Buffer& child : children) {
    Align4(b);
    b.insert(b.end(), child.begin(), child.end());
  }
  StoreU16(b, 0, static_cast<uint32_t>(b.size()));
  StoreU16(b, 2, valueLength);
  StoreU16(b, 4, type);
  return b;
}

Buffer VersionInfo(const VersionTexts& texts) {
  std::vector<Buffer> strings;
  for (const auto& [key, value] : texts) {
    Buffer v;
    AppendUtf16(v, value);
    // For text the value length counts UTF-16 units with the NUL; the binary blocks below give
    // bytes.
    strings.push_back(Block(key, v, static_cast<uint16_t>(value.size() + 1), 1, {}));
  }
  Buffer fixed(52, 0);
  StoreU32(fixed, 0, 0xFEEF04BD);
  Buffer table = Block(u"040904b0", {}, 0, 1, strings);
  Buffer info = Block(u"StringFileInfo", {}, 0, 1, {table});
  Buffer translation = {0x09, 0x04, 0xB0, 0x04};
  Buffer vars = Block(u"VarFileInfo", {}, 0, 1, {Block(u"Translation", translation, 4, 0, {})});
  return Block(u"VS_VERSION_INFO", fixed, 52, 0, {info, vars});
}

}  // namespace

void StoreU16(Buffer& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void StoreU32(Buffer& bytes, size_t at, uint32_t value) {
  StoreU16(bytes, at, value & 0xFFFF);
  StoreU16(bytes, at + 2, value >> 16);
}

Buffer MakeTestExecutable(const VersionTexts& texts) {
  using namespace test_exe;
  const Buffer version = VersionInfo(texts);
  Buffer b(Version, 0);
  b[0] = 'M';
  b[1] = 'Z';
  StoreU32(b, 0x3C, Pe);
  b[Pe] = 'P';
  b[Pe + 1] = 'E';
  StoreU16(b, Pe + 4, 0x8664);   // machine
  StoreU16(b, Pe + 6, 1);        // sections
  StoreU16(b, Pe + 20, 240);     // optional header size
  StoreU16(b, Optional, 0x20B);  // PE32+
  StoreU32(b, Optional + 108, 16);
  const uint32_t rsrcSize = static_cast<uint32_t>(Version - Rsrc + version.size());
  StoreU32(b, Optional + 112 + 16, RsrcRva);
  StoreU32(b, Optional + 112 + 20, rsrcSize);
  std::copy_n(".rsrc", 5, b.begin() + SectionTable);
  StoreU32(b, SectionTable + 8, rsrcSize);
  StoreU32(b, SectionTable + 12, RsrcRva);
  StoreU32(b, SectionTable + 16, rsrcSize);
  StoreU32(b, SectionTable + 20, Rsrc);
  // Writes a directory with a single entry. The top bit of target marks another directory; without
  // it the offset leads to the data entry. Targets count from the section start, while the data
  // entry itself holds an RVA.
  auto directory = [&b](size_t at, uint32_t id, uint32_t target) {
    StoreU16(b, at + 14, 1);
    StoreU32(b, at + 16, id);
    StoreU32(b, at + 20, target);
  };
  directory(TypeDir, 16, 0x80000000 | (NameDir - Rsrc));
  directory(NameDir, 1, 0x80000000 | (LanguageDir - Rsrc));
  directory(LanguageDir, 0x409, DataEntry - Rsrc);
  StoreU32(b, DataEntry, RsrcRva + (Version - Rsrc));
  StoreU32(b, DataEntry + 4, static_cast<uint32_t>(version.size()));
  // Grown and then filled (an insert at the end makes GCC 12 warn of a copy out of bounds).
  b.resize(Version + version.size());
  std::copy(version.begin(), version.end(), b.begin() + Version);
  return b;
}

// Steps back over the three 16-bit fields before the key. The key must be present, and the NUL in
// the pattern stops a longer key with the same beginning from matching.
size_t VersionBlockAt(const Buffer& exe, const std::u16string& key) {
  Buffer pattern;
  AppendUtf16(pattern, key);
  const auto found =
      std::search(exe.begin() + test_exe::Version, exe.end(), pattern.begin(), pattern.end());
  return static_cast<size_t>(found - exe.begin()) - 6;
}
