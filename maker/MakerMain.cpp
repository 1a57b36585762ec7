// PicShow Maker's entry: the main window, filled with the pictures and folders named on the
// command line (which is also what dropping a folder on the program's icon gives).
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "maker/MakerWindow.h"
#include "ui/Application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  int result = 0;
  {
    MakerWindow window;
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> inputs;
    for (int i = 1; args && i < count; ++i) inputs.push_back(args[i]);
    LocalFree(args);
    app::Guard([&] { window.Start(inputs); });
    result = app::Run();
  }
  CoUninitialize();
  return result;
}
