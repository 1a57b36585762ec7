#pragma once
// The rectangle that presents one frame of a transition: the frame's copies land in the back
// buffer one by one, and the screen then takes the rectangle that bounds them in one copy,
// instead of one copy per box.
//
// One rectangle, not an exact cover of the boxes: a copy to the screen costs about as much as
// 2,000 pixels more (measured under Wine: 0.6 to 1.6 us a copy against 0.3 to 0.9 ns a pixel),
// so boxes scattered over the picture are cheaper to present whole than one by one, and boxes in
// columns or rows are one rectangle anyway. (Under Wine the X server takes the bounding
// rectangle of a frame's drawing in any case.) What the rectangle takes beyond the frame's boxes
// is harmless where the buffer mirrors the screen: boxes not yet due are the old picture in
// both.
#include <cstddef>

#include <effects/FxCanvas.h>

// The rectangle bounding the destination rectangles of copies [first, first + count), each cut
// to clip (what of the effect area the picture covers); empty (all zero) when none of them
// meets clip.
FxRect FxMergeFrame(const FxCopy* first, size_t count, const FxRect& clip);
