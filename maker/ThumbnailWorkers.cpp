#include "maker/ThumbnailWorkers.h"

#include <builder/DecodeBudget.h>
#include <builder/ShowWriter.h>
#include <package/PictureScaling.h>

#include <system_error>
#include <utility>

namespace {

// The most a worker keeps of the buffer it reads picture files into, between thumbnails.
constexpr size_t kKeptScratchBytes = size_t{32} << 20;
// The most finished thumbnails that wait for the window to take them (about 4 MB at 96 DPI).
constexpr size_t kMostResultsWaiting = 64;

// What making the thumbnail takes at most, from the picture's header: its bytes read whole, and
// the picture decoded as the thumbnail is made (a JPEG at the DCT scale that still covers the
// thumbnail), with the small copies made from it.
uint64_t ThumbnailCost(const ShowPicture& picture, int width, int height) {
  const uint64_t small = uint64_t(width) * uint64_t(height) * 3 * 4;
  const PictureSource& source = picture.source;
  if (source.record) {
    if (picture.width <= 0 || picture.height <= 0) return source.length + small;
    const int eighths = ChooseDctScale(picture.width, picture.height, width, height);
    return source.length + small +
           uint64_t(DctScaledSize(picture.width, eighths)) * uint64_t(DctScaledSize(picture.height, eighths)) * 3;
  }
  ConvertOptions thumbnail;
  thumbnail.fitWidth = width;
  thumbnail.fitHeight = height;
  PictureHeader header;
  std::error_code error;
  const uint64_t file = std::filesystem::file_size(source.file, error);
  // A picture whose header has a problem fails early, at its header, as it is made.
  PictureFileProblem(source.file, thumbnail, header);
  return (error ? 0 : file) + header.decodeBytes + small;
}

}  // namespace

ThumbnailWorkers::ThumbnailWorkers(HWND window, UINT message, int width, int height)
    : window_(window), message_(message), width_(width), height_(height) {
  unsigned count = std::thread::hardware_concurrency();
  if (count < 1) count = 1;
  for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Work(); });
}

ThumbnailWorkers::~ThumbnailWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  MSG msg;
  while (PeekMessageW(&msg, window_, message_, message_, PM_REMOVE)) {
  }
}

void ThumbnailWorkers::Pause(bool paused) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    paused_ = paused;
  }
  wake_.notify_all();
}

void ThumbnailWorkers::Request(std::vector<Job> jobs) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Job& job : jobs) {
      if (wanted_.insert(job.first).second) queue_.push_back(std::move(job));
    }
  }
  wake_.notify_all();
}

void ThumbnailWorkers::RequestFirst(const std::string& key, const ShowPicture& picture) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Also when it waits in turn already: that later copy is passed over once this one started.
    wanted_.insert(key);
    first_.emplace_front(key, picture);
  }
  wake_.notify_one();
}

void ThumbnailWorkers::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
  first_.clear();
  wanted_.clear();
  results_.clear();
  wake_.notify_all();  // workers held back by a full list of results
}

std::vector<ThumbnailResult> ThumbnailWorkers::TakeResults() {
  std::vector<ThumbnailResult> taken;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    taken = std::exchange(results_, {});
  }
  if (taken.size() >= kMostResultsWaiting) wake_.notify_all();
  return taken;
}

bool ThumbnailWorkers::NextJob(Job& job) {
  for (std::deque<Job>* from : {&first_, &queue_}) {
    while (!from->empty()) {
      job = std::move(from->front());
      from->pop_front();
      if (wanted_.erase(job.first)) return true;  // else started already from the other queue
    }
  }
  return false;
}

void ThumbnailWorkers::Work() {
  // Below the window's thread, so that the window answers at once while thumbnails are made.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
  // Each picture file is read into this thread's own buffer: fresh memory for every photo's
  // bytes would cost more in page faults than reading it. One that held a huge file is let go.
  std::vector<uint8_t> scratch;
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] {
        return stop_ || (!wanted_.empty() && !paused_ && results_.size() < kMostResultsWaiting);
      });
      if (stop_) return;
      if (!NextJob(job)) continue;
    }
    ThumbnailResult result;
    result.key = std::move(job.first);
    try {
      DecodeReservation reserved(ProgramDecodeBudget(), ThumbnailCost(job.second, width_, height_));
      result.picture = MakeThumbnail(job.second, width_, height_, scratch);
      // Its own size too, from the header: the preview places a picture shown at its size by it.
      CheckPicture(job.second, ShowConvertOptions(ShowSettings{}));
      result.width = job.second.width, result.height = job.second.height;
    } catch (const std::exception& failure) {
      result.error = failure.what();
    }
    if (scratch.capacity() > kKeptScratchBytes) std::vector<uint8_t>().swap(scratch);
    bool first = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) return;
      first = results_.empty();
      results_.push_back(std::move(result));
    }
    if (first) PostMessageW(window_, message_, 0, 0);
  }
}
