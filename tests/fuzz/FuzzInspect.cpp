// picpack inspect on a finished file: the report walks the whole package the way the engine (or
// the installer) reads it, decodes every record and converts every text from the code page. The
// first byte chooses the kind of file the rest follows (a screensaver's or a setup file's
// package behind its program) and the code page.
#include <base/AppError.h>
#include <package/ScreensaverPackage.h>
#include <package/SetupPackage.h>

#include <cstdint>
#include <ostream>
#include <streambuf>

#include "FuzzSupport.h"
#include "PackageCommands.h"

namespace {

// Takes the report and keeps nothing of it.
class NullBuffer final : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || !SmallPicturesOnly(data, size)) return 0;
  static const int codePages[] = {1252, 949, 932, 65001};
  const bool setup = data[0] & 1;
  const int codePage = codePages[(data[0] >> 1) & 3];
  const PackageBehindProgram file(setup ? SetupPackageOffset : ScreensaverPackageOffset, data + 1,
                                  size - 1);
  NullBuffer buffer;
  std::ostream out(&buffer);
  try {
    InspectFile(file, "input", codePage, out, (data[0] & 8) != 0);
  } catch (const AppError&) {
  }
  return 0;
}
