#pragma once
// The slideshow window: covers the screen, reads the screensaver package once at start-up, and
// shows one picture per timer tick with a transition effect; input ends it.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <base/Bitmap24.h>
#include "engine/FxImage.h"
#include "engine/BackBuffer.h"
#include "engine/FrameClock.h"
#include "engine/MonitorCovers.h"
#include "engine/MonitorSchedule.h"
#include "engine/MonitorShow.h"
#include "engine/PictureLocator.h"
#include "engine/PictureMotion.h"
#include "engine/PicturePrefetch.h"
#include "engine/SaverLeave.h"
#include "engine/ShuffledOrder.h"
#include "engine/SlideshowStep.h"
#include "package/Settings.h"
#include "ui/CaptionText.h"
#include "ui/Label.h"
#include "ui/WinGdi.h"
#include "ui/Window.h"

class TPicMainForm : public Window, private SaverLeaveHost, private MonitorShow::Host {
 public:
  // Creates the window (hidden) and runs the start-up; the message loop shows it.
  TPicMainForm();
  ~TPicMainForm() override;

  void Show();
  // Draws the frame of every moving picture that is due, and says how long the message loop may
  // wait for the next one (INFINITE: nothing moves).
  DWORD MotionFrame();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Start-up, in order.
  void FormCreate();
  void ExtractSettingsText();
  void ExtractSound();
  void ParseSettings(const std::wstring& settingsPath);
  void LoadPictureStream();

  void MainTimerTimer();
  // The picture at index, just given to `image`, moves while it stands when its MOTION says so
  // and it has a display time.
  void StartMotion(TFxImage& image, int32_t index, const SlideshowStep& step);
  // The show in random order on one monitor: its passes, and the next picture asked for.
  void StartShuffledOrder();
  void RequestShuffled(int16_t index, bool afterTransition);
  // The show on every monitor (GLOBALSET MONITORS each or match, with more than one monitor).
  void StartMonitorShows();
  void MonitorTimerTimer();
  void ScheduleNextChange();
  void MonitorInput(UINT message, WPARAM wParam, bool overLabel) override;
  TransitionInput MonitorTransitionInput(const MSG& msg) override;
  void MonitorTransitionEnded() override;
  void MonitorTransitionFrame() override { DrawMovingPictures(); }
  // Draws the frame due now of every picture that moves.
  void DrawMovingPictures();
  // The pixels of the pictures that move now; 0 when none does.
  int64_t MovingPixels();
  GdiFont MonitorCaptionFont(UINT dpi) override;
  COLORREF MonitorCaptionColor() override;
  bool MonitorCaptionOutline() override;
  void FormClose();
  void FormDestroy();

  // Leaving the saver.
  void TryCloseSaver() { leave_.TryCloseSaver(); }
  void SpendMoveAllowance() { leave_.SpendMoveAllowance(); }
  PasswordSettingRead ReadPasswordSetting() override;
  uint32_t FetchSystemDirectory(char* buffer, uint32_t size) override;
  VerifyAnswer VerifyPassword(const std::string& libraryPath) override;
  void SetCursorVisible(bool visible) override;
  void CloseSaver() override;

  void Paint();
  bool OverLabel(LPARAM lParam) const;
  bool OverLabelOf(HWND window, LPARAM lParam) const;
  bool SaverInput(UINT message, WPARAM wParam, bool overLabel);
  TransitionInput InputDuringTransition(const MSG& msg);
  void SetColor(COLORREF color);
  void ApplyCaptionStyle(const CaptionStyle& style, ColorValue background);
  void SetCaptionDpi(UINT dpi);
  void StartTimer(UINT intervalMs);
  std::wstring CreateTemporaryFile(const wchar_t* name, const std::vector<uint8_t>& bytes);

  int screenWidth_;
  int screenHeight_;
  COLORREF color_ = RGB(0, 0, 0);
  GdiBrush background_;
  std::wstring captionFace_;
  int captionSize_ = PlainCaptionSize;  // character height at 96 DPI
  bool captionOutline_ = false;  // the captions' soft outline
  UINT captionDpi_ = 96;
  GdiFont captionFont_;
  std::unique_ptr<TFxImage> mainImage_;
  std::unique_ptr<Label> globalCaptionLabel_;
  std::unique_ptr<Label> localCaptionLabel_;
  std::unique_ptr<BackBuffer> backBuffer_;  // the show without its captions
  std::unique_ptr<MonitorCovers> monitorCovers_;  // the other monitors

  std::wstring engineDirectory_;
  std::wstring temporaryDirectory_;  // where the temporary files go: the engine's, if writable
  std::wstring soundFile_;           // the sound file written at start-up, if any
  std::wstring soundPath_;           // what is played: set when the settings name a sound
  std::vector<std::string> playList_;
  std::vector<PictureScale> scales_;  // each picture's SCALE, beside its play-list entry
  std::vector<PictureMotion> motions_;  // each picture's MOTION, beside its play-list entry
  PlayOrder playOrder_ = PlayOrder::PlayList;
  std::unique_ptr<ShuffledOrder> shuffled_;  // the random order's passes, when ORDER is shuffle
  MotionChooser motionChooser_;
  std::unique_ptr<FrameClock> motionClock_;  // while pictures move
  double nextMotionFrameMs_ = 0;
  bool soundStarted_ = false;
  int16_t count_ = 0;
  uint32_t textCodePage_ = SystemAnsiCodePage;  // of the captions: HEADER CODEPAGE, if usable
  std::unique_ptr<PicturePrefetch> prefetch_;  // reads and decodes the pictures ahead
  PictureCursor cursor_;
  MonitorMode monitorMode_ = MonitorMode::Primary;
  // With the show on every monitor: the windows of the monitors beyond the primary; in the show's
  // order, each monitor's window (none: the primary, this window); the pictures' places and
  // shapes; the schedule and its next change; when the first change came.
  std::vector<std::unique_ptr<MonitorShow>> monitorShows_;
  std::vector<MonitorShow*> screens_;
  std::unique_ptr<ByteSource> locatorSource_;
  std::unique_ptr<PictureLocator> locator_;
  std::unique_ptr<MonitorSchedule> schedule_;
  std::optional<MonitorSchedule::Change> nextChange_;
  ULONGLONG showStartMs_ = 0;
  SaverLeave leave_{*this};
  bool cursorHidden_ = false;
  bool closing_ = false;
};
