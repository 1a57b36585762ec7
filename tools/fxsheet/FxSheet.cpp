// Fxsheet: renders transition effects as PNG contact sheets, to look at what the effect routine
// does. The old picture starts on the "screen", the effect copies the new one over it, and the
// sheet shows the screen at evenly spaced points of the effect's copy sequence.
//
//   fxsheet --effect N [--size WxH] [--box B] [--frames K] [--columns N]
//           [--old OLD.jpg --new NEW.jpg] [--seed S] --out SHEET.png
//   fxsheet --all [same options] --out OVERVIEW.png
//
// Without --old/--new two synthetic text-free pictures are used. JPEGs are scaled to --size
// (default: the new picture's size). In the overview, each effect is one row of frames labelled
// with its number; a red label would mark an effect whose last frame is not the whole new
// picture.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <base/AppError.h>
#include <base/Bitmap24.h>
#include <effects/FxNames.h>
#include <effects/FxPixelCanvas.h>
#include <effects/FxRandom.h>
#include <effects/FxRecordingCanvas.h>
#include <effects/FxRtns.h>

#include <package/ByteSource.h>
#include <package/JpegDecoder.h>
#include "PngFile.h"
#include "SheetDrawing.h"

namespace {

const Rgb kBackground{32, 32, 36};
const Rgb kLabel{235, 235, 235};
const Rgb kDim{150, 150, 160};
const Rgb kAlarm{230, 40, 40};

struct Options {
  bool all = false;
  int effect = -1;
  int width = 0, height = 0;
  int box = 0;
  int frames = 0;
  int columns = 0;
  std::string oldPath, newPath, out;
  bool seeded = false;
  uint32_t seed = 0;
};

[[noreturn]] void Usage(const char* why) {
  if (why) std::fprintf(stderr, "fxsheet: %s\n", why);
  std::fprintf(stderr,
               "usage: fxsheet --effect N [--size WxH] [--box B] [--frames K] [--columns N]\n"
               "               [--old OLD.jpg --new NEW.jpg] [--seed S] --out SHEET.png\n"
               "       fxsheet --all [same options] --out OVERVIEW.png\n"
               "defaults: one effect 320x240, box 10, 12 frames in 4 columns;\n"
               "          --all 128x96, box 6, 5 frames per effect, 3 columns of effects\n");
  std::exit(2);
}

int ParseInt(const char* text, int lo, int hi, const char* what) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!*text || *end || v < lo || v > hi) Usage((std::string("bad ") + what + ": " + text).c_str());
  return static_cast<int>(v);
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) Usage(("missing value after " + a).c_str());
      return argv[++i];
    };
    if (a == "--all") o.all = true;
    else if (a == "--effect") o.effect = ParseInt(value(), 0, 255, "effect");
    else if (a == "--size") {
      const std::string s = value();
      const size_t x = s.find('x');
      if (x == std::string::npos) Usage("--size wants WxH");
      o.width = ParseInt(s.substr(0, x).c_str(), 1, 16384, "width");
      o.height = ParseInt(s.substr(x + 1).c_str(), 1, 16384, "height");
    } else if (a == "--box") o.box = ParseInt(value(), 0, 255, "box width");
    else if (a == "--frames") o.frames = ParseInt(value(), 1, 100, "frames");
    else if (a == "--columns") o.columns = ParseInt(value(), 1, 42, "columns");
    else if (a == "--old") o.oldPath = value();
    else if (a == "--new") o.newPath = value();
    else if (a == "--seed") {
      o.seed = static_cast<uint32_t>(std::strtoul(value(), nullptr, 10));
      o.seeded = true;
    } else if (a == "--out") o.out = value();
    else if (a == "--help" || a == "-h") Usage(nullptr);
    else Usage(("unknown argument " + a).c_str());
  }
  if (o.all == (o.effect >= 0)) Usage("give either --effect N or --all");
  if (o.out.empty()) Usage("--out is required");
  if (o.oldPath.empty() != o.newPath.empty()) Usage("--old and --new go together");
  if (!o.width) {
    o.width = o.all ? 128 : 320;
    o.height = o.all ? 96 : 240;
  }
  if (!o.box) o.box = o.all ? 6 : 10;
  if (!o.frames) o.frames = o.all ? 5 : 12;
  if (!o.columns) o.columns = o.all ? 3 : 4;
  return o;
}

struct Strip {
  std::vector<Bitmap24> frames;
  std::vector<size_t> done;  // copies issued before each frame
  size_t copies = 0;
  bool complete = false;     // the last frame shows the whole new picture
};

// Plays the effect once onto a recording canvas, then replays the copies onto the old picture,
// taking a frame after every N x k / K copies (k = 1 .. K).
Strip Render(int effect, const Bitmap24& oldPicture, const Bitmap24& newPicture, int box, int frames) {
  FxRecordingCanvas recorder(newPicture.width, newPicture.height);
  FxRtns(static_cast<uint8_t>(effect), recorder, static_cast<uint8_t>(box));
  Strip strip;
  strip.copies = recorder.Copies().size();
  Bitmap24 screen = oldPicture;
  FxPixelCanvas canvas(newPicture, screen);
  size_t done = 0;
  for (int k = 1; k <= frames; ++k) {
    const size_t target = strip.copies * static_cast<size_t>(k) / static_cast<size_t>(frames);
    recorder.Replay(canvas, done, target);
    done = target;
    strip.frames.push_back(screen);
    strip.done.push_back(done);
  }
  strip.complete = screen.pixels == newPicture.pixels;
  return strip;
}

