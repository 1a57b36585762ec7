#pragma once
// The install dialog: two options, a progress bar, Start and Quit. Start copies the screensaver
// carried in the setup package into the Windows directory and, when ticked, makes it the current
// screensaver and opens the Display Properties.
#include "ui/Window.h"
#include "ui/WinGdi.h"

class TDlgForm : public Window {
 public:
  // Creates the dialog (hidden), owned by the backdrop so that it stays above it.
  explicit TDlgForm(HWND owner);

  // Runs FormShow, then shows the dialog modally until it closes or the application terminates.
  void ShowModal();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FormShow();
  void FormClose();
  void QuitButtonClick();
  void StartButtonClick();
  // One of the installation's 13 steps on the progress bar, drawn at once.
  void Step();

  GdiFont font_;
  HWND quitButton_ = nullptr;
  HWND startButton_ = nullptr;
  HWND currentCheckBox_ = nullptr;
  HWND dlgProgressBar_ = nullptr;
  HWND deskCheckBox_ = nullptr;
  HWND lastFocus_ = nullptr;
};
