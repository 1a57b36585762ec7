// The setup package as the installer reads it behind its own code: the backdrop's title and
// logo from the front, the payload and its file name from the end.
#include "FuzzSupport.h"

#include <package/SetupPackage.h>

#include <base/AppError.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const PackageBehindProgram source(SetupPackageOffset, data, size);
  try {
    ReadSetupBackdrop(source);
  } catch (const AppError&) {
  }
  try {
    SetupPayload payload = LocateSetupPayload(source);
    if (IsPlainFileName(payload.fileName)) InstallTargetPath(std::string("C:\\Windows"), payload.fileName);
    source.ReadBytesAt(payload.payloadOffset, payload.payloadLength);
  } catch (const AppError&) {
  }
  return 0;
}
