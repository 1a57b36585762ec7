#pragma once
// Prepared pictures kept on disk between saves, so that saving a show again after a small change
// (a caption, the order, Save then Try it) takes its pictures from the cache instead of decoding,
// shrinking and encoding them again. An entry is keyed by the picture file's identity (its path,
// size and modification time: a changed file is another entry) and by the options that shape
// the picture (fit box, quality, background, pixel limit). Entries are files in one folder,
// each written under a temporary name and renamed into place, so a reader never sees half of
// one and several savers may share the folder; the least recently used go when the folder holds
// more than its budget. A cache that cannot be read or written costs time, never a save.
#include "FileIo.h"
#include "Picture.h"

#include <cstdint>
#include <optional>

class PictureCache {
 public:
  // The cache in `folder` (made when the first entry is stored), holding at most `budget` bytes.
  explicit PictureCache(fs::path folder, uint64_t budget = uint64_t{2} << 30);

  // The picture as PreparePicture made it for the file as it is now and these options, when the
  // cache holds it. Safe on several threads at once.
  std::optional<PreparedPicture> Find(const fs::path& file, const ConvertOptions& options) const;

  // Keeps the picture made from the file with these options. Safe on several threads at once.
  void Store(const fs::path& file, const ConvertOptions& options, const PreparedPicture& picture) const;

  // Removes the least recently used entries until the rest fit the budget.
  void Trim() const;

 private:
  fs::path folder_;
  uint64_t budget_;
};

// PicShow Maker's cache folder: "PicShow picture cache" in the user's temporary folder.
fs::path DefaultPictureCacheFolder();
