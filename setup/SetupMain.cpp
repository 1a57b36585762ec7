// The installer's entry: the splash (the main form), the backdrop and the install dialog are
// created in that order; the message loop runs until the backdrop or the dialog terminates the
// application.
#include <windows.h>

#include "setup/Dlg.h"
#include "setup/First.h"
#include "setup/Main.h"
#include "ui/Application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  TSetupFirstForm setupFirstForm;
  TSetupMainForm setupMainForm;
  TDlgForm dlgForm(setupMainForm.Handle());
  setupFirstForm.SetBackdrop(&setupMainForm);
  setupMainForm.SetDialog(&dlgForm);
  setupFirstForm.Show();
  return app::Run();
}
