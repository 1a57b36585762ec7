// Special effects (34 to 41).
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <effects/FxBoxGrid.h>
#include <effects/FxRandom.h>

namespace {

// The list entries of effects 34 and 35, widened from the original's 8-bit fields: W and H are
// 16-bit and bw is at least 2, so C and R are at most 32768, and every pixel position below
// 65535; both fit in 16 bits.
struct LineEntry {
  uint16_t kind;   // 0 = a column, 1 = a row
  uint16_t index;  // column 1..C or row 1..R
};
struct BoxEntry {  // the box's top-left pixel: at most 65534, as W and H are 16-bit
  uint16_t left;
  uint16_t top;
};

// Takes the entry at a uniformly random place out of the list in constant time: the last entry
// moves into its place. (The original shifted every later entry down instead; drawing a uniform
// place among the remaining entries at every step gives a uniformly random order either way.)
template <typename Entry>
Entry TakeRandomEntry(std::vector<Entry>& list, FxRandomEngine& random) {
  const uint32_t k = random.Below(static_cast<uint32_t>(list.size()));
  const Entry picked = list[k];
  list[k] = list.back();
  list.pop_back();
  return picked;
}

}  // namespace

// 34: every full column and every full row, each once, in random order; every box twice.
void FxRandomLines(FxBoxGrid& g) {
  std::vector<LineEntry> list;
  list.reserve(static_cast<size_t>(g.C) + static_cast<size_t>(g.R));
  for (int c = 1; c <= g.C; ++c) list.push_back(LineEntry{0, static_cast<uint16_t>(c)});
  for (int r = 1; r <= g.R; ++r) list.push_back(LineEntry{1, static_cast<uint16_t>(r)});
  FxRandomEngine& random = FxRandomEngineInstance();
  while (!list.empty()) {
    const LineEntry line = TakeRandomEntry(list, random);
    if (line.kind == 1)
      g.RowRight(line.index);
    else
      g.ColumnDown(line.index);
  }
}

// 35: every box once, in random order. Each step takes the entry at a uniformly random place
// among the entries left and moves the last entry into that place (swap-with-last, constant
// time; the original shifted every later entry down, which made this effect quadratic). The
// taken entry is parked in the place the last one left, so that the list ends up holding the
// picks in reverse order (this is the Fisher-Yates shuffle), and the boxes are then copied in
// pick order: the same copies as copying each box when it is picked, but the picking runs as
// one tight loop over the list (megabytes on a full screen) instead of one random memory access
// between every two canvas calls. Entries hold the box's top-left pixel.
void FxRandomBlock(FxBoxGrid& g) {
  const size_t n = static_cast<size_t>(g.C) * static_cast<size_t>(g.R);
  std::unique_ptr<BoxEntry[]> list(new BoxEntry[n]);  // filled below, not zeroed first
  for (int c = 1; c <= g.C; ++c) {
    BoxEntry* column = &list[static_cast<size_t>(c - 1) * g.R];
    const uint16_t x = static_cast<uint16_t>((c - 1) * g.bw);
    for (int r = 1; r <= g.R; ++r) column[r - 1] = BoxEntry{x, static_cast<uint16_t>((r - 1) * g.bw)};
  }

  // Two picks per 64-bit draw; a local copy of the process-wide generator keeps its state in
  // registers and is written back afterwards. The last entry left needs no draw.
  FxRandomEngine& shared = FxRandomEngineInstance();
  FxRandomEngine random = shared;
  size_t left = n;
  for (; left >= 3; left -= 2) {
    uint32_t k1, k2;
    random.BelowPair(static_cast<uint32_t>(left), static_cast<uint32_t>(left - 1), &k1, &k2);
    std::swap(list[k1], list[left - 1]);
    std::swap(list[k2], list[left - 2]);
  }
  if (left == 2) std::swap(list[random.Below(2)], list[1]);
  shared = random;

  g.BoxesAtBackward(list.get(), n);
}

// 36: first the boxes whose c + r is even, then the others, row by row from the top.
void FxCheckerboard(FxBoxGrid& g) {
  for (int r = 1; r <= g.R; ++r)
    for (int c = (r % 2 == 1) ? 1 : 0; c <= g.C; c += 2) g.Box(c, r);
  for (int r = 1; r <= g.R; ++r)
    for (int c = (r % 2 == 1) ? 2 : 1; c <= g.C; c += 2) g.Box(c, r);
}

// 37: the picture's rows, bottom row first, each sliding down from row 1 to its own row;
// R (R + 1) / 2 strip copies.
void FxScreenDrip(FxBoxGrid& g) {
  for (int i = g.R; i >= 1; --i)
    for (int j = 1; j <= i; ++j) g.StripCopy(i, j);
}

// 38: nine passes over a lattice of 3 x 3 cells, centre first, then clockwise from the top.
void FxSpray(FxBoxGrid& g) {
  static constexpr int kOffsets[9][2] = {{2, 2}, {2, 1}, {3, 1}, {3, 2}, {3, 3},
                                         {2, 3}, {1, 3}, {1, 2}, {1, 1}};
  for (const auto& offset : kOffsets)
    for (int c = offset[0]; c <= g.C; c += 3)
      for (int r = offset[1]; r <= g.R; r += 3) g.Box(c, r);
}

// 39: rings from the border inward, each clockwise from its top-left corner. On a grid with
// fewer rows than columns the rings go on after the top and bottom bounds have crossed; a top or
// bottom side whose row lies outside the grid copies nothing, so its loop is skipped.
void FxSwirlIn(FxBoxGrid& g) {
  int a = 1, b = 1, e = g.C, d = g.R;
  while (a <= e) {
    if (b >= 1 && b <= g.R)
      for (int x = a; x <= e; ++x) g.Box(x, b);
    for (int y = b; y <= d; ++y) g.Box(e, y);
    if (d >= 1 && d <= g.R)
      for (int x = e; x >= a; --x) g.Box(x, d);
    for (int y = d; y >= b; --y) g.Box(a, y);
    ++a;
    ++b;
    --e;
    --d;
  }
}

// 40: odd rows top-down, each left to right; then even rows top-down, each right to left.
void FxHorizontalSnake(FxBoxGrid& g) {
  for (int r = 1; r <= g.R; r += 2) g.RowRight(r);
  for (int r = 2; r <= g.R; r += 2) g.RowLeft(r);
}

// 41: effect 40 with columns and rows exchanged.
void FxVerticalSnake(FxBoxGrid& g) {
  for (int c = 1; c <= g.C; c += 2) g.ColumnDown(c);
  for (int c = 2; c <= g.C; c += 2) g.ColumnUp(c);
}
