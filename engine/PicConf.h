#pragma once
// The configuration dialog: a notice that this screensaver has no settings, and an OK button.
#include "ui/Window.h"
#include "ui/WinGdi.h"

class TPicShowConfForm : public Window {
 public:
  // Creates the dialog (hidden) and runs FormCreate. The message loop shows it when it is the
  // main window; in saver mode it stays hidden.
  explicit TPicShowConfForm(bool becomeMainWindow);

  void Show();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FormCreate();
  void OKButtonClick();

  GdiFont formFont_;
  GdiFont staticTextFont_;
  HWND staticText_ = nullptr;
  HWND okButton_ = nullptr;
};
