#include <package/PackageKind.h>

#include <base/AppError.h>
#include <base/ProductVersion.h>
#include <package/PeVersion.h>
#include <package/ScreensaverPackage.h>
#include <package/SetupPackage.h>

PackageFileKind KindOfPackageFile(const ByteSource& file, const std::string& name) {
  if (file.Size() >= uint64_t{SetupPackageOffset} + 314) {
    uint64_t logo = file.ReadU32At(SetupPackageOffset), payload = file.ReadU32At(SetupPackageOffset + 4);
    if (uint64_t{SetupPackageOffset} + 314 + logo + payload == file.Size()) return PackageFileKind::Setup;
  }
  if (file.Size() >= SetupPackageOffset) {
    const std::vector<uint8_t> program = file.ReadBytesAt(0, SetupPackageOffset);
    const auto version = ReadPeVersionStrings(program.data(), program.size());
    if (version && version->Value("InternalName") == PICSHOW_SETUP_INTERNAL_NAME) return PackageFileKind::Setup;
  }
  if (file.Size() > ScreensaverPackageOffset) return PackageFileKind::Screensaver;
  throw AppError(name + " is neither a screensaver nor a setup file: it is " +
                 std::to_string(file.Size()) + " bytes, shorter than an engine with a package");
}
