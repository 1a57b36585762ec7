#pragma once
// Worker threads that make the storyboard's thumbnails, away from the window's thread. Each
// finished thumbnail (or the reason it could not be made) is posted to the window as a message
// whose LPARAM is a ThumbnailResult the window takes ownership of (TakeResult).
#include <windows.h>

#include <base/Bitmap24.h>
#include <builder/ShowDocument.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ThumbnailResult {
  std::string key;    // the picture's, as requested
  Bitmap24 picture;   // empty when the picture cannot be read
  std::string error;  // why, UTF-8
  int width = 0, height = 0;  // the picture's own size from its header (0: not known)
};

class ThumbnailWorkers {
 public:
  // Results go to `window` as `message`; one thread per processor, at least one.
  ThumbnailWorkers(HWND window, UINT message, int width, int height);
  // Stops the threads (a thumbnail being made is finished first) and frees results still queued.
  ~ThumbnailWorkers();
  ThumbnailWorkers(const ThumbnailWorkers&) = delete;
  ThumbnailWorkers& operator=(const ThumbnailWorkers&) = delete;

  // Makes the thumbnail of `picture` (a copy is kept); the result carries `key`.
  void Request(const std::string& key, const ShowPicture& picture);
  // While paused no new thumbnail is started (Try it wants the processors for a moment).
  void Pause(bool paused);
  // The result a posted message carries; the caller owns it from here on.
  static std::unique_ptr<ThumbnailResult> TakeResult(LPARAM lParam);

 private:
  void Work();

  HWND window_;
  UINT message_;
  int width_, height_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<std::string, ShowPicture>> queue_;
  bool stop_ = false, paused_ = false;
  std::vector<std::thread> threads_;
};
