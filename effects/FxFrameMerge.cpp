/*
 * Reduces one frame's copies to a few screen rectangles in two steps that share out_: Merge fills
 * it, then Cover weighs that list against a single bounding rectangle, so Merge has to run first.
 * Merge reads the copies twice, for the band edges and then for the spans, and sweeps the sorted
 * spans downward. FxCopiesInPlace uses none of this state.
 */
#include <effects/FxFrameMerge.h>

#include <algorithm>

const std::vector<FxRect>& FxFrameMerge::Merge(const FxCopy* first, size_t count,
                                               const FxRect& clip) {
  out_.clear();
  spans_.clear();
  auto cut = [&clip](const FxRect& r) {
    return FxRect{std::max(r.left, clip.left), std::max(r.top, clip.top),
                  std::min(r.right, clip.right), std::min(r.bottom, clip.bottom)};
  };
  auto empty = [](const FxRect& r) { return r.left >= r.right || r.top >= r.bottom; };

  // The bands: a row is marked where a rectangle starts or ends, and numbered from the top.
  if (clip.left >= clip.right || clip.top >= clip.bottom) return out_;
  // One entry more than the clip has rows, because an exclusive bottom may equal clip.bottom.
  bandAt_.assign(static_cast<size_t>(clip.bottom - clip.top) + 1, 0);
  for (size_t i = 0; i < count; ++i) {
    const FxRect r = cut(first[i].dst);
    if (empty(r)) continue;
    bandAt_[r.top - clip.top] = 1;
    bandAt_[r.bottom - clip.top] = 1;
  }
  edges_.clear();
  for (size_t y = 0; y < bandAt_.size(); ++y) {
    if (!bandAt_[y]) continue;
    // The mark gives way to the band's index; the span loop looks up only marked rows.
    bandAt_[y] = static_cast<int>(edges_.size());
    edges_.push_back(clip.top + static_cast<int>(y));
  }
  if (edges_.empty()) return out_;

  // Each rectangle as a span of every band it crosses, packed into one number that sorts by
  // band, then left edge (coordinates are below 2^21).
  for (size_t i = 0; i < count; ++i) {
    const FxRect r = cut(first[i].dst);
    if (empty(r)) continue;
    for (int b = bandAt_[r.top - clip.top], end = bandAt_[r.bottom - clip.top]; b < end; ++b) {
      // Left and right get 21 bits each and must not be negative, or their sign bits would
      // overwrite the band number.
      spans_.push_back(static_cast<uint64_t>(b) << 42 | static_cast<uint64_t>(r.left) << 21 |
                       static_cast<uint64_t>(r.right));
    }
  }
  // Effects that copy row by row come in order already.
  if (!std::is_sorted(spans_.begin(), spans_.end())) std::sort(spans_.begin(), spans_.end());

  // Runs band by band; a run equal to an open rectangle of the band just above extends it.
  open_.clear();
  int openBand = -2;
  constexpr uint64_t kMask = (uint64_t{1} << 21) - 1;
  auto bandOf = [](uint64_t span) { return static_cast<int>(span >> 42); };
  auto leftOf = [](uint64_t span) { return static_cast<int>(span >> 21 & kMask); };
  auto rightOf = [](uint64_t span) { return static_cast<int>(span & kMask); };
  for (size_t i = 0; i < spans_.size();) {
    const int band = bandOf(spans_[i]);
    // After a band without spans nothing above touches this one, so no rectangle may grow across
    // the gap.
    if (band != openBand + 1) open_.clear();
    next_.clear();
    size_t o = 0;
    while (i < spans_.size() && bandOf(spans_[i]) == band) {
      const int left = leftOf(spans_[i]);
      int right = rightOf(spans_[i]);
      // As right is exclusive, <= also joins spans that only touch: 0 to 5 and 5 to 10 give 0 to
      // 10.
      for (++i; i < spans_.size() && bandOf(spans_[i]) == band && leftOf(spans_[i]) <= right; ++i) {
        right = std::max(right, rightOf(spans_[i]));
      }
      while (o < open_.size() && out_[open_[o]].left < left) ++o;
      if (o < open_.size() && out_[open_[o]].left == left && out_[open_[o]].right == right) {
        out_[open_[o]].bottom = edges_[band + 1];
        next_.push_back(open_[o]);
      } else {
        // Indexes stay valid when push_back moves out_'s elements.
        next_.push_back(out_.size());
        out_.push_back(FxRect{left, edges_[band], right, edges_[band + 1]});
      }
    }
    open_.swap(next_);
    openBand = band;
  }
  return out_;
}

const std::vector<FxRect>& FxFrameMerge::Cover(long long rectanglePixels) {
  if (out_.size() < 2) return out_;
  auto area = [](const FxRect& r) {
    return static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
  };
  long long exactCost = 0;
  FxRect bounds = out_.front();
  for (const FxRect& r : out_) {
    exactCost += rectanglePixels + area(r);
    bounds = FxRect{std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                    std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)};
  }
  // At 4000 per copy, 10x10 boxes at lefts 0 and 20 of one row cost 8200 separately but 4300 as
  // one 30x10 rectangle, so the bounds win; a tie keeps the exact list.
  if (rectanglePixels + area(bounds) >= exactCost) return out_;
  bounds_.assign(1, bounds);
  return bounds_;
}

bool FxCopiesInPlace(const FxCopy* first, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (first[i].dst != first[i].src) return false;
  }
  return true;
}
