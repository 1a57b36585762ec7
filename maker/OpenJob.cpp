#include "maker/OpenJob.h"

OpenJob::OpenJob(HWND window, UINT finishedMessage, fs::path file, int ansiCodePage) : file_(std::move(file)) {
  thread_ = std::thread([this, window, finishedMessage, ansiCodePage] {
    // Below the window's thread, so that the window answers at once while the file is read.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    try {
      doc_ = OpenShow(file_, ansiCodePage);
    } catch (const std::exception& failure) {
      error_ = failure.what();
    }
    PostMessageW(window, finishedMessage, 0, 0);
  });
}

OpenJob::~OpenJob() {
  if (thread_.joinable()) thread_.join();
}
