#include "maker/ThumbnailWorkers.h"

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
    queue_.clear();
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  // Results posted but not yet taken would be lost with the window's queue.
  MSG msg;
  while (PeekMessageW(&msg, window_, message_, message_, PM_REMOVE)) TakeResult(msg.lParam);
}

void ThumbnailWorkers::Pause(bool paused) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    paused_ = paused;
  }
  wake_.notify_all();
}

void ThumbnailWorkers::Request(const std::string& key, const ShowPicture& picture) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.emplace_back(key, picture);
  }
  wake_.notify_one();
}

std::unique_ptr<ThumbnailResult> ThumbnailWorkers::TakeResult(LPARAM lParam) {
  return std::unique_ptr<ThumbnailResult>(reinterpret_cast<ThumbnailResult*>(lParam));
}

void ThumbnailWorkers::Work() {
  // Below the window's thread, so that the window answers at once while thumbnails are made.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
  for (;;) {
    std::pair<std::string, ShowPicture> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || (!queue_.empty() && !paused_); });
      if (stop_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    auto result = std::make_unique<ThumbnailResult>();
    result->key = std::move(job.first);
    try {
      result->picture = MakeThumbnail(job.second, width_, height_);
      // Its own size too, from the header: the preview places a picture shown at its size by it.
      CheckPicture(job.second, ShowConvertOptions(ShowSettings{}));
      result->width = job.second.width, result->height = job.second.height;
    } catch (const std::exception& failure) {
      result->error = failure.what();
    }
    if (PostMessageW(window_, message_, 0, reinterpret_cast<LPARAM>(result.get()))) result.release();
  }
}
