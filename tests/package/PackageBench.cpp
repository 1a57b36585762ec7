// Decoding one picture record into a 24-bit bitmap, against libjpeg-turbo decoding the same JPEG
// alone to BGR rows with plain library calls. Prints the ratio of the two at the end.
#include "TestJpeg.h"

#include <package/PackageWriter.h>
#include <package/PictureRecord.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

#include <jpeglib.h>

namespace {

std::vector<uint8_t> BenchPhoto() {
  std::error_code error;
  if (std::filesystem::exists(PICSHOW_BENCH_PHOTO, error)) return ReadFileBytes(PICSHOW_BENCH_PHOTO);
  return EncodeJpeg(MakeTestPicture(1920, 1080), JpegKind::Color, 90);
}

const std::vector<uint8_t>& Photo() {
  static const std::vector<uint8_t> photo = BenchPhoto();
  return photo;
}

void BM_ReadPictureRecord(benchmark::State& state) {
  std::vector<uint8_t> record;
  AppendPictureRecord(record, Photo(), RecordForm::Header);
  for (auto _ : state) {
    PictureRecordSpan span = PictureRecordAt(record.data(), record.size(), 0);
    Bitmap24 bitmap = ReadPictureRecord(span.body, span.size);
    benchmark::DoNotOptimize(bitmap.pixels.data());
  }
  state.SetLabel(std::to_string(Photo().size()) + " bytes");
}
BENCHMARK(BM_ReadPictureRecord)->Unit(benchmark::kMillisecond);

void BM_PlainLibjpegToBgr(benchmark::State& state) {
  const std::vector<uint8_t>& jpeg = Photo();
  for (auto _ : state) {
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    size_t stride = (static_cast<size_t>(info.output_width) * 3 + 3) & ~size_t{3};
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[stride * info.output_height]);
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = pixels.get() + stride * info.output_scanline;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(pixels.get());
  }
}
BENCHMARK(BM_PlainLibjpegToBgr)->Unit(benchmark::kMillisecond);

// Console output plus the CPU time per benchmark (the mean when repeated), for the ratio. CPU
// time, because other work on the machine inflates wall time unevenly.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean") {
        times_[run.run_name.function_name] = run.GetAdjustedCPUTime();
      }
    }
  }
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto record = reporter.times_.find("BM_ReadPictureRecord");
  auto plain = reporter.times_.find("BM_PlainLibjpegToBgr");
  if (record != reporter.times_.end() && plain != reporter.times_.end() && plain->second > 0) {
    std::printf("picture record / plain libjpeg: %.3fx\n", record->second / plain->second);
  }
  benchmark::Shutdown();
  return 0;
}
