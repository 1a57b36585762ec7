// PicShow Maker opening a screensaver or a Setup file someone sent: the show read back from the
// file (OpenShow: inspect's findings, the records' headers, the texts in the code page), then each
// of its pictures checked and made into a thumbnail, as the window's workers do. The file is
// written where the Maker would read it, the programs' own bytes as zeros:
//   first byte bit 0: a Setup file (else a screensaver); bits 1-2: the ANSI code page (1252, 949,
//   932, 65001); bit 3, for a Setup file: the rest is the Setup package's head (lengths, title,
//   logo, name) followed by a screensaver's package, and the screensaver's engine is put between
//   them as zeros with the payload length made to match, so that the fuzzer reaches the show
//   inside a Setup file without carrying half a megabyte of engine in every input.
#include <base/AppError.h>
#include <package/ScreensaverPackage.h>
#include <package/SetupPackage.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ShowDocument.h"

namespace {

void Put32(std::vector<uint8_t>& file, size_t at, uint64_t value) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

std::vector<uint8_t> FileOf(const uint8_t* data, size_t size) {
  const bool setup = data[0] & 1;
  std::vector<uint8_t> file(setup ? SetupPackageOffset : ScreensaverPackageOffset, 0);
  const uint8_t* rest = data + 1;
  const size_t restSize = size - 1;
  // The head's size from its logo length (at the package's start), the logo following the
  // fixed fields; an input too short for it is taken as it is.
  const size_t fixed = SetupLogoOffset - SetupPackageOffset + SetupFileNameFieldSize;
  const uint64_t head = restSize >= 8 ? fixed + uint64_t{Get32(rest)} : 0;
  if (!setup || !(data[0] & 8) || restSize < 8 || head > restSize) {
    file.insert(file.end(), rest, rest + restSize);
    return file;
  }
  file.insert(file.end(), rest, rest + head);
  const size_t payloadStart = file.size();
  file.resize(file.size() + ScreensaverPackageOffset, 0);
  file.insert(file.end(), rest + head, rest + restSize);
  Put32(file, SetupPackageOffset + 4, file.size() - payloadStart);
  return file;
}

// The file each input is written to, removed when the fuzzer ends.
struct ScratchFile {
  std::string path;
  ~ScratchFile() { std::remove(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || !SmallPicturesOnly(data, size)) return 0;
  static const int codePages[] = {1252, 949, 932, 65001};
  const int codePage = codePages[(data[0] >> 1) & 3];
  static const ScratchFile scratch{"/tmp/fuzz-open-show-" + std::to_string(getpid()) + ".scr"};
  const std::string& path = scratch.path;
  const std::vector<uint8_t> file = FileOf(data, size);
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) std::abort();
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  if (std::fclose(out) != 0 || !written) std::abort();

  ShowDocument doc;
  try {
    doc = OpenShow(path, codePage);
  } catch (const AppError&) {
    return 0;  // neither kind of file
  }
  const ConvertOptions options = ShowConvertOptions(doc.show);
  for (ShowPicture& picture : doc.pictures) {
    try {
      if (!CheckPicture(picture, options).empty()) continue;
      const Bitmap24 thumbnail = MakeThumbnail(picture, 160, 120);
      if (thumbnail.width != 160 || thumbnail.height != 120) std::abort();
    } catch (const AppError&) {
    } catch (const std::runtime_error&) {  // the file layer's failures, as the workers take them
    }
  }
  return 0;
}
