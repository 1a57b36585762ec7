// The settings text as the engine reads it: the global values, the play list built from the
// picture sections, and the fields of each entry that the slideshow takes apart.
#include <base/AppError.h>
#include <engine/SlideshowStep.h>
#include <package/Settings.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  IniFile ini(text);
  const int16_t count = ReadCount(ini);
  try {
    ReadBackgroundColor(ini);
  } catch (const AppError&) {
  }
  ReadGlobalCaption(ini);
  HasSound(ini);
  const std::vector<std::string> playList = BuildPlayList(ini, count);
  for (const std::string& entry : playList) {
    try {
      PlanSlideshowStep(entry, 640, 480, 1024, 768, [](uint32_t n) { return n / 2; });
    } catch (const AppError&) {
    }
  }
  // Names taken from the text itself, read back against the index.
  const size_t newline = text.find('\n');
  const std::string section = text.substr(0, newline);
  const std::string key =
      newline == std::string::npos ? std::string() : text.substr(newline + 1, 16);
  ini.ReadString(section, key, "default ");
  ini.ReadString(key, section, "");
  return 0;
}
