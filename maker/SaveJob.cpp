#include "maker/SaveJob.h"

SaveJob::SaveJob(HWND window, UINT progressMessage, UINT finishedMessage, ShowDocument doc,
                 fs::path output, bool tryIt, Write write)
    : tryIt_(tryIt), output_(std::move(output)) {
  thread_ = std::thread([this, window, progressMessage, finishedMessage, doc = std::move(doc),
                         write = std::move(write)] {
    // Below the window's thread, so that the window answers at once while the show is written.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    SaveControl control;
    control.cancel = &cancel_;
    // Pictures made by one save are taken up again by the next, and by Try it.
    control.progress = [window, progressMessage](size_t done, size_t total) {
      PostMessageW(window, progressMessage, done, static_cast<LPARAM>(total));
    };
    try {
      write(doc, control);
    } catch (const SaveCancelled&) {
      cancelled_ = true;
    } catch (const std::exception& failure) {
      error_ = failure.what();
    }
    PostMessageW(window, finishedMessage, 0, 0);
  });
}

SaveJob::~SaveJob() {
  cancel_ = true;
  if (thread_.joinable()) thread_.join();
}
