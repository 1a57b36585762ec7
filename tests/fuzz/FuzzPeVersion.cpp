// The version-resource reader on any bytes, as the builder hands it a file it is told is the
// engine: texts or nothing, never a read outside the bytes; texts only from a 64-bit executable.
#include <package/PeVersion.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto strings = ReadPeVersionStrings(data, size);
  if (strings && !IsX64PeFile(data, size)) std::abort();
  return 0;
}
