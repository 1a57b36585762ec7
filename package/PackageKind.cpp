/*
 * Classifies a finished file by its size, its fixed length fields and the program at its head. The
 * setup tests run first, then a size check, then the screensaver tests, and a file that passes
 * none is refused with an AppError giving the reason. The order matters, since the engine test
 * reads a full program's length without checking the file's size itself.
 */
#include <package/PackageKind.h>

#include <base/AppError.h>
#include <base/ProductVersion.h>
#include <package/PeVersion.h>
#include <package/ScreensaverPackage.h>
#include <package/SetupPackage.h>

namespace {

bool SetupLengthsAddUp(const ByteSource& file) {
  // The sum is kept in 64 bits, so two length fields near 4 GiB cannot wrap round to match a small
  // file.
  const uint64_t fixed = uint64_t{SetupPackageOffset} + 8 + SetupTitleFieldSize + SetupFileNameFieldSize;
  if (file.Size() < fixed) return false;
  const uint64_t logo = file.ReadU32At(SetupPackageOffset), payload = file.ReadU32At(SetupPackageOffset + 4);
  return fixed + logo + payload == file.Size();
}

bool BeginsWithInstaller(const ByteSource& file) {
  if (file.Size() < SetupPackageOffset) return false;
  const std::vector<uint8_t> program = file.ReadBytesAt(0, SetupPackageOffset);
  const auto version = ReadPeVersionStrings(program.data(), program.size());
  return version && version->Value("InternalName") == PICSHOW_SETUP_INTERNAL_NAME;
}

bool BeginsWithEngine(const ByteSource& file) {
  const std::vector<uint8_t> program = file.ReadBytesAt(0, ScreensaverPackageOffset);
  return HasEngineMark(program.data(), program.size());
}

// The package's fixed layout behind a program that is not the engine (another build's, or one
// swapped in): the marker where L1 puts it, and L2's settings text within the file.
bool HoldsScreensaverPackage(const ByteSource& file) {
  try {
    if (!HasPackageMarker(file)) return false;
    const PackageExtent preview = LocatePreviewBitmap(file);
    // The settings' four-byte length comes right after the marker, and the text itself starts 4
    // bytes further on.
    const uint64_t settingsLengthAt = preview.offset + preview.size + sizeof ScreensaverPackageMarker;
    return Fits(settingsLengthAt + 4, file.ReadU32At(settingsLengthAt), file.Size());
  } catch (const AppError&) {
    return false;  // a length reaching past the end: no package of ours
  }
}

}  // namespace

PackageFileKind KindOfPackageFile(const ByteSource& file, const std::string& name) {
  // The lengths are tried first because they need only two small reads; the installer's whole
  // program is read only when they do not add up.
  if (SetupLengthsAddUp(file) || BeginsWithInstaller(file)) return PackageFileKind::Setup;
  const std::string refused = name + " is neither a screensaver nor a setup file: ";
  if (file.Size() <= ScreensaverPackageOffset) {
    throw AppError(refused + "it is " + std::to_string(file.Size()) +
                   " bytes, shorter than an engine with a package");
  }
  if (BeginsWithEngine(file) || HoldsScreensaverPackage(file)) return PackageFileKind::Screensaver;
  throw AppError(refused + "it does not begin with the PicShow engine or installer, and holds no "
                 "show where a screensaver keeps one");
}
