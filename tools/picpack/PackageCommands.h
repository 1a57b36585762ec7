#pragma once
// Subcommands that read finished files: `inspect` (what the engine would read and meet),
// `extract` (the parts back as files) and `rewrap` (the same package behind this engine).
#include <ostream>
#include <string>
#include <vector>

int RunInspectCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunExtractCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunRewrapCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
