#pragma once
// Reader of a Windows executable's version resource from the file's bytes: whether the bytes are
// a 64-bit x86 program, and the texts of its version resource (file description, product name,
// version, ...). Portable: no Windows headers, so the builder can check on any system what a file
// it is given claims to be. Every offset and size in the file is checked against the bytes there;
// hostile input gives "no version", never a read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

// True when the bytes begin a 64-bit x86 Windows executable: "MZ", the "PE\0\0" signature where
// the DOS header points, machine x86-64, and a 64-bit optional header.
bool IsX64PeFile(const uint8_t* data, size_t size);

// The texts of one string table of a version resource.
struct PeVersionStrings {
  std::string table;                          // the table's key: language and code page, "040904b0"
  std::map<std::string, std::string> values;  // key -> value, both UTF-8 ("FileDescription", ...)

  // The value of `key`, or an empty text when the table has none.
  std::string Value(const std::string& key) const;
};

// The first string table of the executable's version resource (RT_VERSION, its first name and
// first language): nothing when the bytes are no 64-bit x86 executable, carry no version resource,
// or when any part of the way there lies outside the bytes or contradicts itself.
std::optional<PeVersionStrings> ReadPeVersionStrings(const uint8_t* data, size_t size);

// True when the bytes carry the screensaver engine's mark: a 64-bit x86 executable whose version
// resource names the engine's internal name (PICSHOW_ENGINE_INTERNAL_NAME, "PicShow"), which
// neither the installer nor the builder carries. Says nothing about the file's size.
bool HasEngineMark(const uint8_t* data, size_t size);
