// picpack: builds screensavers (and their setup files) from pictures, and looks into finished
// ones. The first argument names the subcommand; without one, the arguments are a build's.
#include "Commands.h"

#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

int Dispatch(std::vector<std::string> args) {
  std::string command = args.empty() ? "" : args.front();
  std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
  if (command == "setup") {
    std::vector<char*> argv;
    std::vector<std::string> owned = args;
    for (std::string& arg : owned) argv.push_back(arg.data());
    argv.push_back(nullptr);
    return RunSetupCommand(static_cast<int>(owned.size()), argv.data());
  }
  if (command == "inspect") return RunInspectCommand(rest, std::cout, std::cerr);
  if (command == "extract") return RunExtractCommand(rest, std::cout, std::cerr);
  if (command == "rewrap") return RunRewrapCommand(rest, std::cout, std::cerr);
  if (command == "build") return RunBuildCommand(rest, std::cout, std::cerr);
  return RunBuildCommand(args, std::cout, std::cerr);
}

}  // namespace

#ifdef _WIN32
// True when picpack has a console window of its own, as when a folder is dropped onto it in
// Explorer: the window would close before its last words could be read.
bool OwnsItsConsole() {
  DWORD processes[2];
  DWORD mode;
  return GetConsoleProcessList(processes, 2) == 1 &&
         GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode);
}

// Arguments come in as UTF-16, so that any file name works, and travel on as UTF-8.
int wmain(int argc, wchar_t** argv) {
  SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    int size = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, arg.data(), size, nullptr, nullptr);
    args.push_back(arg);
  }
  int code = Dispatch(args);
  if (OwnsItsConsole()) {
    std::cout << "Press Enter to close this window." << std::flush;
    std::cin.get();
  }
  return code;
}
#else
int main(int argc, char** argv) { return Dispatch(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
