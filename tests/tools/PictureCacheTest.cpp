// Prepared pictures kept between saves: found again only for the same file as it is now and the
// same options, never from a damaged entry, the least recently used trimmed first; a save through
// the cache writes the same bytes as one without it, before and after a caption changes.
#include "PicpackTestSupport.h"
#include "PreparedPictures.h"
#include "ShowDocument.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

class PictureCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    WriteTestFile(scratch / "photo.jpg", EncodeTestJpeg(MakePixels(200, 100, Quarters)));
    options.fitWidth = 100;
    options.fitHeight = 100;
    picture = PreparePicture(ReadTestFile(scratch / "photo.jpg"), options);
  }
  std::vector<fs::path> Entries() const {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(scratch / "cache")) entries.push_back(entry.path());
    return entries;
  }

  ScratchFolder scratch;
  ConvertOptions options;
  PreparedPicture picture;
};

TEST_F(PictureCacheTest, APictureIsFoundOnlyForTheSameFileAsItIsAndTheSameOptions) {
  PreparedCache cache(scratch / "cache");
  EXPECT_FALSE(cache.Find(scratch / "photo.jpg", options));
  cache.Keep(scratch / "photo.jpg", options, picture);
  const auto found = cache.Find(scratch / "photo.jpg", options);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->jpeg, picture.jpeg);
  EXPECT_EQ(found->width, 100);
  EXPECT_EQ(found->height, 50);
  EXPECT_EQ(found->handling, PictureHandling::Encoded);

  const std::function<void(ConvertOptions&)> otherOptions[] = {
      [](ConvertOptions& o) { o.fitWidth = 80; },
      [](ConvertOptions& o) { o.quality = 70; },
      [](ConvertOptions& o) { o.background[2] = 255; },
      [](ConvertOptions& o) { o.maxPixels = 1000; },
  };
  for (const auto& change : otherOptions) {
    ConvertOptions other = options;
    change(other);
    EXPECT_FALSE(cache.Find(scratch / "photo.jpg", other));
  }
  // The same name for another picture: another file of another size, or the same size written
  // later.
  WriteTestFile(scratch / "copy.jpg", ReadTestFile(scratch / "photo.jpg"));
  EXPECT_FALSE(cache.Find(scratch / "copy.jpg", options));
  const auto time = fs::last_write_time(scratch / "photo.jpg");
  fs::last_write_time(scratch / "photo.jpg", time + std::chrono::seconds(2));
  EXPECT_FALSE(cache.Find(scratch / "photo.jpg", options));
  fs::last_write_time(scratch / "photo.jpg", time);
  EXPECT_TRUE(cache.Find(scratch / "photo.jpg", options));
  WriteTestFile(scratch / "photo.jpg", EncodeTestJpeg(MakePixels(201, 100, Quarters)));
  EXPECT_FALSE(cache.Find(scratch / "photo.jpg", options));
}

TEST_F(PictureCacheTest, AKeptPictureIsTheFileItselfAndADamagedEntryIsNone) {
  PreparedCache cache(scratch / "cache");
  ConvertOptions large;  // no fit box: the JPEG is kept byte for byte
  const PreparedPicture kept = PreparePicture(ReadTestFile(scratch / "photo.jpg"), large);
  ASSERT_EQ(kept.handling, PictureHandling::Kept);
  cache.Keep(scratch / "photo.jpg", large, kept);
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_LT(fs::file_size(Entries()[0]), 1000u);
  const auto found = cache.Find(scratch / "photo.jpg", large);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->jpeg, ReadTestFile(scratch / "photo.jpg"));

  // An entry cut short (a damaged disk) is no entry.
  cache.Keep(scratch / "photo.jpg", options, picture);
  ASSERT_TRUE(cache.Find(scratch / "photo.jpg", options));
  for (const fs::path& entry : Entries()) {
    std::vector<uint8_t> bytes = ReadTestFile(entry);
    bytes.pop_back();
    WriteTestFile(entry, bytes);
  }
  EXPECT_FALSE(cache.Find(scratch / "photo.jpg", options));
  EXPECT_FALSE(cache.Find(scratch / "photo.jpg", large));
}

TEST_F(PictureCacheTest, TrimmingLetsTheLeastRecentlyUsedGoFirst) {
  const uint64_t entryBytes = picture.jpeg.size() + 400;  // the picture and its key, about
  PreparedCache cache(scratch / "cache");
  const auto now = fs::file_time_type::clock::now();
  for (int n = 0; n < 3; ++n) {
    const std::string name = "photo" + std::to_string(n) + ".jpg";
    fs::copy_file(scratch / "photo.jpg", scratch / name);
    cache.Keep(scratch / name, options, picture);
  }
  // All used an hour ago, then photos 0 and 2 now: photo 1 is the least recently used.
  for (const fs::path& entry : Entries()) fs::last_write_time(entry, now - std::chrono::hours(1));
  ASSERT_TRUE(cache.Find(scratch / "photo0.jpg", options));
  ASSERT_TRUE(cache.Find(scratch / "photo2.jpg", options));
  // The cache as the next run of the Maker finds it, with room for two.
  PreparedCache small(scratch / "cache", 2 * entryBytes);
  EXPECT_EQ(Entries().size(), 2u);
  EXPECT_FALSE(small.Find(scratch / "photo1.jpg", options));
  EXPECT_TRUE(small.Find(scratch / "photo0.jpg", options));
  EXPECT_TRUE(small.Find(scratch / "photo2.jpg", options));
}

TEST_F(PictureCacheTest, ASaveThroughTheCacheWritesTheSameBytesAsOneWithout) {
  const fs::path engine = WriteTestEngine(scratch);
  WriteTestFile(scratch / "Show/a.jpg", EncodeTestJpeg(MakePixels(5000, 100, Quarters)));
  WriteTestFile(scratch / "Show/b.png", EncodeTestPng(2, 2, std::vector<uint8_t>(16, 200)));
  WriteTestFile(scratch / "Show/c.jpg", EncodeTestJpeg(MakePixels(64, 48, Quarters)));
  ShowDocument doc;
  InsertPictures(doc, 0, {(scratch / "Show").u8string()});
  PreparedCache cache(scratch / "cache");
  SaveControl cached;
  cached.cache = &cache;
  SaveScreensaver(doc, scratch / "plain.scr", engine);
  SaveScreensaver(doc, scratch / "first.scr", engine, cached);
  EXPECT_EQ(Entries().size(), 3u);
  EXPECT_EQ(ReadTestFile(scratch / "first.scr"), ReadTestFile(scratch / "plain.scr"));

  // A caption changed: the pictures come from the cache, the file is what a save without it
  // writes.
  doc.pictures[1].caption = "changed";
  SaveScreensaver(doc, scratch / "plain.scr", engine);
  SaveScreensaver(doc, scratch / "again.scr", engine, cached);
  EXPECT_EQ(ReadTestFile(scratch / "again.scr"), ReadTestFile(scratch / "plain.scr"));
  EXPECT_EQ(Entries().size(), 3u);
}

}  // namespace
