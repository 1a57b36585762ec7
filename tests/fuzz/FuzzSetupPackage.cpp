// The setup package as the installer reads it behind its own code: the backdrop's title and
// logo (checked) from the front, the payload and its file name from the end, and the check that
// the file is not cut short.
#include <base/AppError.h>
#include <package/BmpFile.h>
#include <package/SetupPackage.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const PackageBehindProgram source(SetupPackageOffset, data, size);
  try {
    const SetupBackdrop backdrop = ReadSetupBackdrop(source);
    if (!backdrop.logo.empty()) CheckBmpFile(backdrop.logo.data(), backdrop.logo.size());
  } catch (const AppError&) {
  }
  // The check of a file cut short reads only what is there, and a file it takes as whole has its
  // payload and name field within the file, behind the title.
  bool incomplete = true;
  try {
    incomplete = SetupFileIsIncomplete(source);
  } catch (const AppError&) {
    std::abort();
  }
  try {
    SetupPayload payload = LocateSetupPayload(source);
    if (IsPlainFileName(payload.fileName))
      InstallTargetPath(std::string("C:\\Windows"), payload.fileName);
    source.ReadBytesAt(payload.payloadOffset, payload.payloadLength);
  } catch (const AppError& error) {
    if (!incomplete && std::string(error.what()) == StreamReadError) std::abort();
  }
  return 0;
}
