#include <package/SetupPackage.h>

#include <base/AppError.h>

#include <algorithm>
#include <cstring>

std::string FixedFieldText(const uint8_t* field, size_t size) {
  const uint8_t* end = std::find(field, field + size, uint8_t{0});
  return std::string(reinterpret_cast<const char*>(field), static_cast<size_t>(end - field));
}

SetupBackdrop ReadSetupBackdrop(const ByteSource& source) {
  const uint32_t logoLength = source.ReadU32At(SetupPackageOffset);
  uint8_t title[SetupTitleFieldSize];
  source.ReadAt(SetupPackageOffset + 8, title, sizeof title);
  SetupBackdrop backdrop;
  // The logo is copied before the title is handed out, so a logo that runs past the end of the
  // file leaves the caller with neither.
  backdrop.logo = source.ReadBytesAt(SetupLogoOffset, logoLength);
  backdrop.title = FixedFieldText(title, sizeof title);
  return backdrop;
}

SetupTitleText DecodeSetupTitle(std::string_view title) {
  const std::string_view mark = Utf8ByteOrderMark;
  if (title.substr(0, mark.size()) != mark) return {std::string(title), false};
  std::string_view text = title.substr(mark.size());
  // A field of 50 bytes can end inside a character: that character is left out rather than shown
  // as a replacement mark.
  for (size_t back = 1; back <= std::min<size_t>(3, text.size()); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (length > back) text.remove_suffix(back);
    break;
  }
  return {std::string(text), true};
}

bool SetupFileIsIncomplete(const ByteSource& source) {
  const uint64_t size = source.Size();
  if (size < SetupLogoOffset) return true;
  const uint64_t logoLength = source.ReadU32At(SetupPackageOffset);
  const uint64_t tail = uint64_t{source.ReadU32At(SetupPackageOffset + 4)} + SetupFileNameFieldSize;
  if (size - SetupLogoOffset < tail) return true;
  const uint64_t nameFromEnd = size - tail;
  const bool logoInFile = logoLength <= size - SetupLogoOffset;
  return logoInFile && nameFromEnd < SetupLogoOffset + logoLength;
}

SetupPayload LocateSetupPayload(const ByteSource& source) {
  const uint32_t payloadLength = source.ReadU32At(SetupPackageOffset + 4);
  const uint64_t size = source.Size();
  // The name field and the payload end the file and must lie behind the title; anything else
  // would copy part of the installer itself, or read before the start of the file.
  const uint64_t tail = uint64_t{payloadLength} + SetupFileNameFieldSize;
  if (size < SetupLogoOffset || size - SetupLogoOffset < tail) FailStreamRead();
  if (payloadLength == 0) throw AppError(SetupNoPayloadError);

  uint8_t name[SetupFileNameFieldSize];
  source.ReadAt(size - tail, name, sizeof name);
  if (std::find(name, name + sizeof name, uint8_t{0}) == name + sizeof name) {
    throw AppError(SetupNoFileNameError);
  }
  SetupPayload payload;
  payload.fileName = FixedFieldText(name, sizeof name);
  payload.payloadOffset = size - payloadLength;
  payload.payloadLength = payloadLength;
  return payload;
}

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsReservedDeviceName(std::string_view name) {
  // The system treats a device name as the device whatever extension follows it, and ignores
  // spaces before the extension ("CON .scr").
  std::string stem(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  std::transform(stem.begin(), stem.end(), stem.begin(), Upper);
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : kDevices) {
    if (stem == device) return true;
  }
  if (stem.size() < 4 || (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0)) return false;
  // COM0-9 and LPT0-9, and COM and LPT followed by a superscript 1, 2 or 3 (U+00B9, U+00B2,
  // U+00B3, here in UTF-8), which Windows reserves alike.
  const std::string_view number = std::string_view(stem).substr(3);
  if (number.size() == 1) return number[0] >= '0' && number[0] <= '9';
  return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.size() >= SetupFileNameFieldSize) return false;
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
  }
  if (name.back() == '.' || name.back() == ' ') return false;  // also "." and ".."
  return !IsReservedDeviceName(name);
}

std::vector<uint8_t> WriteSetupPackageHead(const SetupPackageContents& contents,
                                           uint64_t payloadLength) {
  if (contents.title.size() > SetupTitleFieldSize) {
    throw AppError("the title is " + std::to_string(contents.title.size()) +
                   " bytes; the setup package holds at most " +
                   std::to_string(SetupTitleFieldSize));
  }
  if (contents.fileName.size() >= SetupFileNameFieldSize) {
    throw AppError("the file name is " + std::to_string(contents.fileName.size()) +
                   " bytes; the setup package holds at most " +
                   std::to_string(SetupFileNameFieldSize - 1));
  }
  if (contents.logo.size() > UINT32_MAX || payloadLength > UINT32_MAX) {
    throw AppError("the logo and the screensaver must each be smaller than 4 GiB");
  }
  std::vector<uint8_t> head;
  head.reserve(8 + SetupTitleFieldSize + contents.logo.size() + SetupFileNameFieldSize);
  auto appendU32 = [&head](uint64_t value) {
    for (int i = 0; i < 4; ++i) head.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  // A text field: the text, a NUL when there is room, then spaces, as the builder always wrote.
  auto appendField = [&head](const std::string& text, size_t size) {
    head.insert(head.end(), text.begin(), text.end());
    if (text.size() < size) {
      head.push_back(0);
      head.insert(head.end(), size - text.size() - 1, ' ');
    }
  };
  appendU32(contents.logo.size());
  appendU32(payloadLength);
  appendField(contents.title, SetupTitleFieldSize);
  head.insert(head.end(), contents.logo.begin(), contents.logo.end());
  appendField(contents.fileName, SetupFileNameFieldSize);
  return head;
}
