#pragma once
// A canvas that draws nothing and keeps every copy in order. Recording an effect gives its whole
// copy sequence up front, which is what the on-screen player needs to pace a transition over
// time (Replay a slice per timer tick) and what the tests compare against the reference sequences.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <effects/FxCanvas.h>

class FxRecordingCanvas : public FxCanvas {
 public:
  // sourceClip is what SourceClipRect reports: 0, 0, picture width, picture height.
  explicit FxRecordingCanvas(const FxRect& sourceClip) : clip_(sourceClip) {}
  FxRecordingCanvas(int sourceWidth, int sourceHeight) : clip_{0, 0, sourceWidth, sourceHeight} {}

  FxRect SourceClipRect() const override { return clip_; }
  void Copy(const FxRect& dst, const FxRect& src) override { copies_.push_back(FxCopy{dst, src}); }

  const std::vector<FxCopy>& Copies() const { return copies_; }
  std::vector<FxCopy> TakeCopies() { return std::move(copies_); }
  void Clear() { copies_.clear(); }
  // Makes room for this many copies, the memory touched now, so that recording them later
  // neither allocates nor waits for the system to hand out pages.
  void Reserve(size_t copies) {
    if (copies <= copies_.capacity()) return;
    copies_.resize(copies);
    copies_.clear();
  }
  // Starts a new recording for a source of this clip rectangle, keeping the memory of the last.
  void Restart(const FxRect& sourceClip) {
    clip_ = sourceClip;
    copies_.clear();
  }

  // Issues copies [first, last) of the recording to target, in order; last is clamped to the
  // number of copies. Returns the number of copies issued.
  size_t Replay(FxCanvas& target, size_t first, size_t last) const;

 private:
  FxRect clip_;
  std::vector<FxCopy> copies_;
};

// Plays effect `effect` with box width `boxWidth` on a picture whose clip rectangle is
// sourceClip and returns the copies it issues, in order.
std::vector<FxCopy> FxRecordEffect(uint8_t effect, const FxRect& sourceClip, uint8_t boxWidth);
