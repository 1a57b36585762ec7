#pragma once
// A save running on a worker thread over a copy of the show: the file is written under a
// temporary name and renamed into place only when complete, so a cancelled or failed save
// leaves the old file as it was. The window hears of progress by a posted `progressMessage`
// (WPARAM done, LPARAM total) and of the end by `finishedMessage`.
#include <windows.h>

#include <builder/ShowDocument.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

class SaveJob {
 public:
  // Writes the show (SaveScreensaver, SaveSetupFile, ...) with the control it is given.
  using Write = std::function<void(const ShowDocument&, const SaveControl&)>;

  SaveJob(HWND window, UINT progressMessage, UINT finishedMessage, ShowDocument doc,
          fs::path output, bool tryIt, Write write);
  // Cancels the save if it still runs, and waits for the worker.
  ~SaveJob();
  SaveJob(const SaveJob&) = delete;
  SaveJob& operator=(const SaveJob&) = delete;

  void Cancel() { cancel_ = true; }
  // Read after the finished message: why the save failed (empty: it did not), or that it was
  // cancelled.
  const std::string& Error() const { return error_; }
  bool Cancelled() const { return cancelled_; }
  bool TryIt() const { return tryIt_; }
  const fs::path& Output() const { return output_; }

 private:
  bool tryIt_;
  fs::path output_;
  std::atomic<bool> cancel_{false};
  bool cancelled_ = false;
  std::string error_;
  std::thread thread_;
};
