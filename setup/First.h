#pragma once
// The installer's splash: "설치" with a progress bar that fills in seven steps at random intervals
// while the hourglass shows, then hands over to the backdrop.
#include "ui/Window.h"
#include "ui/WinGdi.h"

class TSetupMainForm;

class TSetupFirstForm : public Window {
 public:
  // Creates the splash (hidden) and runs FormCreate; FirstTimer runs from here on.
  TSetupFirstForm();

  // The backdrop that the splash tick shows.
  void SetBackdrop(TSetupMainForm* backdrop) { backdrop_ = backdrop; }
  void Show();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FormCreate();
  void FormHide();
  void FirstTimerTimer();

  TSetupMainForm* backdrop_ = nullptr;
  GdiFont font_;
  HWND firstProgressBar_ = nullptr;
  HWND staticText1_ = nullptr;
};
