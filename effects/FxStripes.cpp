// Stripe effects (27 to 33). The bands are whole columns or rows, their sizes rounded
// (ties to even) from C and R once before any copy.
//
// Effects 27 to 32 as specified leave the last columns or rows uncovered when the rounding makes
// a band smaller than the exact quotient (and everything when a band size is 0, on a grid of one
// or two columns or rows). Each of them ends here with a "rest" step that reveals those boxes
// too, after the specified steps and in the effect's own direction, so that every effect ends
// with the whole picture shown. The specified steps are unchanged.
#include <effects/FxBoxGrid.h>

// 27: four bands of q columns; bands 1 and 3 fill top-down, 2 and 4 bottom-up, row by row
// together. Rest: columns 4q + 1 to C, as a fifth band filling top-down like bands 1 and 3.
void FxVerticalStripes(FxBoxGrid& g) {
  const int q = RoundDiv(g.C, 4);
  for (int r = 1; r <= g.R; ++r)
    for (int i = 1; i <= q; ++i) {
      g.Box(i, r);
      g.Box(q + i, g.R + 1 - r);
      g.Box(2 * q + i, r);
      g.Box(3 * q + i, g.R + 1 - r);
    }
  for (int r = 1; r <= g.R; ++r)
    for (int c = 4 * q + 1; c <= g.C; ++c) g.Box(c, r);
}

// 28: effect 27 with columns and rows exchanged. Rest: rows 4q + 1 to R, filling left to right
// like bands 1 and 3.
void FxHorizontalStripes(FxBoxGrid& g) {
  const int q = RoundDiv(g.R, 4);
  for (int c = 1; c <= g.C; ++c)
    for (int i = 1; i <= q; ++i) {
      g.Box(c, i);
      g.Box(g.C + 1 - c, q + i);
      g.Box(c, 2 * q + i);
      g.Box(g.C + 1 - c, 3 * q + i);
    }
  for (int c = 1; c <= g.C; ++c)
    for (int r = 4 * q + 1; r <= g.R; ++r) g.Box(c, r);
}

// 29: two bands of p columns, the left one top-down, the right one bottom-up. Rest: columns
// 2p + 1 to C, top-down like a third band.
void FxVerticalBigStripes(FxBoxGrid& g) {
  const int p = RoundDiv(g.C, 2);
  for (int r = 1; r <= g.R; ++r)
    for (int i = 1; i <= p; ++i) {
      g.Box(i, r);
      g.Box(p + i, g.R + 1 - r);
    }
  for (int r = 1; r <= g.R; ++r)
    for (int c = 2 * p + 1; c <= g.C; ++c) g.Box(c, r);
}

// 30: two bands of q rows, the upper one left to right, the lower one right to left. Rest: rows
// 2q + 1 to R, left to right like a third band.
void FxHorizontalBigStripes(FxBoxGrid& g) {
  const int q = RoundDiv(g.R, 2);
  for (int c = 1; c <= g.C; ++c)
    for (int i = 1; i <= q; ++i) {
      g.Box(c, i);
      g.Box(g.C + 1 - c, q + i);
    }
  for (int c = 1; c <= g.C; ++c)
    for (int r = 2 * q + 1; r <= g.R; ++r) g.Box(c, r);
}

// 31: both left quarters fill top-down, both right quarters bottom-up, all at once (q + 1
// passes). Rest: columns 2p + 1 to C lie at the right edge, so they fill like the right half,
// bottom-up with its two fronts.
void FxKaleidoscope(FxBoxGrid& g) {
  const int p = RoundDiv(g.C, 2);
  const int q = RoundDiv(g.R, 2);
  for (int r = 1; r <= q + 1; ++r)
    for (int i = 1; i <= p; ++i) {
      g.Box(i, r);
      g.Box(i, q + r);
      g.Box(p + i, g.R + 1 - q - r);
      g.Box(p + i, g.R + 1 - r);
    }
  for (int r = 1; r <= q + 1; ++r)
    for (int c = 2 * p + 1; c <= g.C; ++c) {
      g.Box(c, g.R + 1 - q - r);
      g.Box(c, g.R + 1 - r);
    }
}

// 32: the middle band (rows t to 2t, columns 1 to 2p) from the two centre columns outward, then
// the outer bands (rows 1 to t and 2t + 1 to 3t) from the middle outward. Rest, continuing both
// steps outward: columns 2p + 1 to C of the middle band, top-down, then rows 3t + 1 to R, each
// left to right.
void FxDoubleWipeOut(FxBoxGrid& g) {
  const int t = RoundDiv(g.R, 3);
  const int p = RoundDiv(g.C, 2);
  for (int k = 1; k <= p; ++k)
    for (int j = t; j <= 2 * t; ++j) {
      g.Box(p + 1 - k, j);
      g.Box(p + k, j);
    }
  for (int k = 1; k <= t; ++k)
    for (int c = 1; c <= g.C; ++c) {
      g.Box(c, t + 1 - k);
      g.Box(c, 2 * t + k);
    }
  for (int c = 2 * p + 1; c <= g.C; ++c)
    for (int j = t; j <= 2 * t; ++j) g.Box(c, j);
  for (int r = 3 * t + 1; r <= g.R; ++r) g.RowRight(r);
}

// 33: the upper and lower thirds from the top and bottom edges inward, then rows t to 2t + 1
// from the left and right edges inward (p + 1 passes). Covers every box as specified.
void FxDoubleWipeIn(FxBoxGrid& g) {
  const int t = RoundDiv(g.R, 3);
  const int p = RoundDiv(g.C, 2);
  for (int k = 1; k <= t; ++k)
    for (int c = 1; c <= g.C; ++c) {
      g.Box(c, k);
      g.Box(c, g.R + 1 - k);
    }
  for (int k = 1; k <= p + 1; ++k)
    for (int j = t; j <= 2 * t + 1; ++j) {
      g.Box(k, j);
      g.Box(g.C + 1 - k, j);
    }
}
