#pragma once
// The rectangles that present one frame of a transition: the frame's copies land in the back
// buffer one by one, and the screen then takes the area they changed in a few copies instead of
// one per box.
//
// Merge is exact: the union of the rectangles it returns is the union of the frame's
// destination rectangles, no pixel more, and the rectangles do not overlap. How: the frame's
// area is cut into horizontal bands at every top and bottom edge; within a band the boxes'
// spans are merged into runs; a run equal to a run of the band just above extends that
// rectangle downward. Boxes copied column by column or row by row thus come back as one
// rectangle (or a few), scattered boxes as about one rectangle each.
//
// Cover chooses, frame by frame, what costs less to present: the exact rectangles, or the one
// rectangle bounding them. A copy to the screen costs a fixed amount (the call) plus an amount
// per pixel, so a frame of a few hundred scattered small boxes is cheaper as its boxes, and a
// frame of thousands is cheaper whole. What the bounding rectangle takes beyond the frame's
// boxes is harmless where the back buffer mirrors the screen: boxes not yet due are the old
// picture in both.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <effects/FxCanvas.h>

class FxFrameMerge {
 public:
  // Merges the destination rectangles of copies [first, first + count), each cut to clip (what
  // of the effect area the picture covers); what is empty after the cut is skipped. The result
  // is valid until the next call; the memory is kept from one frame to the next.
  const std::vector<FxRect>& Merge(const FxCopy* first, size_t count, const FxRect& clip);

  // What to copy to the screen for the frame last merged: Merge's rectangles, or the
  // rectangle bounding them when that costs less, a copy costing as much as rectanglePixels
  // pixels more. Covers every pixel of the frame's boxes inside clip, no pixel twice, nothing
  // outside clip. Valid until the next call.
  const std::vector<FxRect>& Cover(long long rectanglePixels = kRectanglePixels);

  // Measured under Wine on an X server: a copy to the screen costs 0.6 to 1.6 us, a pixel 0.3
  // to 0.9 ns; at 1920x1080 and 3840x2160, random boxes (a few thousand rectangles a frame) cost
  // the same either way at about 2,000 pixels a copy, and calls cost more on a busy machine.
  static constexpr long long kRectanglePixels = 4000;

 private:
  std::vector<int> bandAt_;  // per row of the clip: the band that starts there
  std::vector<int> edges_;   // the top of each band, and the bottom of the last
  std::vector<uint64_t> spans_;
  std::vector<size_t> open_;  // rectangles of the previous band that may still grow
  std::vector<size_t> next_;
  std::vector<FxRect> out_;
  std::vector<FxRect> bounds_;
};

// Whether every copy of [first, first + count) takes its pixels from where it puts them (a box
// of the new picture revealed in place). Such a frame can be copied as its merged rectangles, in
// any order: each pixel comes from the same place whichever copy brings it.
bool FxCopiesInPlace(const FxCopy* first, size_t count);
