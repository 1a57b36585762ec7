/*
 * Answers the inspect, extract and rewrap subcommands with one line on the error stream and exit
 * code 2, reading no arguments and writing nothing to the output stream.
 */
#include "PackageCommands.h"

int RunInspectCommand(const std::vector<std::string>&, std::ostream&, std::ostream& err) {
  err << "picpack inspect: not yet\n";
  return 2;
}
int RunExtractCommand(const std::vector<std::string>&, std::ostream&, std::ostream& err) {
  err << "picpack extract: not yet\n";
  return 2;
}
int RunRewrapCommand(const std::vector<std::string>&, std::ostream&, std::ostream& err) {
  err << "picpack rewrap: not yet\n";
  return 2;
}
