#pragma once
// What the slideshow window shows without its captions (background and picture), kept off
// screen in a DIB section. Transitions copy into it and the changed area goes to the screen from
// it; the caption strips are only ever shown composed, the buffer's pixels with the text over
// them. So a caption leaves nothing of itself in the picture, and a repaint copies the buffer
// instead of playing the transition again.
#include <windows.h>

#include "ui/Label.h"
#include "ui/WinGdi.h"

class BackBuffer {
 public:
  BackBuffer(const Label& top, const Label& bottom) : captions_{&top, &bottom} {}

  // A buffer of the window's client size, filled with brush.
  void Reset(HWND window, HBRUSH brush);
  HDC Dc() const { return dc_.Get(); }

  // Keeps drawing on screen out of the caption strips, which PresentCaptions alone shows.
  void ExcludeCaptions(HDC screen) const;
  // Shows area of the buffer on screen, the captions over it.
  void Present(HDC screen, const RECT& area) const;
  // Shows what of the caption strips meets area, composed off screen.
  void PresentCaptions(HDC screen, const RECT& area) const;

 private:
  // A memory DC of at least width x height for composing a caption, kept from one call to the
  // next (a transition composes after every frame).
  HDC ComposeDc(HDC screen, int width, int height) const;

  const Label* captions_[2];
  GdiBitmap bitmap_;  // before dc_, so the DC lets go of it before it is deleted
  MemoryDc dc_;
  mutable GdiBitmap composeBitmap_;
  mutable MemoryDc composeDc_;
  mutable int composeWidth_ = 0;
  mutable int composeHeight_ = 0;
};
