/*
 * Records an effect by running FxRtns on a canvas that only stores copies, and reissues a range of
 * them to another canvas.
 */
#include <effects/FxRecordingCanvas.h>

#include <effects/FxRtns.h>

size_t FxRecordingCanvas::Replay(FxCanvas& target, size_t first, size_t last) const {
  // A first at or past the end issues nothing and returns 0.
  if (last > copies_.size()) last = copies_.size();
  size_t issued = 0;
  for (size_t i = first; i < last; ++i, ++issued) target.Copy(copies_[i].dst, copies_[i].src);
  return issued;
}

std::vector<FxCopy> FxRecordEffect(uint8_t effect, const FxRect& sourceClip, uint8_t boxWidth) {
  FxRecordingCanvas recorder(sourceClip);
  FxRtns(effect, recorder, boxWidth);
  return recorder.TakeCopies();
}
