#pragma once
// Subcommands that read finished files: `inspect` (what the engine would read and meet),
// `extract` (the parts back as files) and `rewrap` (the same package behind this engine).
#include <ostream>
#include <string>
#include <vector>

#include <package/ByteSource.h>

int RunInspectCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunExtractCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunRewrapCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The report of `inspect` for a file already open: what the engine (or the installer) reads, in
// its order, with texts shown from `codePage`, and the problems it would meet. Pictures are read
// by their headers; with `decode`, every picture the show reaches is also decoded as the engine
// would. Returns 0 when there are no problems, 1 when there are; fails (AppError) only for a file
// too short to be either kind.
int InspectFile(const ByteSource& file, const std::string& name, int codePage, std::ostream& out,
                bool decode = false);
