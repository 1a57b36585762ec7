#pragma once
// A finished screensaver or Setup file read into a show on a worker thread (OpenShow), so the
// window keeps answering however large or strange the file is. The window hears of the end by a
// posted `finishedMessage` and takes the show (or why it could not be read) from the job then.
// Cancel lets the window go on at once; the worker ends on its own and its show is dropped.
#include <windows.h>

#include <builder/ShowDocument.h>

#include <atomic>
#include <string>
#include <thread>

class OpenJob {
 public:
  OpenJob(HWND window, UINT finishedMessage, fs::path file, int ansiCodePage);
  // Waits for the worker.
  ~OpenJob();
  OpenJob(const OpenJob&) = delete;
  OpenJob& operator=(const OpenJob&) = delete;

  void Cancel() { cancelled_ = true; }
  bool Cancelled() const { return cancelled_; }
  const fs::path& File() const { return file_; }
  // Read after the finished message: why the file could not be opened (empty: it was), and the show.
  const std::string& Error() const { return error_; }
  ShowDocument& Document() { return doc_; }

 private:
  fs::path file_;
  std::atomic<bool> cancelled_{false};
  std::string error_;
  ShowDocument doc_;
  std::thread thread_;
};
