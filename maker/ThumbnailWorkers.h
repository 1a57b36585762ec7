#pragma once
// Worker threads that make the storyboard's thumbnails, away from the window's thread. Each
// decode first reserves what it costs in the program's decode budget, so the memory taken at once
// stays within that budget however many processors there are. Finished thumbnails (or the reasons
// they could not be made) wait in a batch; the window gets one message whenever a batch starts,
// and takes the whole batch (TakeResults), so a flood of small pictures never floods its queue.
#include <windows.h>

#include <base/Bitmap24.h>
#include <builder/ShowDocument.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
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
  // Stops the threads (a thumbnail being made is finished first) and drops what is left.
  ~ThumbnailWorkers();
  ThumbnailWorkers(const ThumbnailWorkers&) = delete;
  ThumbnailWorkers& operator=(const ThumbnailWorkers&) = delete;

  // Makes the thumbnail of each picture (a copy is kept) after those asked for before, under one
  // lock and one wake-up of the workers; each result carries its key. A key already waiting is
  // not asked for twice.
  void Request(std::vector<std::pair<std::string, ShowPicture>> jobs);
  // The same, before every thumbnail waiting (the latest asked for first): what is on the screen.
  void RequestFirst(const std::string& key, const ShowPicture& picture);
  // Forgets every thumbnail waiting and every result not yet taken (another show was opened).
  void Clear();
  // While paused no new thumbnail is started (Try it wants the processors for a moment).
  void Pause(bool paused);
  // The thumbnails finished since the last call. At most a few dozen wait to be taken: while the
  // window is busy the workers stop there, so results never pile up in memory.
  std::vector<ThumbnailResult> TakeResults();

 private:
  using Job = std::pair<std::string, ShowPicture>;
  void Work();
  bool NextJob(Job& job);  // with mutex_ held

  HWND window_;
  UINT message_;
  int width_, height_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;   // in the order asked for
  std::deque<Job> first_;   // the latest asked for at the front
  std::unordered_set<std::string> wanted_;  // keys asked for and not started
  std::vector<ThumbnailResult> results_;
  bool stop_ = false, paused_ = false;
  std::vector<std::thread> threads_;
};
