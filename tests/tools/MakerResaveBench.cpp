// PicShow Maker saving a show again after one caption changed, with its picture cache against
// without it: the folder's pictures (fit 3840x2160, quality 90) saved without the cache (what
// every save cost before it) and through it: first an empty cache (the first save, which fills
// it), then, after a caption changed, without the cache and again through it (the goal: at most 2 s for 200 photos of 24 MP), and
// whether the saves with and without the cache wrote the same bytes (they must).
// Usage: maker_resave_bench ENGINE FOLDER OUTPUT-FOLDER
#include "BenchSupport.h"
#include "PreparedPictures.h"
#include "ShowDocument.h"

#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: maker_resave_bench ENGINE FOLDER OUTPUT-FOLDER\n";
    return 2;
  }
  const fs::path engine = argv[1], out = argv[3];
  ShowDocument doc;
  InsertPictures(doc, 0, {argv[2]});
  std::error_code ignored;
  fs::remove_all(out / "cache", ignored);
  PreparedCache cache(out / "cache");
  SaveControl cached;
  cached.cache = &cache;
  const double first = Seconds([&] { SaveScreensaver(doc, out / "cached.scr", engine, cached); });
  doc.pictures[doc.pictures.size() / 2].caption = "A caption changed";
  const double plain = Seconds([&] { SaveScreensaver(doc, out / "plain.scr", engine); });
  const double again = Seconds([&] { SaveScreensaver(doc, out / "again.scr", engine, cached); });
  const bool same = FileBytes(out / "plain.scr") == FileBytes(out / "again.scr");
  std::printf("%-44s %8zu\n", "pictures", doc.pictures.size());
  std::printf("%-44s %8.2f s\n", "first save, filling the cache", first);
  std::printf("%-44s %8.2f s\n", "caption changed, saved without the cache", plain);
  std::printf("%-44s %8.2f s (goal: at most 2 s)\n", "caption changed, saved through the cache", again);
  std::printf("%-44s %8s\n", "same bytes as without the cache", same ? "yes" : "NO");
  return same ? 0 : 1;
}
