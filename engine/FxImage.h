#pragma once
// The effect image control: a windowless control drawn on its parent window that owns one
// picture (a 24-bit bitmap, or empty) and reveals it with a transition effect whenever the
// picture changes. Windows builds only.
//
// The effect routine gives the whole order of box copies up front; the control spreads them
// evenly over kTransitionMs by the clock, frame by frame at the display's pace: each frame copies
// the boxes due into the back buffer and shows their area on the screen in a few copies, so that
// the viewer sees the transition instead of a picture that pops. Input that arrives meanwhile
// finishes the picture at once and is then handled as usual.
#include <windows.h>

#include <cstdint>
#include <functional>

#include <base/Bitmap24.h>
#include <effects/FxFrameMerge.h>
#include <effects/FxNames.h>
#include <effects/FxPacing.h>
#include <effects/FxRecordingCanvas.h>
#include <package/PictureView.h>
#include "engine/PictureMotion.h"
#include "ui/WinGdi.h"


// What the parent says of one input message that arrives while a transition plays.
enum class TransitionInput {
  Absorb,  // handle it now and keep playing (a movement within the allowance, a key release)
  Finish,  // finish the picture at once; the message stays queued and is handled afterwards
};

class TFXGraphic {
 public:
  explicit TFXGraphic(HWND parent) : parent_(parent) {}
  TFXGraphic(const TFXGraphic&) = delete;
  TFXGraphic& operator=(const TFXGraphic&) = delete;
  virtual ~TFXGraphic() = default;

  uint8_t Effect() const { return effect_; }
  void SetEffect(uint8_t effect) { effect_ = StoredEffect(effect); }
  uint8_t BoxWidth() const { return boxWidth_; }
  void SetBoxWidth(uint8_t boxWidth) { boxWidth_ = StoredBoxWidth(boxWidth); }

 protected:
  HWND parent_;
  uint8_t boxWidth_ = kFxDefaultBoxWidth;
  uint8_t effect_ = 0;
};

// A picture for the control: a 24-bit DIB section. It can be made on any thread, so a picture
// can be made ready while another is shown, and the control then takes it without copying.
struct FxPicture {
  GdiBitmap bitmap;  // none: an empty picture (or GDI had no memory for it)
  int width = 0;
  int height = 0;

  // A DIB section holding a copy of the bitmap.
  static FxPicture CopyOf(const Bitmap24& bitmap);
};

class TFxImage : public TFXGraphic {
 public:
  // A new control is 105 × 105 at (0, 0), with an empty picture, effect 0 and box width 5.
  explicit TFxImage(HWND parent);

  RECT BoundsRect() const { return bounds_; }
  // Moves and sizes the control; the parent repaints what it uncovered and what it now covers.
  void SetBounds(int left, int top, int width, int height);

  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);

  bool HasPicture() const { return pictureDc_ && !pictureEmpty_; }
  int PictureWidth() const { return pictureWidth_; }
  int PictureHeight() const { return pictureHeight_; }
  // Takes the picture (an empty one empties the control's picture).
  void SetPicture(FxPicture picture);
  // Takes a copy of the bitmap as the picture (an empty bitmap empties the picture).
  void SetPicture(const Bitmap24& bitmap) { SetPicture(FxPicture::CopyOf(bitmap)); }
  void ClearPicture();
  // The device context of the picture's bitmap, to draw into the picture itself. An empty
  // picture first gets a new blank bitmap of the control's size. Call PictureDrawn() after
  // drawing, so the control shows the change.
  HDC DrawingCanvas();
  void PictureDrawn() { PictureChanged(); }

  // Makes room for the transitions of a picture of this size at the default box width, so that
  // the first one does not wait for memory.
  void ReserveTransitions(int width, int height);

  // Makes the picture set last move while it stands, along `path` (windows of the picture's
  // pixels), from the end of its transition until `durationMs` from now: its transition reveals
  // the path's first frame, and MotionFrame draws the others. A new picture stands still until
  // it is given a path.
  void SetMotion(const MotionPath& path, double durationMs);
  // Whether the picture moves now: its transition has played and its path has not ended.
  bool Moving() const { return moving_; }
  // Draws the frame due now into the buffer and shows it on the screen (the caller shows what
  // lies above the control over `changed`); the last frame ends the move.
  void MotionFrame(HDC buffer, HDC screen, RECT& changed);

  // Whether the control paints every pixel of its rectangle.
  bool Opaque() const { return opaque_; }

  // Paints the control into the parent's back buffer (a DIB section, whose pixels the transition
  // writes directly; any other bitmap is drawn through GDI), and the changed area from there onto
  // the screen. When the picture changed since the last paint, the transition plays; otherwise
  // (an uncovered area) the picture is drawn at once. between(changed) runs after every frame
  // with the bounding rectangle of what the frame changed on the screen (the parent shows what
  // lies above the control there); input() classifies input that arrives while the transition
  // plays.
  void Paint(HDC buffer, HDC screen, const std::function<void(const RECT&)>& between,
             const std::function<TransitionInput(const MSG&)>& input);

 private:
  void PictureChanged();
  void MakeBitmap(int width, int height);
  void Invalidate() const;
  void DrawAtOnce(HDC buffer, HDC screen);
  // The picture's pixels, as the moving picture's source.
  PixelPlane Pixels() const;
  // Draws the picture through `window` into the buffer at the picture's place.
  void DrawView(HDC buffer, const ViewWindow& window) const;

  RECT bounds_{0, 0, 105, 105};
  bool autoSize_ = false;
  bool opaque_ = false;
  bool transitionPending_ = false;
  bool pictureEmpty_ = true;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  MemoryDc pictureDc_;
  GdiBitmap pictureBitmap_;
  HGDIOBJ originalBitmap_ = nullptr;
  // The copies of the transition being played, one recording for all controls (the window's
  // thread plays one transition at a time), made room for by the largest ReserveTransitions;
  // kept from one transition to the next, so that recording one allocates nothing once the
  // first has been played.
  static FxRecordingCanvas recording_;
  // A transition is being played: one asked for meanwhile (from a dialog's message loop, run by
  // input that the transition handled) shows its picture at once.
  static bool playing_;
  FxFrameMerge merge_;  // kept from frame to frame for its memory
  // The move of the picture: its path, whether it has one, whether it is under way, when it
  // starts (the transition's end) and ends, in NowMs, and the progress last drawn.
  MotionPath path_;
  bool hasMotion_ = false;
  bool moving_ = false;
  double motionStartMs_ = 0;
  double motionEndMs_ = 0;
  double motionShown_ = 0;
};
