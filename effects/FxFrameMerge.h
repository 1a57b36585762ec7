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
// as one rectangle (or a few), scattered boxes as about one rectangle each.
#include <cstddef>
#include <vector>

#include <effects/FxCanvas.h>

class FxFrameMerge {
 public:
  // Merges the destination rectangles of copies [first, first + count), each cut to clip (what
  // of the effect area the picture covers); what is empty after the cut is skipped. The result
  // is valid until the next call; the memory is kept from one frame to the next.
  const std::vector<FxRect>& Merge(const FxCopy* first, size_t count, const FxRect& clip);

 private:
  struct Span {
    int band, left, right;
  };
  std::vector<int> edges_;
  std::vector<Span> spans_;
  std::vector<size_t> open_;  // rectangles of the previous band that may still grow
  std::vector<size_t> next_;
  std::vector<FxRect> out_;
};
