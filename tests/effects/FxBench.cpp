// Benchmark of the effect routine's own cost: for every effect at 1920 x 1080 with box width 5
// and at 3840 x 2160 with box width 4, the time to issue all copies to a canvas that does
// nothing, against a plain loop that issues the same number of rectangles to the same canvas.
// After Google Benchmark's table it prints the ratios (goal: at most 1.5 for every effect, and
// effect 35 at 3840 x 2160 within 2x of effect 1). Effect 0 is one copy, so its ratio only
// shows the routine's fixed cost per call (reading the clip rectangle, forming the frame).
//
// On a shared machine run it with repetitions, e.g.
//   effects_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// the ratios then use the fastest repetition of each benchmark (the least disturbed one).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <effects/FxNames.h>
#include <effects/FxRandom.h>
#include <effects/FxRtns.h>

#include "FxNullCanvas.h"

namespace {

struct Screen {
  const char* name;
  int width, height, bw;
};
const Screen kScreens[] = {{"1920x1080", 1920, 1080, 5}, {"3840x2160", 3840, 2160, 4}};

// The reference: n rectangles of one box each, walking the area row by row, through the same
// virtual call the effect routine makes.
void PlainLoop(FxCanvas& canvas, size_t n, int W, int H, int bw) {
  int x = 0, y = 0;
  for (size_t i = 0; i < n; ++i) {
    const FxRect r{x, y, x + bw, y + bw};
    canvas.Copy(r, r);
    x += bw;
    if (x >= W) {
      x = 0;
      y += bw;
      if (y >= H) y = 0;
    }
  }
}

// Collects each benchmark's real time per iteration while printing the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // One figure per benchmark: the run itself, or with --benchmark_repetitions the minimum.
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const double ns = run.GetAdjustedRealTime() * Multiplier(run.time_unit);
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
        nanoseconds[run.run_name.str()] = ns;
      else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
        nanoseconds[run.benchmark_name()] = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> nanoseconds;

 private:
  static double Multiplier(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1.0;
    }
  }
};

double Minimum(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

std::string Name(const char* kind, const Screen& s, int effect) {
  return std::string(kind) + "/" + s.name + "/" + std::to_string(effect);
}

}  // namespace

int main(int argc, char** argv) {
  SeedFxRandom(2024);
  std::map<std::string, size_t> copies;
  for (const Screen& s : kScreens) {
    const FxRect clip{0, 0, s.width, s.height};
    const FxFrame f = FxFrameFor(clip, static_cast<uint8_t>(s.bw));
    for (int effect = 0; effect < kFxEffectCount; ++effect) {
      FxCountingCanvas counter(clip);
      FxRtns(static_cast<uint8_t>(effect), counter, static_cast<uint8_t>(s.bw));
      const size_t n = counter.count;
      copies[Name("Effect", s, effect)] = n;
      benchmark::RegisterBenchmark(Name("Effect", s, effect).c_str(),
                                   [clip, effect, bw = s.bw](benchmark::State& state) {
                                     FxNullCanvas canvas(clip);
                                     for (auto _ : state)
                                       FxRtns(static_cast<uint8_t>(effect), canvas, static_cast<uint8_t>(bw));
                                   })
          ->Unit(benchmark::kMicrosecond)
          ->ComputeStatistics("min", Minimum);
      benchmark::RegisterBenchmark(Name("Plain", s, effect).c_str(),
                                   [clip, n, W = int(f.W), H = int(f.H), bw = s.bw](benchmark::State& state) {
                                     FxNullCanvas canvas(clip);
                                     FxCanvas* target = &canvas;
                                     for (auto _ : state) {
                                       benchmark::DoNotOptimize(target);
                                       PlainLoop(*target, n, W, H, bw);
                                     }
                                   })
          ->Unit(benchmark::kMicrosecond)
          ->ComputeStatistics("min", Minimum);
    }
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n%-10s %-3s %-26s %10s %12s %12s %7s\n", "screen", "fx", "name", "copies",
              "effect us", "plain us", "ratio");
  for (const Screen& s : kScreens) {
    for (int effect = 0; effect < kFxEffectCount; ++effect) {
      const auto e = reporter.nanoseconds.find(Name("Effect", s, effect));
      const auto p = reporter.nanoseconds.find(Name("Plain", s, effect));
      if (e == reporter.nanoseconds.end() || p == reporter.nanoseconds.end()) continue;
      const double ratio = e->second / p->second;
      std::printf("%-10s %3d %-26s %10zu %12.1f %12.1f %7.2f%s\n", s.name, effect, FxEffectName(effect),
                  copies[Name("Effect", s, effect)], e->second / 1e3, p->second / 1e3, ratio,
                  effect == 0 ? "  (one copy: fixed cost)" : ratio > 1.5 ? "  > 1.5" : "");
    }
    const auto e1 = reporter.nanoseconds.find(Name("Effect", s, 1));
    const auto e35 = reporter.nanoseconds.find(Name("Effect", s, 35));
    if (e1 != reporter.nanoseconds.end() && e35 != reporter.nanoseconds.end())
      std::printf("%-10s effect 35 / effect 1: %.2f\n", s.name, e35->second / e1->second);
  }
  return 0;
}