Bitmap24 EffectSheet(int effect, const Strip& strip, int w, int h, int columns) {
  const int gap = 8, header = 40, caption = 16;
  const int count = static_cast<int>(strip.frames.size());
  columns = std::min(columns, count);
  const int rows = (count + columns - 1) / columns;
  Bitmap24 sheet(gap + columns * (w + gap), header + rows * (h + caption + gap));
  FillRect(sheet, 0, 0, sheet.width, sheet.height, kBackground);
  const int x = gap + DrawNumber(sheet, gap, 8, effect, 5, strip.complete ? kLabel : kAlarm);
  DrawNumber(sheet, x + 16, 8 + 10, static_cast<long>(strip.copies), 3, kDim);
  for (int i = 0; i < count; ++i) {
    const int cx = gap + (i % columns) * (w + gap);
    const int cy = header + (i / columns) * (h + caption + gap);
    Blit(sheet, cx, cy, strip.frames[i]);
    DrawNumber(sheet, cx, cy + h + 3, static_cast<long>(strip.done[i]), 2, kDim);
  }
  return sheet;
}

Bitmap24 OverviewSheet(const std::vector<Strip>& strips, int w, int h, int columns) {
  const int gap = 4, label = 36, block = 16;
  const int frames = static_cast<int>(strips[0].frames.size());
  const int perColumn = (kFxEffectCount + columns - 1) / columns;
  const int blockWidth = label + frames * (w + gap);
  Bitmap24 sheet(block + columns * (blockWidth + block), gap + perColumn * (h + gap) + block - gap);
  FillRect(sheet, 0, 0, sheet.width, sheet.height, kBackground);
  for (int e = 0; e < kFxEffectCount; ++e) {
    const int bx = block + (e / perColumn) * (blockWidth + block);
    const int by = block / 2 + (e % perColumn) * (h + gap);
    DrawNumber(sheet, bx, by + (h - 15) / 2, e, 3, strips[e].complete ? kLabel : kAlarm);
    for (int k = 0; k < frames; ++k) Blit(sheet, bx + label + k * (w + gap), by, strips[e].frames[k]);
  }
  return sheet;
}

// A JPEG file decoded by the engine's own decoder.
Bitmap24 LoadJpegFile(const std::string& path) {
  FileByteSource file(path);
  std::vector<uint8_t> bytes = file.ReadBytesAt(0, file.Size());
  return DecodeJpeg(bytes.data(), bytes.size());
}

int Run(const Options& o) {
  Bitmap24 oldPicture, newPicture;
  if (!o.newPath.empty()) {
    newPicture = LoadJpegFile(o.newPath);
    oldPicture = LoadJpegFile(o.oldPath);
    const int w = o.width ? o.width : newPicture.width, h = o.height ? o.height : newPicture.height;
    newPicture = Scaled(newPicture, w, h);
    oldPicture = Scaled(oldPicture, w, h);
  } else {
    newPicture = SyntheticNewPicture(o.width, o.height);
    oldPicture = SyntheticOldPicture(o.width, o.height);
  }
  if (o.seeded) SeedFxRandom(o.seed);
  else SeedFxRandomFromClock();

  const uint8_t box = StoredBoxWidth(static_cast<uint8_t>(o.box));
  const FxFrame f = FxFrameFor(FxRect{0, 0, newPicture.width, newPicture.height}, box);
  std::printf("picture %dx%d, box width %d: W=%d H=%d, C=%d R=%d\n", newPicture.width,
              newPicture.height, box, f.W, f.H, f.C, f.R);
  if (o.all) {
    std::vector<Strip> strips;
    int incomplete = 0;
    for (int e = 0; e < kFxEffectCount; ++e) {
      strips.push_back(Render(e, oldPicture, newPicture, box, o.frames));
      incomplete += strips.back().complete ? 0 : 1;
      std::printf("%2d %-26s %9zu copies%s\n", e, FxEffectName(e), strips.back().copies,
                  strips.back().complete ? "" : "  NOT COMPLETE");
    }
    SavePngFile(OverviewSheet(strips, newPicture.width, newPicture.height, o.columns), o.out);
    std::printf("wrote %s\n", o.out.c_str());
    return incomplete ? 1 : 0;
  }
  const Strip strip = Render(o.effect, oldPicture, newPicture, box, o.frames);
  std::printf("%d %s: %zu copies%s\n", o.effect, o.effect < kFxEffectCount ? FxEffectName(o.effect) : "(none)",
              strip.copies, strip.complete ? "" : ", NOT COMPLETE");
  SavePngFile(EffectSheet(o.effect, strip, newPicture.width, newPicture.height, o.columns), o.out);
  std::printf("wrote %s\n", o.out.c_str());
  return strip.complete ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(Parse(argc, argv));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fxsheet: %s\n", e.what());
    return 1;
  }
}
