// The engine's command line: split into arguments, the run mode and the window handle.
#include <engine/PicInit.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  const CommandLine line = ParseCommandLine(SplitCommandLine(raw));
  if (line.mode < ModeNone || line.mode > ModePassword) std::abort();
  if (line.mode != ModePreview && line.mode != ModePassword && line.parentWindow != 0) std::abort();
  ReadParentWindow(raw);
  return 0;
}
