#include "maker/ColorName.h"

#include <base/AppError.h>
#include <package/Settings.h>

#include <cstdint>

namespace {
// The colours with a name of their own in the settings ("cl" and this), which the colour picker
// can also give as numbers.
const char* const kPlainColors[] = {"Black", "Maroon", "Green", "Olive", "Navy",   "Purple",
                                    "Teal",  "Gray",   "Silver", "Red",  "Lime",   "Yellow",
                                    "Blue",  "Fuchsia", "Aqua",  "White"};
}  // namespace

std::string ReadableColorName(const std::string& settingsValue) {
  ColorValue color = 0;
  try {
    color = ParseColor(settingsValue);
  } catch (const AppError&) {
    return settingsValue;  // not a colour the engine reads: shown as it is written
  }
  for (const char* name : kPlainColors) {
    if (ParseColor(std::string("cl") + name) == color) return name;
  }
  // A system colour or clNone: its name without the prefix, since its look depends on the machine.
  if (color & 0xFF000000u) {
    const bool prefixed = settingsValue.size() > 2 && (settingsValue[0] == 'c' || settingsValue[0] == 'C') &&
                          (settingsValue[1] == 'l' || settingsValue[1] == 'L');
    if (!prefixed) return settingsValue;
    return settingsValue.substr(2) + (color & SystemColorBase ? " (system colour)" : "");
  }
  return "RGB " + std::to_string(color & 0xFF) + ", " + std::to_string(color >> 8 & 0xFF) + ", " +
         std::to_string(color >> 16 & 0xFF);
}
