#pragma once
// picpack's subcommands over the builder library: build (the default), inspect, extract, rewrap
// and setup. Each returns the process exit code: 0 done, 1 failed, 2 usage error.
#include "BuildCommand.h"

#include <ostream>
#include <string>
#include <vector>

// Parses the build arguments (without the program name or "build"); fails with UsageError.
BuildOptions ParseBuildArguments(const std::vector<std::string>& args);

int RunBuildCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunInspectCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunExtractCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunRewrapCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// argv[0] is "setup"; reports on standard error, and prints the help on standard output.
int RunSetupCommand(int argc, char** argv);
