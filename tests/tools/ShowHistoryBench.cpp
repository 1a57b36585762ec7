// The memory undo takes: a show of 1,000 pictures (paths, names and captions of ordinary
// length) with a full history of single-caption edits, as PicShow Maker keeps it.
#include "ShowHistory.h"

#include <cstdio>

int main() {
  ShowState state;
  for (int i = 0; i < 1000; ++i) {
    ShowPicture p;
    p.source.file = fs::path("C:/Users/someone/Pictures/Family 2026/Summer at the lake") /
                    ("IMG_20260712_" + std::to_string(100000 + i) + ".jpg");
    p.name = "IMG_20260712_" + std::to_string(100000 + i);
    p.caption = "Grandma and the children at the lake, July " + std::to_string(i % 31 + 1);
    p.dateTaken = "2026:07:12 10:00:00";
    state.doc.pictures.push_back(p);
  }
  ShowHistory history;
  for (size_t step = 0; step < ShowHistory::DefaultDepth; ++step) {
    history.Record(state, "Caption");
    state.doc.pictures[step % 1000].caption += "!";
  }
  const double mb = history.MemoryBytes() / 1e6;
  std::printf("undo history of 1000 pictures, %zu steps: %.1f MB (%.0f KB a step)\n", ShowHistory::DefaultDepth, mb,
              mb * 1000 / ShowHistory::DefaultDepth);
  return 0;
}
