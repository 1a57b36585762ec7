// The engine's entry: the command line decides the run mode, and exactly one thing runs.
#include <windows.h>

#include <memory>

#include "engine/PicConf.h"
#include "engine/PicInit.h"
#include "engine/PicMain.h"
#include "engine/PicPreview.h"
#include "ui/Application.h"
#include "ui/WinText.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  RunState::Init(WideToUtf8(GetCommandLineW()));

  switch (RunState::RunMode()) {
    case ModeNone:
    case ModeConfigure: {
      TPicShowConfForm conf(/*becomeMainWindow=*/true);
      conf.Show();
      app::Run();
      break;
    }
    case ModeSaver: {
      // The slideshow is the main window; the configuration dialog exists but stays hidden.
      TPicMainForm main;
      TPicShowConfForm conf(/*becomeMainWindow=*/false);
      main.Show();
      app::RunPaced([&main] { return main.MotionFrame(); });
      break;
    }
    case ModePreview:
      PreviewLoop();
      break;
    case ModePassword:
      if (RunState::ParentWindow() != 0) ChangePassword();
      break;
  }
  return 0;
}
