#pragma once
// `picpack setup`: wraps a finished screensaver in a setup file (the installer followed by its
// setup package).

// Runs the subcommand; argv[0] is "setup". Returns the process exit code: 0 on success, 1 on a
// failure, 2 on a usage error (each reported on standard error).
int RunSetupCommand(int argc, char** argv);
