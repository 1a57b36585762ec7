// PicShow Maker's save against picpack's build in one run: the same folder of pictures, the same
// options (fit 3840x2160, quality 90), written turn about, each several times; the best time of
// each, their ratio, and whether the two files are the same bytes (they must be); then the time
// the Maker takes to open the written show again (headers only). Last, with the Maker's cache of
// prepared pictures: a first save into an empty cache, a second save after one caption changed,
// and the file Try it writes at once when nothing is prepared yet (the selected picture alone).
// Usage: maker_save_bench ENGINE FOLDER OUTPUT-FOLDER [REPETITIONS]
#include "BuildCommand.h"
#include "PreparedPictures.h"
#include "BenchSupport.h"
#include "ShowDocument.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: maker_save_bench ENGINE FOLDER OUTPUT-FOLDER [REPETITIONS]\n";
    return 2;
  }
  const std::string engine = argv[1], folder = argv[2];
  const fs::path out = argv[3];
  const int repetitions = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
  BuildOptions options;  // picpack's defaults: fit 3840x2160, quality 90
  options.engine = engine;
  options.output = PathToUtf8(out / "picpack.scr");
  options.inputs = {folder};
  options.quiet = true;
  double picpack = 1e30, maker = 1e30;
  for (int i = 0; i < repetitions; ++i) {
    std::ostringstream log;
    picpack = std::min(picpack, Seconds([&] { BuildScreensaver(options, log); }));
    maker = std::min(maker, Seconds([&] {
      ShowDocument doc;
      InsertPictures(doc, 0, {folder});
      SaveScreensaver(doc, out / "maker.scr", PathFromUtf8(engine));
    }));
  }
  double open = 1e30;
  size_t opened = 0;
  for (int i = 0; i < repetitions; ++i) {
    open = std::min(open, Seconds([&] { opened = OpenShow(out / "maker.scr").pictures.size(); }));
  }
  std::error_code ignored;
  fs::remove_all(out / "cache", ignored);
  PreparedCache cache(out / "cache");
  SaveControl control;
  control.cache = &cache;
  ShowDocument doc;
  InsertPictures(doc, 0, {folder});
  const double tryCold = Seconds([&] { SaveScreensaver(ReadyToTry(doc, doc.pictures.size() / 2, cache), out / "try.scr", PathFromUtf8(engine), control); });
  fs::remove_all(out / "cache", ignored);
  PreparedCache fresh(out / "cache");
  control.cache = &fresh;
  const double firstCached = Seconds([&] { SaveScreensaver(doc, out / "cached.scr", PathFromUtf8(engine), control); });
  doc.pictures[doc.pictures.size() / 2].caption = "One caption changed";
  const double secondCached = Seconds([&] { SaveScreensaver(doc, out / "cached.scr", PathFromUtf8(engine), control); });
  const double tryWarm = Seconds([&] { SaveScreensaver(ReadyToTry(doc, 0, fresh), out / "try.scr", PathFromUtf8(engine), control); });
  const bool same = FileBytes(out / "picpack.scr") == FileBytes(out / "maker.scr");
  std::printf("%-36s %8.2f s\n", "picpack build (best)", picpack);
  std::printf("%-36s %8.2f s\n", "Maker save (best)", maker);
  std::printf("%-36s %8.2f (goal: at most 1.10)\n", "Maker time / picpack time", maker / picpack);
  std::printf("%-36s %8s\n", "same bytes", same ? "yes" : "NO");
  std::printf("%-36s %8.3f s (%zu pictures)\n", "Maker open of that show (best)", open, opened);
  std::printf("%-36s %8.2f s (%.2f of picpack)\n", "Maker save, empty cache", firstCached, firstCached / picpack);
  std::printf("%-36s %8.2f s (goal: at most 2)\n", "second save, one caption changed", secondCached);
  std::printf("%-36s %8.2f s\n", "Try it's file, nothing prepared", tryCold);
  std::printf("%-36s %8.2f s\n", "Try it's file, all prepared", tryWarm);
  return same ? 0 : 1;
}
