#pragma once
// The rectangles that present one frame of a transition: the frame's copies land in the back
// buffer one by one, and the screen then takes the area they changed in a few copies instead of
// one per box. The merge is exact: the union of the rectangles it returns is the union of the
// frame's destination rectangles, no pixel more, and the rectangles do not overlap. So whatever
// lies outside the frame's boxes (the caption strips, boxes not yet due) never reaches the
// screen from the buffer.
//
// How: the frame's area is cut into horizontal bands at every top and bottom edge; within a
// band the boxes' spans are merged into runs; a run equal to a run of the band just above
// extends that rectangle downward. Boxes copied column by column or row by row thus come back
// as one rectangle (or a few), scattered boxes as about one rectangle each; for those, Cover
// gives a few larger rectangles instead.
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

  // What to copy to the screen for the frame: the exact merge, or, when that is dearer, the
  // bounding rectangle of the merged rectangles within each strip of kStripRows rows of clip
  // (boxes scattered over the picture: one copy per strip instead of one per box). Presenting a
  // rectangle costs about as much as copying kRectanglePixels pixels more. The rectangles cover
  // every pixel of the frame's boxes inside clip, overlap nowhere and stay inside clip; beyond
  // the boxes they may cover any pixel of clip, so they suit a buffer that mirrors the screen
  // there. Valid until the next call.
  const std::vector<FxRect>& Cover(const FxCopy* first, size_t count, const FxRect& clip);

  static constexpr int kStripRows = 64;
  static constexpr long long kRectanglePixels = 2000;

 private:
  std::vector<int> bandAt_;  // per row of the clip: the band that starts there
  std::vector<int> edges_;   // the top of each band, and the bottom of the last
  std::vector<uint64_t> spans_;
  std::vector<size_t> open_;  // rectangles of the previous band that may still grow
  std::vector<size_t> next_;
  std::vector<FxRect> out_;
  std::vector<FxRect> strips_;
};
