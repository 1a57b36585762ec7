#pragma once
// The engine's command line: which of the five run modes this process runs in, and the window
// handle that the preview and the password change draw into or belong to. Both are worked out
// once at start-up, before any window exists, and only read afterwards.
#include <cstdint>
#include <string>
#include <vector>

// Plain enumeration so that both ModeSaver and RunMode::ModeSaver read naturally at call sites.
enum RunMode : int32_t {
  ModeNone = 1,   // no arguments: the configuration dialog
  ModeConfigure,  // a switch containing "C": the configuration dialog
  ModeSaver,      // anything else: the full-screen slideshow
  ModePreview,    // "P" and a window handle: the preview inside that window
  ModePassword,   // "A" and a window handle: the password change owned by that window
};

struct CommandLine {
  RunMode mode = ModeNone;
  int32_t parentWindow = 0;  // 0 unless the mode is ModePreview or ModePassword and it was read
};

// Splits a raw command line into arguments; element 0 is the program path. Runs of characters
// with a code of 32 or below separate arguments. Double quotes group what they enclose, blanks
// included, into the current argument and are themselves dropped; a quote that is never closed
// runs to the end of the line. A pair of quotes with nothing between them is an empty argument.
std::vector<std::string> SplitCommandLine(const std::string& raw);

// The window handle written as the second argument: after optional leading blanks, an optional
// "+" or "-" and decimal digits in the signed 32-bit range, or "$" and up to $FFFFFFFF in
// hexadecimal (from $80000000 up read as negative). Anything else gives 0.
int32_t ReadParentWindow(const std::string& argument);

// Chooses the run mode from the split arguments (element 0, the program path, is not looked at)
// and, for the preview and password modes, reads the parent window handle.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The process-wide run mode and parent window handle. Init sets them from the raw command line
// the first time it is called; later calls leave them as they are. Before Init the run mode is
// ModeNone and the handle 0.
namespace RunState {
void Init(const std::string& rawCommandLine);
::RunMode RunMode();
int32_t ParentWindow();
}  // namespace RunState
