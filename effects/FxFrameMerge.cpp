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
    if (band != openBand + 1) open_.clear();
    next_.clear();
    size_t o = 0;
    while (i < spans_.size() && bandOf(spans_[i]) == band) {
      const int left = leftOf(spans_[i]);
      int right = rightOf(spans_[i]);
      for (++i; i < spans_.size() && bandOf(spans_[i]) == band && leftOf(spans_[i]) <= right; ++i) {
        right = std::max(right, rightOf(spans_[i]));
      }
      while (o < open_.size() && out_[open_[o]].left < left) ++o;
      if (o < open_.size() && out_[open_[o]].left == left && out_[open_[o]].right == right) {
        out_[open_[o]].bottom = edges_[band + 1];
        next_.push_back(open_[o]);
      } else {
        next_.push_back(out_.size());
        out_.push_back(FxRect{left, edges_[band], right, edges_[band + 1]});
      }
    }
    open_.swap(next_);
    openBand = band;
  }
  return out_;
}

const std::vector<FxRect>& FxFrameMerge::Cover(const FxCopy* first, size_t count,
                                               const FxRect& clip) {
  const std::vector<FxRect>& exact = Merge(first, count, clip);
  auto area = [](const FxRect& r) {
    return static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
  };
  long long exactCost = 0;
  for (const FxRect& r : exact) exactCost += kRectanglePixels + area(r);

  // The bounding rectangle of what falls in each strip of rows.
  const int strips = (clip.bottom - clip.top + kStripRows - 1) / kStripRows;
  strips_.assign(static_cast<size_t>(std::max(strips, 0)), FxRect{0, 0, 0, 0});
  for (const FxRect& r : exact) {
    for (int s = (r.top - clip.top) / kStripRows; s < strips; ++s) {
      const int top = clip.top + s * kStripRows;
      if (top >= r.bottom) break;
      const FxRect part{r.left, std::max(r.top, top), r.right,
                        std::min(r.bottom, std::min(top + kStripRows, clip.bottom))};
      FxRect& b = strips_[static_cast<size_t>(s)];
      b = b.left >= b.right ? part
                            : FxRect{std::min(b.left, part.left), std::min(b.top, part.top),
                                     std::max(b.right, part.right), std::max(b.bottom, part.bottom)};
    }
  }
  long long stripCost = 0;
  for (const FxRect& b : strips_) {
    if (b.left < b.right) stripCost += kRectanglePixels + area(b);
  }
  if (stripCost >= exactCost) return exact;
  strips_.erase(std::remove_if(strips_.begin(), strips_.end(),
                               [](const FxRect& b) { return b.left >= b.right; }),
                strips_.end());
  return strips_;
}
