#pragma once
// The live effect preview: a small child window that plays a transition from one picture to the
// next with the show's own effect code. The effect's copies are recorded once (FxRecordingCanvas),
// then a ~60 Hz timer replays those due by the clock, as the show paces a transition over
// 1.5 seconds, into a memory bitmap (FxPixelCanvas) that each paint shows with one blit.
#include <windows.h>

#include <base/Bitmap24.h>
#include <effects/FxCanvas.h>

#include <cstdint>
#include <vector>

#include "ui/Window.h"

class EffectPreview : public Window {
 public:
  static constexpr int Width = 240;
  static constexpr int Height = 135;
  static constexpr ULONGLONG TransitionMs = 1500;

  EffectPreview(HWND parent, int left, int top, int id);

  // Shows `from`, then plays effect (1 to 41) towards `to`; both are scaled to the preview's size.
  void Play(const Bitmap24& from, const Bitmap24& to, int effect, int boxWidth);
  // Whether a transition is under way, and how far (copies replayed of the recording).
  bool Playing() const { return playing_; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Tick();

  Bitmap24 to_, frame_;
  std::vector<FxCopy> copies_;
  size_t done_ = 0;
  ULONGLONG start_ = 0;
  bool playing_ = false;
};
