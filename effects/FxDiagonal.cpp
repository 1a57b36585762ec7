// Diagonal effects (18 to 26), built from walkers and diagonal runs. Each round first
// updates all walkers, in the order listed, then copies their runs in the same order; the loop
// condition is tested before every round.
#include <effects/FxBoxGrid.h>

namespace {

struct Walker {
  int a;  // column
  int b;  // row
};

// The corner walkers, with their limits as parameters so that effect 26 can reuse
// them on its quarter bounds (hc, hr). With the grid's own limits:
//   top-left     (0, 1)      along the top row, then down the right column, ends at (C, R);
//   bottom-left  (1, R + 1)  up the left column, then along the top row, ends at (C, 1);
//   top-right    (C + 1, 1)  leftward along the top row, then down the left column, ends at (1, R);
//   bottom-right (C, R + 1)  up the right column, then leftward along the top row, ends at (1, 1).
void StepTopLeft(Walker& w, int lastColumn, int lastRow) {
  ++w.a;
  if (w.a > lastColumn) {
    w.a = lastColumn;
    if (w.b < lastRow) ++w.b;
  }
}
void StepBottomLeft(Walker& w, int firstRow, int lastColumn) {
  --w.b;
  if (w.b < firstRow) {
    w.b = firstRow;
    if (w.a < lastColumn) ++w.a;
  }
}
void StepTopRight(Walker& w, int firstColumn, int lastRow) {
  --w.a;
  if (w.a < firstColumn) {
    w.a = firstColumn;
    if (w.b < lastRow) ++w.b;
  }
}
void StepBottomRight(Walker& w, int firstRow, int firstColumn) {
  --w.b;
  if (w.b < firstRow) {
    w.b = firstRow;
    if (w.a > firstColumn) --w.a;
  }
}

}  // namespace

// 18: rising diagonals c + r = 2 .. C + R, each from its top-right end.
void FxDiagonalTLBR(FxBoxGrid& g) {
  Walker w{0, 1};
  while (w.a < g.C || w.b < g.R) {
    StepTopLeft(w, g.C, g.R);
    g.RunDownLeft(w.a, w.b);
  }
}

// 19: falling diagonals from box (1, R) to box (C, 1), each from its top-left end.
void FxDiagonalBLTR(FxBoxGrid& g) {
  Walker w{1, g.R + 1};
  while (w.a < g.C || w.b > 1) {
    StepBottomLeft(w, 1, g.C);
    g.RunDownRight(w.a, w.b);
  }
}

// 20: falling diagonals from box (C, 1) to box (1, R).
void FxDiagonalTRBL(FxBoxGrid& g) {
  Walker w{g.C + 1, 1};
  while (w.a > 1 || w.b < g.R) {
    StepTopRight(w, 1, g.R);
    g.RunDownRight(w.a, w.b);
  }
}

// 21: rising diagonals from box (C, R) to box (1, 1).
void FxDiagonalBRTL(FxBoxGrid& g) {
  Walker w{g.C, g.R + 1};
  while (w.a > 1 || w.b > 1) {
    StepBottomRight(w, 1, 1);
    g.RunDownLeft(w.a, w.b);
  }
}

// 22: effects 18 and 21 together, one diagonal of each per round; every box twice.
void FxDoubleDiagonalTLBR(FxBoxGrid& g) {
  Walker A{0, 1};
  Walker B{g.C, g.R + 1};
  while ((A.a < g.C || A.b < g.R) && (B.a > 1 || B.b > 1)) {
    StepTopLeft(A, g.C, g.R);
    StepBottomRight(B, 1, 1);
    g.RunDownLeft(A.a, A.b);
    g.RunDownLeft(B.a, B.b);
  }
}

// 23: effects 20 and 19 together; every box twice.
void FxDoubleDiagonalTRBL(FxBoxGrid& g) {
  Walker A{g.C + 1, 1};
  Walker B{1, g.R + 1};
  while ((A.a > 1 || A.b < g.R) && (B.a < g.C || B.b > 1)) {
    StepTopRight(A, 1, g.R);
    StepBottomLeft(B, 1, g.C);
    g.RunDownRight(A.a, A.b);
    g.RunDownRight(B.a, B.b);
  }
}

// 24: both walkers start on the rising diagonal through (m, 1); A moves left to (1, 1) and stays,
// B moves right along the top row and down the right column to (C, R).
void FxDiagonalOutTLBR(FxBoxGrid& g) {
  const int m = std::min(g.C, g.R);
  Walker A{m + 1, 1};
  Walker B{m - 1, 1};
  while (A.a > 1 || A.b > 1 || B.a < g.C || B.b < g.R) {
    --A.a;
    ++B.a;
    if (A.a < 1) {
      A.a = 1;
      if (A.b > 1) --A.b;
    }
    if (B.a > g.C) {
      B.a = g.C;
      if (B.b < g.R) ++B.b;
    }
    g.RunDownLeft(A.a, A.b);
    g.RunDownLeft(B.a, B.b);
  }
}

// 25: both walkers start on the falling diagonal from (C - min(C, R), 1); A moves left and down
// the left column to (1, R), B right along the top row to (C, 1).
void FxDiagonalOutTRBL(FxBoxGrid& g) {
  const int m = g.C - std::min(g.C, g.R);
  Walker A{m + 1, 1};
  Walker B{m - 1, 1};
  while (A.a > 1 || A.b < g.R || B.a < g.C || B.b > 1) {
    StepTopRight(A, 1, g.R);
    ++B.a;
    if (B.a > g.C) {
      B.a = g.C;
      if (B.b > 1) --B.b;
    }
    g.RunDownRight(A.a, A.b);
    g.RunDownRight(B.a, B.b);
  }
}

// 26: four walkers from the four corners towards the middle (hc, hr).
void FxDiagonalQuad(FxBoxGrid& g) {
  const int hc = RoundDiv(g.C, 2);
  const int hr = RoundDiv(g.R, 2);
  Walker w1{0, 1};
  Walker w2{g.C, g.R + 1};
  Walker w3{g.C + 1, 1};
  Walker w4{1, g.R + 1};
  while (w1.a < hc || w1.b < hr || w2.a > hc || w2.b > hr || w3.a > hc || w3.b < hr || w4.a < hc) {
    StepTopLeft(w1, hc, hr);
    StepBottomRight(w2, hr, hc);
    StepTopRight(w3, hc, hr);
    StepBottomLeft(w4, hr, g.C);
    g.RunDownLeft(w1.a, w1.b, 1, hr);
    g.RunDownLeft(w2.a, w2.b, hc, g.R);
    g.RunDownRight(w3.a, w3.b, g.C, g.R);
    g.RunDownRight(w4.a, w4.b, g.C, g.R);
  }
}
