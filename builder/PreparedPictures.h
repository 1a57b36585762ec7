#pragma once
// Pictures made ready for the engine, kept between saves, so that PicShow Maker's second save,
// its Setup file and Try it do not decode, resize and encode every photo again. Each is kept in
// a file of a cache folder (the user's temporary folder), found by the picture file (its path,
// size and modification time: a changed file is made again) and the options that shape it (fit
// box, quality, background, pixel limit). The cache is only ever a shortcut: a picture it cannot
// find, read or keep is made as if there were none.
#include "Picture.h"
#include "ShowDocument.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class PreparedCache {
 public:
  // Keeps about `maxBytes` in `folder` (made when missing; never twice as much): the files used
  // longest ago go first.
  explicit PreparedCache(fs::path folder, uint64_t maxBytes = uint64_t{4} << 30);

  // The picture prepared earlier from this file with these options, if the file has not changed.
  // `memory`, when given, is where the entry is read (its capacity used again): a writer that
  // hands each written JPEG's memory back reads entry after entry without fresh memory.
  std::optional<PreparedPicture> Find(const fs::path& picture, const ConvertOptions& options,
                                      std::vector<uint8_t>* memory = nullptr) const;
  bool Has(const fs::path& picture, const ConvertOptions& options) const;
  // Keeps a prepared picture (one stored as it is, PictureHandling::Kept, as a mark: its JPEG may
  // be left empty); safe on several threads at once.
  void Keep(const fs::path& picture, const ConvertOptions& options, const PreparedPicture& prepared);

  const fs::path& Folder() const { return folder_; }
  // Drops the entries used longest ago until the rest fit in the size (also done as entries are
  // kept).
  void Trim();

 private:
  // The text that names the picture and its options, and the file kept under its hash.
  std::string Key(const fs::path& picture, const ConvertOptions& options) const;
  fs::path EntryPath(const std::string& key) const;

  fs::path folder_;
  uint64_t maxBytes_;
  std::atomic<uint64_t> keptSinceTrim_{0};
  std::mutex trimming_;
};

// Prepares the picture files of a show into the cache on a thread of its own, one at a time, the
// ones from a given picture on first, so that they are ready when the show is saved or tried.
// Pictures already kept are skipped; a picture that cannot be made is left to the save to report.
class BackgroundPreparer {
 public:
  // `onStart` runs first on the thread (a window lowers its priority there, so that the window
  // and a running show come first).
  explicit BackgroundPreparer(PreparedCache& cache, std::function<void()> onStart = nullptr);
  // Stops after the picture being made, and waits for the thread.
  ~BackgroundPreparer();
  BackgroundPreparer(const BackgroundPreparer&) = delete;
  BackgroundPreparer& operator=(const BackgroundPreparer&) = delete;

  // Replaces the work: the show's picture files (records of opened files need no preparing)
  // with its options, starting at picture `first`.
  void Prepare(const ShowDocument& doc, size_t first = 0);
  // While paused no new picture is started (a save runs and wants the processors); the one
  // being made is finished.
  void Pause(bool paused);
  // Pictures still to look at (for tests and the status bar).
  size_t Waiting();
  // Waits until every picture given is made (tests).
  void WaitIdle();

 private:
  void Work();

  PreparedCache& cache_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::vector<fs::path> queue_;  // in the order to make them
  ConvertOptions options_;
  bool stop_ = false, busy_ = false, paused_ = false;
  std::thread thread_;
};

// The show Try it plays at once: from the picture at `first` on, then from the start, only the
// pictures that are ready (records kept as they are, and picture files the cache holds for the
// show's options), the one at `first` always, at most `most` of them (a try of a few minutes,
// written in a moment however large the show). Pictures with a problem are left out.
inline constexpr size_t TryItPictures = 24;
ShowDocument ReadyToTry(const ShowDocument& doc, size_t first, const PreparedCache& cache,
                        size_t most = TryItPictures);
