#include <effects/FxFrameMerge.h>

#include <algorithm>

FxRect FxMergeFrame(const FxCopy* first, size_t count, const FxRect& clip) {
  FxRect bounds{0, 0, 0, 0};
  bool any = false;
  for (size_t i = 0; i < count; ++i) {
    const FxRect& d = first[i].dst;
    const FxRect r{std::max(d.left, clip.left), std::max(d.top, clip.top),
                   std::min(d.right, clip.right), std::min(d.bottom, clip.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) continue;
    bounds = any ? FxRect{std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                          std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)}
                 : r;
    any = true;
  }
  return bounds;
}
