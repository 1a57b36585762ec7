#pragma once
// Reader and writer of the setup package appended to the installer executable:
//
//   +0        L (u32)   logo length
//   +4        N (u32)   payload length
//   +8        50 bytes  title, ANSI code page, ended by a NUL when shorter
//   +58       L bytes   logo, a complete BMP file
//   +58+L     256 bytes file name (file size - N - 256), NUL-terminated, then filler
//   +314+L    N bytes   payload: the screensaver file to install; it ends the file
//
// The backdrop reads the title and the logo from the front; the installation finds the file name
// and the payload from the end of the file, so it never depends on the logo length.
#include <package/ByteSource.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// File offset at which the package starts: the size of the installer executable, which the build
// pads to exactly this many bytes.
inline constexpr uint32_t SetupPackageOffset = 231424;
inline constexpr size_t SetupTitleFieldSize = 50;
inline constexpr size_t SetupFileNameFieldSize = 256;
// Package offset of the logo: behind the two lengths and the title.
inline constexpr uint32_t SetupLogoOffset = SetupPackageOffset + 8 + SetupTitleFieldSize;

// The text of a fixed-size field: the bytes before the first NUL, or all of them without one.
std::string FixedFieldText(const uint8_t* field, size_t size);

// What the backdrop shows: the title text and the logo's bytes.
struct SetupBackdrop {
  std::string title;          // ANSI code page
  std::vector<uint8_t> logo;  // empty when the logo length is 0
};

// A title that begins with the UTF-8 byte-order mark is UTF-8, so it shows right on a Windows of
// any code page; any other title is in the system's ANSI code page, as installers always wrote it.
inline constexpr char Utf8ByteOrderMark[] = "\xEF\xBB\xBF";
struct SetupTitleText {
  std::string text;  // without the mark
  bool utf8 = false;
};
// The title as shown: with the mark, the bytes behind it, less a last character cut short by the
// end of the field; without it, the bytes as they are.
SetupTitleText DecodeSetupTitle(std::string_view title);

// Reads the logo length, the title and the logo. A package that ends before the title or before
// the L logo bytes fails with "Stream read error", before anything is returned.
SetupBackdrop ReadSetupBackdrop(const ByteSource& source);

// Where the installation finds what it copies.
struct SetupPayload {
  std::string fileName;        // the name field up to its NUL (ANSI code page)
  uint64_t payloadOffset = 0;  // file size - N
  uint32_t payloadLength = 0;  // N
};

// Messages of a package that carries nothing installable.
inline constexpr char SetupNoPayloadError[] = "This setup file carries no screensaver to install";
inline constexpr char SetupNoFileNameError[] =
    "The file name in this setup file is not ended by a NUL within 256 bytes";

// What Setup says about a setup file cut short (a download that stopped early) or otherwise not
// holding its name field and payload where the package's lengths put them.
inline constexpr char SetupDamagedError[] =
    "This setup file is damaged or incomplete, so nothing was installed. Please download it again";

// True when the name field and the payload cannot lie where the layout puts them: the file ends
// before the package's two lengths; the payload and the name field do not fit between the title
// and the end of the file; or the logo lies within the file but the name field, located from the
// end, starts inside it (the file is shorter than 231424 + 314 + L + N bytes: bytes are missing).
// A logo length that reaches past the end of the file is no evidence either way, so such a file is
// judged by its payload length alone, and bytes appended behind the payload are not a damage.
bool SetupFileIsIncomplete(const ByteSource& source);

// Reads the payload length and the file name, both located from the end of the file. Fails with
// "Stream read error" when the payload and the name field do not fit between the title and the
// end of the file, with SetupNoPayloadError when N is 0, and with SetupNoFileNameError when the
// name field holds no NUL. The file name is returned as it stands; whether it is a plain name is
// the installer's rule (IsPlainFileName).
SetupPayload LocateSetupPayload(const ByteSource& source);

// True when `name` (UTF-8) is a plain file name that stays in the directory it is joined to: not
// empty; no path separator, drive or stream colon, wildcard, quote, angle bracket, pipe or control
// character; not "." or ".."; no trailing dot or space; and not a reserved device name (CON, PRN,
// AUX, NUL, COM0-9, LPT0-9, COM and LPT with a superscript 1 to 3, CONIN$, CONOUT$), with or
// without an extension.
bool IsPlainFileName(std::string_view name);

// The installed file's path: the directory, one backslash, the name. The backslash is inserted
// whatever the directory ends in.
template <typename String>
String InstallTargetPath(const String& directory, const String& name) {
  String path = directory;
  path += typename String::value_type('\\');
  path += name;
  return path;
}

// What the builder puts into a setup package.
struct SetupPackageContents {
  std::string title;          // at most 50 bytes (ANSI code page, or the UTF-8 mark and UTF-8);
                              // filled with spaces after its NUL
  std::vector<uint8_t> logo;  // a complete BMP file
  std::string fileName;       // at most 255 bytes; filled with spaces after its NUL
};

// The package bytes without the payload (lengths, title, logo, name); the payload follows them
// and ends the file. Fails with AppError when a text is too long or the payload does not fit the
// 32-bit length.
std::vector<uint8_t> WriteSetupPackageHead(const SetupPackageContents& contents,
                                           uint64_t payloadLength);
