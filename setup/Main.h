#pragma once
// The installer's backdrop: a maximized, stay-on-top window with a blue-to-green gradient, the
// package's title across the top and its logo in the middle. Its timer opens the install dialog.
#include <memory>
#include <string>

#include "ui/BmpPicture.h"
#include "ui/Window.h"
#include "ui/WinGdi.h"

class TDlgForm;

class TSetupMainForm : public Window {
 public:
  // Creates the backdrop (hidden) and runs FormCreate, which starts MainTimer.
  TSetupMainForm();

  void SetDialog(TDlgForm* dialog) { dialog_ = dialog; }

  // Shows the backdrop maximized (FormShow reads the title and the logo first) and paints it
  // before returning.
  void ShowAndPaint();
  // The splash has handed over: a dialog that came due meanwhile is shown now.
  void SplashFinished();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FormCreate();
  void FormShow();
  void FormPaint(HDC dc);
  void FormClose();
  void MainTimerTimer();
  // Sizes the hidden window as it will be maximized, so that FormShow centres the logo in the
  // client area the user will see.
  void TakeMaximizedSize();

  TDlgForm* dialog_ = nullptr;
  OwnedHandle<HFONT, GdiObjectDeleter> titleFont_;
  std::wstring titleCaption_ = L"Lum 1.0";
  std::unique_ptr<BmpPicture> logo_;
  RECT logoRect_{};
  bool splashFinished_ = false;
  bool dialogDue_ = false;
};
