#pragma once
// The live effect preview: a small child window that plays a transition from one picture to the
// next with the show's own effect code. The effect's copies are recorded once (FxRecordingCanvas),
// then a ~60 Hz timer replays those due by the clock, as the show paces a transition over
// 1.5 seconds, into a memory bitmap (FxPixelCanvas) that each paint shows with one blit. A picture
// that moves while it stands (MOTION) then moves as the show would move it, its whole standing
// time passed in kMotionPreviewMs: the engine's path (PictureMotion) paced by the clock, each
// frame drawn bilinearly (DrawPictureView), the transition ending on the path's first frame. Its
// size follows the window's DPI: the design's 240 × 135 scaled.
#include <windows.h>

#include <base/Bitmap24.h>
#include <effects/FxCanvas.h>
#include <engine/PictureMotion.h>

#include <cstdint>
#include <vector>

#include "maker/PlacedPicture.h"
#include "ui/Window.h"

// How long the preview takes for a moving picture's standing time, whatever that is.
inline constexpr double kMotionPreviewMs = 2000;

// The picture a transition leads to, when it moves: the picture and where it stands in the
// preview, and how it moves.
struct PreviewMotion {
  maker::PlacedView view;
  PictureMotion kind = PictureMotion::None;
};

class EffectPreview : public Window {
 public:
  static constexpr int DesignWidth = 240;  // at 96 DPI
  static constexpr int DesignHeight = 135;

  // A preview of width × height pixels inside its border.
  EffectPreview(HWND parent, int left, int top, int width, int height, int id);

  // Shows `from`, then plays effect (1 to 41) towards `to`; both are shrunk to the preview's size
  // unless they have it. With a motion, the picture in `to` is drawn again where its move starts,
  // and moves after the transition.
  void Play(const Bitmap24& from, const Bitmap24& to, int effect, int boxWidth, PreviewMotion motion = {});
  // Stops and shows black (the picture shown may have left the show).
  void Clear();
  // A new size (the window moved to a screen of another DPI): the preview starts over, black.
  void Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Whether a transition, or the picture's motion after it, is under way.
  bool Playing() const { return playing_; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Tick();
  // The moving picture at progress t (0..1) of its standing time, drawn into `frame`.
  void DrawMotion(double t, Bitmap24& frame) const;

  int width_, height_;
  Bitmap24 to_, frame_;
  std::vector<FxCopy> copies_;
  size_t done_ = 0;
  ULONGLONG start_ = 0;
  bool playing_ = false;
  // The moving picture and its path; moves are chosen as the show chooses them, so each Play may
  // show another.
  maker::PlacedView view_;
  MotionPath path_;
  bool moves_ = false;
  MotionChooser chooser_;
};
