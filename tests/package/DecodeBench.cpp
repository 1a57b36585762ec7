// What a JPEG can cost before it is shown or refused: CPU time and peak memory of DecodeJpeg,
// each file decoded in a fresh process of its own. Without arguments it decodes pictures it
// makes (into the folder given by --dir, default ./decode-bench): a progressive picture of
// photo size, and hostile progressive files whose last scan repeats hundreds or thousands of
// times, grey and colour, up to 100 megapixels. Given files, it decodes those. Goals: under 3 s
// of CPU and under the decoded bitmap plus 64 MB.
// Usage: decode_bench [--dir DIR] [FILE...]     decode_bench --one FILE (one measurement)
#include <base/AppError.h>
#include <jpeglib.h>
#include <package/JpegDecoder.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "TestJpeg.h"

namespace {

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double ResidentMegabytes() {
  long pages = 0;
  long resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024 / 1e6;  // ru_maxrss is in KiB
}

int CountScans(const std::vector<uint8_t>& jpeg) {
  int scans = 0;
  for (size_t at = 0; at + 1 < jpeg.size(); ++at) scans += jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA;
  return scans;
}

// Size of the bitmap a file asks for, which the decoder allocates before it reads any scan.
double BitmapMegabytes(const std::vector<uint8_t>& jpeg) {
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  error.error_exit = [](j_common_ptr) { throw AppError("bad header"); };
  jpeg_create_decompress(&info);
  double megabytes = 0;
  try {
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    const uint64_t pixels = static_cast<uint64_t>(info.image_width) * info.image_height;
    if (pixels <= MaxJpegPixels) {
      megabytes = static_cast<double>(Bitmap24::StrideFor(static_cast<int>(info.image_width)) *
                                      info.image_height) /
                  1e6;
    }
  } catch (const AppError&) {
  }
  jpeg_destroy_decompress(&info);
  return megabytes;
}

int MeasureOne(const char* path) {
  const std::vector<uint8_t> jpeg = ReadFileBytes(path);
  const double before = ResidentMegabytes();
  const double start = CpuSeconds();
  std::string result = "shown  ";
  const double bitmapMegabytes = BitmapMegabytes(jpeg);
  try {
    Bitmap24 bitmap = DecodeJpeg(jpeg.data(), jpeg.size());
  } catch (const AppError&) {
    result = "refused";
  }
  const double seconds = CpuSeconds() - start;
  const double overBitmap = PeakResidentMegabytes() - before - bitmapMegabytes;
  const char* name = std::strrchr(path, '/');
  std::printf(
      "%-36s %8.0f KB %5d scans: %s %6.2f s CPU (goal < 3 s), peak %5.0f MB over the "
      "%4.0f MB bitmap (goal < 64)\n",
      name ? name + 1 : path, static_cast<double>(jpeg.size()) / 1e3, CountScans(jpeg),
      result.c_str(), seconds, overBitmap, bitmapMegabytes);
  return 0;
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The made pictures, written once and kept for later runs.
std::vector<std::string> MadePictures(const std::string& dir) {
  struct Made {
    const char* name;
    int width;
    int height;
    JpegKind kind;
    bool flat;    // one colour, so that each repeated scan takes a few bytes
    int repeats;  // extra copies of the last scan
  };
  const Made made[] = {
      {"photo-1920x1080-progressive.jpg", 1920, 1080, JpegKind::Progressive, false, 0},
      {"photo-5600x3150-progressive.jpg", 5600, 3150, JpegKind::Progressive, false, 0},
      {"grey-10000x10000-500-scans.jpg", 10000, 10000, JpegKind::ProgressiveGray, true, 494},
      {"grey-10000x10000-5000-scans.jpg", 10000, 10000, JpegKind::ProgressiveGray, true, 4994},
      {"grey-5600x5600-490-scans.jpg", 5600, 5600, JpegKind::ProgressiveGray, true, 484},
      {"colour-10000x10000-500-scans.jpg", 10000, 10000, JpegKind::Progressive, true, 490},
      {"colour-4000x4000-490-scans.jpg", 4000, 4000, JpegKind::Progressive, true, 480},
  };
  std::vector<std::string> paths;
  for (const Made& m : made) {
    const std::string path = dir + "/" + m.name;
    paths.push_back(path);
    if (std::ifstream(path).good()) continue;
    Bitmap24 picture = m.flat ? Bitmap24(m.width, m.height) : MakeTestPicture(m.width, m.height);
    std::vector<uint8_t> jpeg = EncodeJpeg(picture, m.kind, 90);
    Write(path, m.repeats > 0 ? WithRepeatedLastScan(jpeg, m.repeats) : jpeg);
  }
  return paths;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--one") == 0) return MeasureOne(argv[2]);
  std::string dir = "decode-bench";
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
      dir = argv[++i];
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.empty()) {
    std::string make = "mkdir -p '" + dir + "'";
    if (std::system(make.c_str()) != 0) return 1;
    files = MadePictures(dir);
  }
  for (const std::string& file : files) {
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
      execl("/proc/self/exe", argv[0], "--one", file.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
  }
  return 0;
}
