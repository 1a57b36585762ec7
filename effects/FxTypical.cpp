// Typical effects (1 to 8). Within a column boxes always go downward, within a row
// always rightward, whatever the direction in which the effect moves.
#include <effects/FxBoxGrid.h>

// 1: for c from 1 up to C: column c downward.
void FxLeftToRight(FxBoxGrid& g) {
  for (int c = 1; c <= g.C; ++c) g.ColumnDown(c);
}

// 2: for c from C down to 1: column c downward.
void FxRightToLeft(FxBoxGrid& g) {
  for (int c = g.C; c >= 1; --c) g.ColumnDown(c);
}

// 3: for r from 1 up to R: row r rightward.
void FxTopToBottom(FxBoxGrid& g) {
  for (int r = 1; r <= g.R; ++r) g.RowRight(r);
}

// 4: for r from R down to 1: row r rightward.
void FxBottomToTop(FxBoxGrid& g) {
  for (int r = g.R; r >= 1; --r) g.RowRight(r);
}

// 5: both side edges move in one column per round; the rounds after they meet copy the middle
// columns again (h + 1 rounds in all).
void FxHorizontalWipeIn(FxBoxGrid& g) {
  const int h = RoundDiv(g.C, 2);
  for (int k = 0; k <= h; ++k) {
    g.ColumnDown(k + 1);
    g.ColumnDown(g.C - k);
  }
}

// 6: from the middle out: the right sweep over columns h to C, the left one over C - h down
// to 1; the last round copies column C alone. With C = 1 the first round names column 0.
void FxHorizontalWipeOut(FxBoxGrid& g) {
  const int h = RoundDiv(g.C, 2);
  for (int k = h; k <= g.C; ++k) {
    g.ColumnDown(k);
    if (g.C - k > 0) g.ColumnDown(g.C - k);
  }
}

// 7: effect 5 with rows in place of columns.
void FxVerticalWipeIn(FxBoxGrid& g) {
  const int h = RoundDiv(g.R, 2);
  for (int k = 0; k <= h; ++k) {
    g.RowRight(k + 1);
    g.RowRight(g.R - k);
  }
}

// 8: unlike effect 6, each round copies row R - k both before and after row k.
void FxVerticalWipeOut(FxBoxGrid& g) {
  const int h = RoundDiv(g.R, 2);
  for (int k = h; k <= g.R; ++k) {
    g.RowRight(g.R - k);
    g.RowRight(k);
    if (g.R - k > 0) g.RowRight(g.R - k);
  }
}
