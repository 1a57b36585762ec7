// Complex effects (9 to 17). 9 to 14 reveal the odd and the even rows (or columns) of
// the grid in separate or opposite sweeps; 15 to 17 are blinds of one-pixel lines.
#include <effects/FxBoxGrid.h>

// 9: column c takes its odd rows while the mirrored column m takes its even rows, one box of
// each in turn.
void FxHorizontalInterlace(FxBoxGrid& g) {
  for (int c = 1; c <= g.C; ++c) {
    const int m = g.C + 1 - c;
    for (int r = 1; r <= g.R; r += 2) {
      g.Box(c, r);
      if (r < g.R) g.Box(m, r + 1);
    }
  }
}

// 10: effect 9 with columns and rows exchanged.
void FxVerticalInterlace(FxBoxGrid& g) {
  for (int r = 1; r <= g.R; ++r) {
    const int m = g.R + 1 - r;
    for (int c = 1; c <= g.C; c += 2) {
      g.Box(c, r);
      if (c < g.C) g.Box(c + 1, m);
    }
  }
}

// 11: two left-to-right sweeps: pass 1 the odd rows, pass 2 the even rows.
void FxHorizontalDoublePass(FxBoxGrid& g) {
  for (int p = 1; p <= 2; ++p)
    for (int c = 1; c <= g.C; ++c)
      for (int r = p; r <= g.R; r += 2) g.Box(c, r);
}

// 12: two top-to-bottom sweeps: pass 1 the odd columns, pass 2 the even columns.
void FxVerticalDoublePass(FxBoxGrid& g) {
  for (int p = 1; p <= 2; ++p)
    for (int r = 1; r <= g.R; ++r)
      for (int c = p; c <= g.C; c += 2) g.Box(c, r);
}

// 13: odd rows left to right, then even rows right to left.
void FxHorizontalDoublePass2(FxBoxGrid& g) {
  for (int c = 1; c <= g.C; ++c)
    for (int r = 1; r <= g.R; r += 2) g.Box(c, r);
  for (int c = g.C; c >= 1; --c)
    for (int r = 2; r <= g.R; r += 2) g.Box(c, r);
}

// 14: odd columns top to bottom, then even columns bottom to top.
void FxVerticalDoublePass2(FxBoxGrid& g) {
  for (int r = 1; r <= g.R; ++r)
    for (int c = 1; c <= g.C; c += 2) g.Box(c, r);
  for (int r = g.R; r >= 1; --r)
    for (int c = 2; c <= g.C; c += 2) g.Box(c, r);
}

// 15: pass s copies the s-th pixel row of every slat of bw rows. The original loop runs up to and
// including y = H, one row past the area; that row is not copied (HorizontalLine).
void FxVerticalBlind(FxBoxGrid& g) {
  for (int s = 1; s <= g.bw; ++s)
    for (int y = s - 1; y <= g.H; y += g.bw) g.HorizontalLine(y);
}

// 16: effect 15 with pixel columns; x = W, one past the area, is not copied.
void FxHorizontalBlind(FxBoxGrid& g) {
  for (int s = 1; s <= g.bw; ++s)
    for (int x = s - 1; x <= g.W; x += g.bw) g.VerticalLine(x);
}

// 17: a vertical and a horizontal line in pairs, up to the larger side. Lines outside the area
// (past the shorter side, and the one past each edge) are not copied; the order is kept.
void FxDoubleBlind(FxBoxGrid& g) {
  for (int s = 1; s <= g.bw; ++s)
    for (int v = s - 1; v <= g.H || v <= g.W; v += g.bw) {
      g.VerticalLine(v);
      g.HorizontalLine(v);
    }
}
