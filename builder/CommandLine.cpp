/*
 * Turns an option's text into a number within inclusive bounds, or throws UsageError.
 */
#include "CommandLine.h"

#include <package/Settings.h>

#include <optional>

int OptionNumber(const std::string& text, int low, int high, const std::string& option) {
  std::optional<int32_t> value = TryStrToInt(text);
  // A '$' is refused even when the text parses and is in range.
  if (!value || *value < low || *value > high || text.find('$') != std::string::npos) {
    throw UsageError(option + " must be a number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + text + "'");
  }
  return *value;
}
