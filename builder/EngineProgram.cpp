/*
 * Tests bytes for being the engine, in order of format, version mark and exact size, and puts the
 * first mismatch into words; ReadEngineProgram throws them as an AppError.
 */
#include "EngineProgram.h"

#include <base/AppError.h>
#include <package/PeVersion.h>
#include <package/ScreensaverPackage.h>

std::string EngineProgramProblem(const uint8_t* data, size_t size) {
  if (!IsX64PeFile(data, size)) return "it is not a 64-bit Windows program";
  if (!HasEngineMark(data, size)) {
    // A program without version strings or a description gets the general message below.
    const auto strings = ReadPeVersionStrings(data, size);
    const std::string description = strings ? strings->Value("FileDescription") : "";
    if (!description.empty()) return "it is \"" + description + "\", not the PicShow engine";
    return "its version resource does not name it the PicShow engine";
  }
  if (size != ScreensaverPackageOffset) {
    return "it is " + std::to_string(size) + " bytes; the PicShow engine is exactly " +
           std::to_string(ScreensaverPackageOffset) +
           " bytes, the offset at which its package starts (an engine of another build?)";
  }
  return "";
}

std::vector<uint8_t> ReadEngineProgram(const fs::path& path) {
  // The extra byte makes a longer file fail the exact size test without being read whole.
  std::vector<uint8_t> program = ReadFileStart(path, ScreensaverPackageOffset + size_t{1});
  const std::string problem = EngineProgramProblem(program.data(), program.size());
  if (!problem.empty()) {
    throw AppError(PathToUtf8(path) + " cannot be the engine: " + problem +
                   " (give PicShow.scr with --engine)");
  }
  return program;
}
