#include "PreparedPictures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

// An entry's file: its mark, the key's length and the key (so a hash that two keys share never
// gives the wrong picture), the picture's size, handling and JPEG length, then its JPEG.
constexpr char Mark[8] = {'P', 'S', 'P', 'R', 'E', 'P', '0', '2'};

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t GetU32(const uint8_t* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

uint64_t Fnv1a(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ull;
  return hash;
}

// The entry's bytes into `bytes`; empty when it cannot be read whole.
void ReadEntry(const fs::path& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  std::error_code error;
  const uint64_t size = fs::file_size(path, error);
  if (error || size > MaxWholeFileBytes) return;
  FileHandle file = OpenFile(path, "rb");
  if (!file) return;
  bytes.resize(static_cast<size_t>(size));
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) bytes.clear();
}

}  // namespace

PreparedCache::PreparedCache(fs::path folder, uint64_t maxBytes) : folder_(std::move(folder)), maxBytes_(maxBytes) {
  std::error_code ignored;
  fs::create_directories(folder_, ignored);
  Trim();
}

std::string PreparedCache::Key(const fs::path& picture, const ConvertOptions& options) const {
  std::error_code error;
  const uint64_t size = fs::file_size(picture, error);
  if (error) return "";
  const auto written = fs::last_write_time(picture, error);
  if (error) return "";
  std::string key = PathToUtf8(fs::absolute(picture, error));
  if (error) return "";
  key += '\n' + std::to_string(size) + ' ' + std::to_string(written.time_since_epoch().count()) + ' ' +
         std::to_string(options.fitWidth) + 'x' + std::to_string(options.fitHeight) + " q" +
         std::to_string(options.quality) + " bg" + std::to_string(options.background[0]) + ',' +
         std::to_string(options.background[1]) + ',' + std::to_string(options.background[2]) + " max" +
         std::to_string(options.maxPixels);
  return key;
}

fs::path PreparedCache::EntryPath(const std::string& key) const {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.pic", static_cast<unsigned long long>(Fnv1a(key)));
  return folder_ / name;
}

