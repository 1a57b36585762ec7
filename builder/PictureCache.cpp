#include "PictureCache.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

constexpr char Magic[8] = {'P', 'S', 'C', 'A', 'C', 'H', 'E', '1'};
constexpr char EntryExtension[] = ".picture";

// What makes a prepared picture what it is: the file as it is now, and the options that shape
// it. Empty when the file's size or time cannot be read (nothing is cached then).
std::string KeyOf(const fs::path& file, const ConvertOptions& options) {
  std::error_code error;
  const fs::path absolute = fs::absolute(file, error);
  if (error) return "";
  const uintmax_t size = fs::file_size(absolute, error);
  if (error) return "";
  const auto time = fs::last_write_time(absolute, error);
  if (error) return "";
  return PathToUtf8(absolute) + "\n" + std::to_string(size) + " bytes, time " +
         std::to_string(time.time_since_epoch().count()) + "\nfit " + std::to_string(options.fitWidth) +
         "x" + std::to_string(options.fitHeight) + ", quality " + std::to_string(options.quality) +
         ", background " + std::to_string(options.background[0]) + "," +
         std::to_string(options.background[1]) + "," + std::to_string(options.background[2]) +
         ", at most " + std::to_string(options.maxPixels) + " pixels";
}

// The entry's file name: the key's 64-bit FNV-1a hash; the entry holds the whole key, which is
// compared on reading, so two keys of one hash only cost each other their entry.
std::string EntryName(const std::string& key) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (unsigned char c : key) hash = (hash ^ c) * 0x100000001b3u;
  char name[32];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
  return name + std::string(EntryExtension);
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t GetU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }

}  // namespace

PictureCache::PictureCache(fs::path folder, uint64_t budget) : folder_(std::move(folder)), budget_(budget) {}

std::optional<PreparedPicture> PictureCache::Find(const fs::path& file, const ConvertOptions& options) const {
  const std::string key = KeyOf(file, options);
  if (key.empty()) return std::nullopt;
  const fs::path entry = folder_ / EntryName(key);
  try {
    std::error_code error;
    if (!fs::is_regular_file(entry, error)) return std::nullopt;
    const std::vector<uint8_t> bytes = ReadWholeFile(entry);
    const size_t head = sizeof Magic + 4 + key.size() + 13;
    if (bytes.size() < sizeof Magic + 4 || std::memcmp(bytes.data(), Magic, sizeof Magic) != 0 ||
        GetU32(bytes.data() + sizeof Magic) != key.size() || bytes.size() < head ||
        std::memcmp(bytes.data() + sizeof Magic + 4, key.data(), key.size()) != 0) {
      return std::nullopt;
    }
    const uint8_t* fields = bytes.data() + sizeof Magic + 4 + key.size();
    if (fields[0] > static_cast<uint8_t>(PictureHandling::Encoded)) return std::nullopt;
    PreparedPicture picture;
    picture.handling = static_cast<PictureHandling>(fields[0]);
    picture.width = static_cast<int>(GetU32(fields + 1));
    picture.height = static_cast<int>(GetU32(fields + 5));
    if (GetU32(fields + 9) != bytes.size() - head) return std::nullopt;
    // A picture kept byte for byte is the file itself: the entry only says so.
    if (picture.handling == PictureHandling::Kept) {
      picture.jpeg = ReadWholeFile(file);
    } else {
      picture.jpeg.assign(bytes.begin() + static_cast<std::ptrdiff_t>(head), bytes.end());
    }
    if (picture.jpeg.empty()) return std::nullopt;
    // Used now: the last to go when the cache is trimmed.
    fs::last_write_time(entry, fs::file_time_type::clock::now(), error);
    return picture;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void PictureCache::Store(const fs::path& file, const ConvertOptions& options, const PreparedPicture& picture) const {
  const std::string key = KeyOf(file, options);
  if (key.empty()) return;
  std::vector<uint8_t> head(Magic, Magic + sizeof Magic);
  PutU32(head, static_cast<uint32_t>(key.size()));
  head.insert(head.end(), key.begin(), key.end());
  head.push_back(static_cast<uint8_t>(picture.handling));
  PutU32(head, static_cast<uint32_t>(picture.width));
  PutU32(head, static_cast<uint32_t>(picture.height));
  const bool kept = picture.handling == PictureHandling::Kept;
  PutU32(head, kept ? 0 : static_cast<uint32_t>(picture.jpeg.size()));
  // Several workers may store the same picture at once (a picture twice in a show): each
  // writes its own temporary file, and the last rename wins with the same bytes.
  static std::atomic<unsigned> serial{0};
  try {
    std::error_code error;
    fs::create_directories(folder_, error);
    PendingFile entry(folder_ / EntryName(key), ("cache" + std::to_string(serial++)).c_str());
    entry.Write(head);
    if (!kept) entry.Write(picture.jpeg);
    entry.Commit();
  } catch (const std::exception&) {
    // Not kept: the next save makes the picture again.
  }
}

void PictureCache::Trim() const {
  struct Entry {
    fs::file_time_type used;
    uint64_t size;
    fs::path path;
  };
  std::vector<Entry> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() != EntryExtension) continue;
    std::error_code ignored;
    const uint64_t size = it->file_size(ignored);
    const fs::file_time_type used = it->last_write_time(ignored);
    entries.push_back({used, size, it->path()});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used > b.used; });
  uint64_t kept = 0;
  for (const Entry& entry : entries) {
    kept += entry.size;
    if (kept > budget_) fs::remove(entry.path, error);
  }
}

fs::path DefaultPictureCacheFolder() {
#ifdef _WIN32
  std::wstring folder(MAX_PATH + 1, L'\0');
  folder.resize(GetTempPathW(static_cast<DWORD>(folder.size()), folder.data()));
  return fs::path(folder) / L"PicShow picture cache";
#else
  std::error_code error;
  const fs::path temporary = fs::temp_directory_path(error);
  return (error ? fs::path("/tmp") : temporary) / "PicShow picture cache";
#endif
}
