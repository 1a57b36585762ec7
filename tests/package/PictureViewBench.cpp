// Drawing one frame of a moving view of a picture: a window of a photo about 8 % larger than the
// screen, at fractional offsets and slightly zoomed, resampled to a full 1920x1080 or 3840x2160
// frame, by DrawPictureView and by the plain double-precision reference. The time per iteration
// is the time per frame; "per_pixel" is the time per output pixel. The goal: well under 2 ms a
// frame at 1920x1080 (60 frames a second within a small share of one core).
#include <benchmark/benchmark.h>
#include <package/PictureView.h>

#include <random>
#include <vector>

#include "PictureViewReference.h"

namespace {

// A photo-like picture: smooth gradients with noise, so the work does not depend on the values.
Bitmap24 Photo(int width, int height) {
  Bitmap24 picture(width, height);
  std::mt19937 random(42);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = picture.Row(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<uint8_t>(x * 255 / width + (random() & 15));
      row[3 * x + 1] = static_cast<uint8_t>(y * 255 / height + (random() & 15));
      row[3 * x + 2] = static_cast<uint8_t>((x + y) & 255);
    }
  }
  return picture;
}

using DrawFunction = void (*)(const Bitmap24&, const PictureWindow&, Bitmap24&, const PixelRect&);

// Each iteration is a frame: the window drifts by a fraction of a pixel and zooms slowly, as the
// show moves it.
void Frame(benchmark::State& state, DrawFunction draw) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const Bitmap24 source = Photo(width * 108 / 100, height * 108 / 100);
  Bitmap24 target(width, height);
  double step = 0;
  for (auto _ : state) {
    const double zoom = 1.03 + 0.0001 * step;
    const PictureWindow window{7.37 + 0.31 * step, 5.11 + 0.17 * step, width * zoom, height * zoom};
    draw(source, window, target, {0, 0, width, height});
    benchmark::DoNotOptimize(target.pixels.data());
    benchmark::ClobberMemory();
    step = step < 100 ? step + 1 : 0;
  }
  state.counters["per_pixel"] =
      benchmark::Counter(double(width) * height, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

void Fast(benchmark::State& state) { Frame(state, DrawPictureView); }

// As the show draws a moving picture: the picture prepared at the screen's size, a window of it
// between the whole and the whole / 1.08 (each output pixel a little less than a source pixel),
// into a 32-bit screen buffer.
void Show32(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  Bitmap24 source = Photo(width, height);
  std::vector<uint8_t> buffer(static_cast<size_t>(4) * width * height);
  const PixelPlane target{buffer.data(), 4 * static_cast<ptrdiff_t>(width), width, height, 4};
  double step = 0;
  for (auto _ : state) {
    const double zoom = 1 / (1.0 + 0.0008 * step);
    const PictureWindow window{0.37 * step, 0.21 * step, width * zoom, height * zoom};
    DrawPictureView(PixelPlane::Of(source), window, target, {0, 0, width, height});
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
    step = step < 100 ? step + 1 : 0;
  }
  state.counters["per_pixel"] =
      benchmark::Counter(double(width) * height, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
void Reference(benchmark::State& state) { Frame(state, DrawPictureViewReference); }

}  // namespace

BENCHMARK(Reference)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(Fast)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
BENCHMARK(Show32)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