std::optional<PreparedPicture> PreparedCache::Find(const fs::path& picture, const ConvertOptions& options,
                                                   std::vector<uint8_t>* memory) const {
  const std::string key = Key(picture, options);
  if (key.empty()) return std::nullopt;
  std::vector<uint8_t> own;
  std::vector<uint8_t>& entry = memory ? *memory : own;
  ReadEntry(EntryPath(key), entry);
  const size_t head = sizeof Mark + 4;
  if (entry.size() < head || std::memcmp(entry.data(), Mark, sizeof Mark) != 0) return std::nullopt;
  const uint32_t keyLength = GetU32(entry.data() + sizeof Mark);
  if (entry.size() - head < uint64_t(keyLength) + 12) return std::nullopt;
  if (key.compare(0, std::string::npos, reinterpret_cast<const char*>(entry.data() + head), keyLength) != 0) {
    return std::nullopt;
  }
  if (entry.size() - head - keyLength < 16) return std::nullopt;
  const uint8_t* fields = entry.data() + head + keyLength;
  PreparedPicture prepared;
  prepared.width = static_cast<int>(GetU32(fields));
  prepared.height = static_cast<int>(GetU32(fields + 4));
  const uint32_t handling = GetU32(fields + 8);
  const uint32_t jpegLength = GetU32(fields + 12);
  if (handling > static_cast<uint32_t>(PictureHandling::Encoded)) return std::nullopt;
  prepared.handling = static_cast<PictureHandling>(handling);
  // The whole entry or none: one cut short or grown is not used.
  if (entry.size() - head - keyLength - 16 != jpegLength) return std::nullopt;
  if (prepared.handling == PictureHandling::Kept && jpegLength == 0) {
    // A picture stored as it is was kept as a mark only: the file itself, unchanged since.
    try {
      prepared.jpeg = ReadWholeFile(picture);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  } else {
    // The JPEG keeps the entry's memory: what comes before it is moved out of its way.
    entry.erase(entry.begin(), entry.begin() + (fields + 16 - entry.data()));
    prepared.jpeg = std::move(entry);
  }
  if (prepared.jpeg.empty()) return std::nullopt;
  // A used entry is the newest, so trimming keeps it.
  std::error_code ignored;
  fs::last_write_time(EntryPath(key), fs::file_time_type::clock::now(), ignored);
  return prepared;
}

bool PreparedCache::Has(const fs::path& picture, const ConvertOptions& options) const {
  const std::string key = Key(picture, options);
  std::error_code error;
  return !key.empty() && fs::is_regular_file(EntryPath(key), error);
}

void PreparedCache::Keep(const fs::path& picture, const ConvertOptions& options, const PreparedPicture& prepared) {
  const std::string key = Key(picture, options);
  // A picture stored as it is needs no JPEG here: the file is read again, the key says it is
  // unchanged.
  const bool mark = prepared.handling == PictureHandling::Kept;
  if (key.empty() || (prepared.jpeg.empty() && !mark)) return;
  std::vector<uint8_t> head(Mark, Mark + sizeof Mark);
  PutU32(head, static_cast<uint32_t>(key.size()));
  head.insert(head.end(), key.begin(), key.end());
  PutU32(head, static_cast<uint32_t>(prepared.width));
  PutU32(head, static_cast<uint32_t>(prepared.height));
  PutU32(head, static_cast<uint32_t>(prepared.handling));
  const std::vector<uint8_t> none;
  const std::vector<uint8_t>& jpeg = mark ? none : prepared.jpeg;
  PutU32(head, static_cast<uint32_t>(jpeg.size()));
  // Written whole under a name of its own, then renamed: a reader sees the old entry or the new.
  const fs::path target = EntryPath(key);
  fs::path temporary = target;
  temporary += "." + std::to_string(std::random_device()()) + ".tmp";
  std::error_code error;
  {
    FileHandle file = OpenFile(temporary, "wb");
    if (!file) return;
    const bool written = std::fwrite(head.data(), 1, head.size(), file.get()) == head.size() &&
                         (jpeg.empty() || std::fwrite(jpeg.data(), 1, jpeg.size(), file.get()) == jpeg.size()) &&
                         std::fflush(file.get()) == 0;
    file.reset();
    if (!written) {
      fs::remove(temporary, error);
      return;
    }
  }
  fs::rename(temporary, target, error);
  if (error) fs::remove(temporary, error);
  // Trimmed again once as much again as the size has been kept: the folder stays under twice it.
  if ((keptSinceTrim_ += head.size() + jpeg.size()) > maxBytes_) Trim();
}

void PreparedCache::Trim() {
  std::lock_guard<std::mutex> lock(trimming_);
  keptSinceTrim_ = 0;
  struct Entry {
    fs::path path;
    fs::file_time_type used;
    uint64_t size;
  };
  std::vector<Entry> entries;
  uint64_t total = 0;
  std::error_code error;
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const fs::path path = it->path();
    std::error_code entryError;
    if (path.extension() != ".pic" || !it->is_regular_file(entryError)) continue;
    const uint64_t size = it->file_size(entryError);
    const auto used = fs::last_write_time(path, entryError);
    if (entryError) continue;
    entries.push_back({path, used, size});
    total += size;
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
  for (const Entry& entry : entries) {
    if (total <= maxBytes_) break;
    if (fs::remove(entry.path, error)) total -= entry.size;
  }
}

BackgroundPreparer::BackgroundPreparer(PreparedCache& cache, std::function<void()> onStart)
    : cache_(cache), thread_([this, onStart = std::move(onStart)] {
        if (onStart) onStart();
        Work();
      }) {}

BackgroundPreparer::~BackgroundPreparer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

void BackgroundPreparer::Prepare(const ShowDocument& doc, size_t first) {
  std::vector<fs::path> files;
  const size_t count = doc.pictures.size();
  for (size_t n = 0; n < count; ++n) {
    const ShowPicture& picture = doc.pictures[(first + n) % count];
    if (!picture.source.record && picture.problem.empty()) files.push_back(picture.source.file);
  }
  std::reverse(files.begin(), files.end());  // taken from the back
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_ = std::move(files);
    options_ = ShowConvertOptions(doc.show);
  }
  wake_.notify_all();
}

size_t BackgroundPreparer::Waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size() + (busy_ ? 1 : 0);
}

void BackgroundPreparer::Pause(bool paused) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    paused_ = paused;
  }
  wake_.notify_all();
}

void BackgroundPreparer::WaitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [&] { return stop_ || (queue_.empty() && !busy_); });
}

void BackgroundPreparer::Work() {
  for (;;) {
    fs::path file;
    ConvertOptions options;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      busy_ = false;
      idle_.notify_all();
      wake_.wait(lock, [&] { return stop_ || (!queue_.empty() && !paused_); });
      if (stop_) return;
      file = std::move(queue_.back());
      queue_.pop_back();
      options = options_;
      busy_ = true;
    }
    if (cache_.Has(file, options)) continue;
    try {
      PictureHeader header;
      if (!PictureFileProblem(file, options, header).empty()) continue;
      cache_.Keep(file, options, PreparePicture(ReadWholeFile(file), options));
    } catch (const std::exception&) {
      // Left to the save, which reports it with the file's name.
    }
  }
}

ShowDocument ReadyToTry(const ShowDocument& doc, size_t first, const PreparedCache& cache, size_t most) {
  ShowDocument ready;
  ready.show = doc.show;
  const size_t count = doc.pictures.size();
  if (count == 0) return ready;
  first = std::min(first, count - 1);
  const ConvertOptions options = ShowConvertOptions(doc.show);
  for (size_t n = 0; n < count && ready.pictures.size() < most; ++n) {
    const ShowPicture& picture = doc.pictures[(first + n) % count];
    if (!picture.problem.empty()) continue;
    // A record larger than the fit box is shrunk by the save, like a picture file not yet made.
    const bool isReady = picture.source.record ? !MustShrink(picture, options) : cache.Has(picture.source.file, options);
    if (n == 0 || isReady) ready.pictures.push_back(picture);
  }
  return ready;
}
