#include <effects/FxFrameMerge.h>

#include <algorithm>

const std::vector<FxRect>& FxFrameMerge::Merge(const FxCopy* first, size_t count,
                                               const FxRect& clip) {
  out_.clear();
  edges_.clear();
  spans_.clear();
  auto cut = [&clip](const FxRect& r) {
    return FxRect{std::max(r.left, clip.left), std::max(r.top, clip.top),
                  std::min(r.right, clip.right), std::min(r.bottom, clip.bottom)};
  };
  auto empty = [](const FxRect& r) { return r.left >= r.right || r.top >= r.bottom; };

  for (size_t i = 0; i < count; ++i) {
    const FxRect r = cut(first[i].dst);
    if (empty(r)) continue;
    edges_.push_back(r.top);
    edges_.push_back(r.bottom);
  }
  if (edges_.empty()) return out_;
  std::sort(edges_.begin(), edges_.end());
  edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());

  // Each rectangle, as a span of every band it crosses.
  auto bandOf = [this](int y) {
    return static_cast<int>(std::lower_bound(edges_.begin(), edges_.end(), y) - edges_.begin());
  };
  for (size_t i = 0; i < count; ++i) {
    const FxRect r = cut(first[i].dst);
    if (empty(r)) continue;
    for (int b = bandOf(r.top), end = bandOf(r.bottom); b < end; ++b) {
      spans_.push_back(Span{b, r.left, r.right});
    }
  }
  std::sort(spans_.begin(), spans_.end(), [](const Span& a, const Span& b) {
    return a.band != b.band ? a.band < b.band : a.left < b.left;
  });

  // Runs band by band; a run equal to an open rectangle of the band just above extends it.
  open_.clear();
  int openBand = -2;
  for (size_t i = 0; i < spans_.size();) {
    const int band = spans_[i].band;
    if (band != openBand + 1) open_.clear();
    next_.clear();
    size_t o = 0;
    while (i < spans_.size() && spans_[i].band == band) {
      const int left = spans_[i].left;
      int right = spans_[i].right;
      for (++i; i < spans_.size() && spans_[i].band == band && spans_[i].left <= right; ++i) {
        right = std::max(right, spans_[i].right);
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
