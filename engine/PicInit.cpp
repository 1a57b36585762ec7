/*
 * Turns the raw command line into a run mode and a parent window handle. The text is split into
 * arguments, the second selects the mode, and the third is read as a handle only for preview and
 * password change. Init stores the result in file-level variables, which the two accessors read
 * without locking.
 */
#include <engine/PicInit.h>

#include <package/Settings.h>

namespace {

// Without the cast, bytes from 0x80 up would be negative where char is signed, and would split
// arguments.
bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

CommandLine g_commandLine;
bool g_commandLineSet = false;

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& raw) {
  std::vector<std::string> args;
  size_t pos = 0;
  while (true) {
    while (pos < raw.size() && IsSeparator(raw[pos])) ++pos;
    if (pos == raw.size()) break;

    std::string arg;
    while (pos < raw.size() && !IsSeparator(raw[pos])) {
      // Quotes may open in mid-argument: a"b c"d yields the one argument ab cd.
      if (raw[pos] == '"') {
        const size_t close = raw.find('"', pos + 1);
        const size_t end = close == std::string::npos ? raw.size() : close;
        arg.append(raw, pos + 1, end - pos - 1);
        pos = close == std::string::npos ? raw.size() : close + 1;
      } else {
        arg.push_back(raw[pos++]);
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

int32_t ReadParentWindow(const std::string& argument) {
  // The integer rule of the settings; anything else is no window.
  return TryStrToInt(argument).value_or(0);
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine result;
  if (args.size() < 2) {
    result.mode = ModeNone;
    return result;
  }

  // Upper-case a to z only and drop the first character, normally "/" or "-".
  std::string switchText = args[1].empty() ? std::string() : args[1].substr(1);
  for (char& c : switchText) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }

  const bool hasHandle = args.size() >= 3;
  // Tested first and matched anywhere, so "/c:123" configures, while "/p:123" is not exactly "P"
  // and runs the saver.
  if (switchText.find('C') != std::string::npos) {
    result.mode = ModeConfigure;
  } else if (switchText == "A" && hasHandle) {
    result.mode = ModePassword;
    result.parentWindow = ReadParentWindow(args[2]);
  } else if (switchText == "P" && hasHandle) {
    result.mode = ModePreview;
    result.parentWindow = ReadParentWindow(args[2]);
  } else {
    result.mode = ModeSaver;
  }
  return result;
}

namespace RunState {

void Init(const std::string& rawCommandLine) {
  if (g_commandLineSet) return;
  g_commandLine = ParseCommandLine(SplitCommandLine(rawCommandLine));
  // Set last, so an exception while parsing leaves a later call free to try again.
  g_commandLineSet = true;
}

::RunMode RunMode() { return g_commandLine.mode; }

int32_t ParentWindow() { return g_commandLine.parentWindow; }

}  // namespace RunState
