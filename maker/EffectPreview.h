#pragma once
// The live effect preview: a small child window that plays a transition from one picture to the
// next with the show's own effect code. The effect's copies are recorded once (FxRecordingCanvas),
// then a ~60 Hz timer replays those due by the clock, as the show paces a transition over
// 1.5 seconds, into a memory bitmap (FxPixelCanvas) that each paint shows with one blit. Its size
// follows the window's DPI: the design's 240 × 135 scaled.
#include <windows.h>

#include <base/Bitmap24.h>
#include <effects/FxCanvas.h>

#include <cstdint>
#include <vector>

#include "ui/Window.h"

class EffectPreview : public Window {
 public:
  static constexpr int DesignWidth = 240;  // at 96 DPI
  static constexpr int DesignHeight = 135;

  // A preview of width × height pixels inside its border.
  EffectPreview(HWND parent, int left, int top, int width, int height, int id);

  // Shows `from`, then plays effect (1 to 41) towards `to`; both are shrunk to the preview's size
  // unless they have it.
  void Play(const Bitmap24& from, const Bitmap24& to, int effect, int boxWidth);
  // Stops and shows black (the picture shown may have left the show).
  void Clear();
  // A new size (the window moved to a screen of another DPI): the preview starts over, black.
  void Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Whether a transition is under way, and how far (copies replayed of the recording).
  bool Playing() const { return playing_; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Tick();

  int width_, height_;
  Bitmap24 to_, frame_;
  std::vector<FxCopy> copies_;
  size_t done_ = 0;
  ULONGLONG start_ = 0;
  bool playing_ = false;
};
