#pragma once
// A show on a monitor beyond the primary: a borderless topmost window over that monitor with a
// picture control, the two captions and a back buffer of its own, so that it shows pictures of
// its own, placed and revealed against its own rectangle, with its captions at its monitor's
// DPI. The slideshow window decides what it shows and when; input on it goes to the slideshow
// window's handling. It is owned by the slideshow window and closes with it.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/FxImage.h"
#include "engine/BackBuffer.h"
#include "engine/PicturePrefetch.h"
#include "engine/SlideshowStep.h"
#include "ui/Label.h"
#include "ui/WinGdi.h"
#include "ui/Window.h"

// A picture as the prefetch worker hands it over: ready for the picture control.
struct ShownFxPicture final : ShownPicture {
  explicit ShownFxPicture(FxPicture p) : picture(std::move(p)) {}
  FxPicture picture;
};

// Gives one tick's picture to a picture control: its place, effect, box width and the bottom
// caption's text (empty when the step shows none).
void ShowPreparedPicture(TFxImage& image, Label& localCaption, const SlideshowStep& step,
                         PreparedPicture& picture, const std::wstring& localCaptionText);

// Paints a show window: the background wherever the picture does not paint, the picture (playing
// its transition when it changed) and the captions over it. eachFrame, when given, runs after
// every frame of the transition (the other monitors' moving pictures go on meanwhile).
void PaintShowWindow(HWND window, BackBuffer& buffer, TFxImage& image, HBRUSH background,
                     const std::function<TransitionInput(const MSG&)>& input,
                     const std::function<void()>& eachFrame = nullptr);

// Draws the next frame of a show window's moving picture and shows it with the captions over it.
void DrawShowMotionFrame(HWND window, BackBuffer& buffer, TFxImage& image);

class MonitorShow : public Window {
 public:
  // What the monitor's window asks of the slideshow window.
  class Host {
   public:
    virtual ~Host() = default;
    // A key or mouse message arrived on the window (overLabel: a mouse message over a caption).
    virtual void MonitorInput(UINT message, WPARAM wParam, bool overLabel) = 0;
    virtual TransitionInput MonitorTransitionInput(const MSG& msg) = 0;
    virtual void MonitorTransitionEnded() = 0;
    // A frame of the monitor's transition has been shown.
    virtual void MonitorTransitionFrame() = 0;
    // The captions' font at a DPI, and their colour.
    virtual GdiFont MonitorCaptionFont(UINT dpi) = 0;
    virtual COLORREF MonitorCaptionColor() = 0;
    virtual bool MonitorCaptionOutline() = 0;  // CAPTIONSHADOW
  };

  MonitorShow(HWND owner, const RECT& monitor, const GdiBrush& background, Host& host);

  int Width() const { return width_; }
  int Height() const { return height_; }
  TFxImage& Image() { return *image_; }
  Label& GlobalCaption() { return *globalCaption_; }
  Label& LocalCaption() { return *localCaption_; }
  // Lays the captions out again (after the font or the DPI changed) in the host's font.
  void LayoutCaptions();
  bool OverLabel(LPARAM lParam) const;
  void Show() const { ShowWindow(Handle(), SW_SHOWNOACTIVATE); }
  void DrawMotionFrame() { DrawShowMotionFrame(Handle(), *buffer_, *image_); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint();

  const GdiBrush& background_;
  Host& host_;
  int width_;
  int height_;
  UINT dpi_ = 96;
  std::unique_ptr<GdiFont> captionFont_;
  std::unique_ptr<TFxImage> image_;
  std::unique_ptr<Label> globalCaption_;
  std::unique_ptr<Label> localCaption_;
  std::unique_ptr<BackBuffer> buffer_;
};
