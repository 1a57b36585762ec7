#pragma once
// Helpers shared by the effect tests: recording an effect on a grid of a chosen size and reading
// its copies back as box numbers (c, r), lines or row strips, to compare with the reference sequences.
#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include <effects/FxCanvas.h>
#include <effects/FxRecordingCanvas.h>
#include <effects/FxRtns.h>

struct Box {
  int c, r;
};
inline bool operator==(const Box& a, const Box& b) { return a.c == b.c && a.r == b.r; }
inline std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.c << ", " << b.r << ")";
}
inline std::ostream& operator<<(std::ostream& os, const FxRect& r) {
  return os << "[" << r.left << "," << r.top << " - " << r.right << "," << r.bottom << ")";
}
inline std::ostream& operator<<(std::ostream& os, const FxCopy& c) {
  return os << c.src << "->" << c.dst;
}

using Boxes = std::vector<Box>;

// A picture of (C x bw - 1) by (R x bw - 1) pixels: W = C x bw and H = R x bw, so the grid is
// exactly C by R boxes, all bw by bw.
inline FxRect PictureForGrid(int C, int R, int bw) { return FxRect{0, 0, C * bw - 1, R * bw - 1}; }

// The copies of effect `effect` on a grid of exactly C by R full boxes, as box numbers. A copy
// that is not a whole box (or whose source differs from its destination) shows as (-1, -1).
inline Boxes RecordBoxes(uint8_t effect, int C, int R, int bw = 4) {
  Boxes boxes;
  for (const FxCopy& copy : FxRecordEffect(effect, PictureForGrid(C, R, bw), static_cast<uint8_t>(bw))) {
    const FxRect& d = copy.dst;
    const bool isBox = copy.dst == copy.src && FxRectWidth(d) == bw && FxRectHeight(d) == bw &&
                       d.left % bw == 0 && d.top % bw == 0;
    boxes.push_back(isBox ? Box{d.left / bw + 1, d.top / bw + 1} : Box{-1, -1});
  }
  return boxes;
}

// The reference tables name some boxes that copy nothing (column or row 0, or past C or R). The
// routine does not issue those to the canvas; this drops them from a table.
inline Boxes Issued(const Boxes& listed, int C, int R) {
  Boxes out;
  for (const Box& b : listed)
    if (b.c >= 1 && b.r >= 1 && b.c <= C && b.r <= R) out.push_back(b);
  return out;
}

// "column c downward" for each listed column, on R rows.
inline Boxes ColumnsDown(const std::vector<int>& columns, int R) {
  Boxes out;
  for (int c : columns)
    for (int r = 1; r <= R; ++r) out.push_back(Box{c, r});
  return out;
}

// "row r rightward" for each listed row, on C columns.
inline Boxes RowsRight(const std::vector<int>& rows, int C) {
  Boxes out;
  for (int r : rows)
    for (int c = 1; c <= C; ++c) out.push_back(Box{c, r});
  return out;
}

// How often effect `effect` copies each box of a grid of exactly C by R full boxes, row-major
// (index (r - 1) x C + c - 1), without keeping the copies: for large grids. Copies that are not
// whole boxes of the grid are counted in *strays when given.
inline std::vector<int> BoxCounts(uint8_t effect, int C, int R, int bw = 2, size_t* strays = nullptr) {
  class Counter : public FxCanvas {
   public:
    Counter(int C, int R, int bw) : C_(C), R_(R), bw_(bw), counts(static_cast<size_t>(C) * R, 0) {}
    FxRect SourceClipRect() const override { return PictureForGrid(C_, R_, bw_); }
    void Copy(const FxRect& d, const FxRect& s) override {
      const int c = d.left / bw_ + 1, r = d.top / bw_ + 1;
      if (d == s && FxRectWidth(d) == bw_ && FxRectHeight(d) == bw_ && d.left % bw_ == 0 &&
          d.top % bw_ == 0 && c >= 1 && c <= C_ && r >= 1 && r <= R_)
        ++counts[static_cast<size_t>(r - 1) * C_ + (c - 1)];
      else
        ++strays;
    }
    int C_, R_, bw_;
    std::vector<int> counts;
    size_t strays = 0;
  };
  Counter counter(C, R, bw);
  FxRtns(effect, counter, static_cast<uint8_t>(bw));
  if (strays) *strays = counter.strays;
  return std::move(counter.counts);
}

inline bool InsideArea(const FxRect& r, int W, int H) {
  return r.left >= 0 && r.top >= 0 && r.right <= W && r.bottom <= H && r.left < r.right &&
         r.top < r.bottom;
}
