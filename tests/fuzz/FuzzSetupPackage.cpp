// The setup package as the installer reads it behind its own code: the backdrop's title and
// logo (checked) from the front, the payload and its file name from the end.
#include <base/AppError.h>
#include <package/BmpFile.h>
#include <package/SetupPackage.h>

#include <cstdint>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const PackageBehindProgram source(SetupPackageOffset, data, size);
  try {
    const SetupBackdrop backdrop = ReadSetupBackdrop(source);
    if (!backdrop.logo.empty()) CheckBmpFile(backdrop.logo.data(), backdrop.logo.size());
  } catch (const AppError&) {
  }
  try {
    SetupPayload payload = LocateSetupPayload(source);
    if (IsPlainFileName(payload.fileName))
      InstallTargetPath(std::string("C:\\Windows"), payload.fileName);
    source.ReadBytesAt(payload.payloadOffset, payload.payloadLength);
  } catch (const AppError&) {
  }
  return 0;
}
