// Pictures made once and kept for the next save and for Try it; and a save that meets a picture
// the window never warned about stops and names it rather than writing fewer pictures.
#include "PicpackTestSupport.h"
#include "JpegFrame.h"
#include "PreparedPictures.h"
#include "ShowDocument.h"

#include <base/AppError.h>

#include <gtest/gtest.h>

namespace {

class PreparedPicturesTest : public testing::Test {
 protected:
  void SetUp() override {
    engine = WriteTestEngine(scratch);
    fs::create_directories(scratch / "Trip");
    for (int i = 1; i <= 4; ++i) {
      // Larger than the fit box used below, so each is decoded, shrunk and encoded again.
      WriteTestFile(scratch / ("Trip/" + std::to_string(i) + ".jpg"), EncodeTestJpeg(MakePixels(320 + 16 * i, 240, Quarters)));
    }
    InsertPictures(doc, 0, {(scratch / "Trip").string()});
    doc.show.fitWidth = 160;
    doc.show.fitHeight = 120;
  }
  ScratchFolder scratch;
  fs::path engine;
  ShowDocument doc;
};

TEST_F(PreparedPicturesTest, ASecondSaveTakesThePicturesTheFirstMadeAndWritesTheSameFile) {
  SaveScreensaver(doc, scratch / "plain.scr", engine);
  PreparedCache cache(scratch / "cache");
  SaveControl control;
  control.cache = &cache;
  SaveScreensaver(doc, scratch / "first.scr", engine, control);
  EXPECT_EQ(ReadTestFile(scratch / "first.scr"), ReadTestFile(scratch / "plain.scr"));
  for (const ShowPicture& p : doc.pictures) EXPECT_TRUE(cache.Has(p.source.file, ShowConvertOptions(doc.show)));

  // The kept picture of the first photo is what the second save writes: it was not made again.
  const ConvertOptions options = ShowConvertOptions(doc.show);
  PreparedPicture kept = *cache.Find(doc.pictures[0].source.file, options);
  PreparedPicture marked = kept;
  marked.jpeg.insert(marked.jpeg.end() - 2, {0xFF, 0xFE, 0x00, 0x06, 'k', 'e', 'p', 't'});  // a comment before EOI
  cache.Keep(doc.pictures[0].source.file, options, marked);
  doc.pictures[1].caption = "changed";
  SaveScreensaver(doc, scratch / "second.scr", engine, control);
  EXPECT_EQ(ReadShow(scratch / "second.scr").jpegs.at(0), marked.jpeg);

  // Other options, or a changed file, are made anew.
  ConvertOptions larger = options;
  larger.fitWidth = 200;
  EXPECT_FALSE(cache.Find(doc.pictures[0].source.file, larger));
  WriteTestFile(doc.pictures[0].source.file, EncodeTestJpeg(MakePixels(400, 300, Quarters)));
  EXPECT_FALSE(cache.Find(doc.pictures[0].source.file, options));
}

TEST_F(PreparedPicturesTest, ASetupFileThroughTheCacheIsTheSameAsOneWithout) {
  std::vector<uint8_t> installer(1000, 0x11);
  installer[0] = 'M';
  installer[1] = 'Z';
  WriteTestFile(scratch / "Setup.exe", installer);
  // Named after the show, not the file: the three are written alike.
  SaveSetupFile(doc, scratch / "plain.exe", engine, scratch / "Setup.exe", SaveControl(), "Trip");
  PreparedCache cache(scratch / "cache");
  SaveControl control;
  control.cache = &cache;
  SaveSetupFile(doc, scratch / "first.exe", engine, scratch / "Setup.exe", control, "Trip");  // fills the cache
  SaveSetupFile(doc, scratch / "again.exe", engine, scratch / "Setup.exe", control, "Trip");  // taken from it
  EXPECT_EQ(ReadTestFile(scratch / "first.exe"), ReadTestFile(scratch / "plain.exe"));
  EXPECT_EQ(ReadTestFile(scratch / "again.exe"), ReadTestFile(scratch / "plain.exe"));
}

TEST_F(PreparedPicturesTest, ADamagedOrForeignCacheEntryIsMadeAgain) {
  PreparedCache cache(scratch / "cache");
  const ConvertOptions options = ShowConvertOptions(doc.show);
  const fs::path photo = doc.pictures[0].source.file;
  cache.Keep(photo, options, PreparePicture(ReadTestFile(photo), options));
  ASSERT_TRUE(cache.Find(photo, options));
  for (const auto& entry : fs::directory_iterator(cache.Folder())) {
    std::vector<uint8_t> bytes = ReadTestFile(entry.path());
    bytes.resize(20);  // cut inside its key
    WriteTestFile(entry.path(), bytes);
  }
  EXPECT_FALSE(cache.Find(photo, options));
}

TEST_F(PreparedPicturesTest, TheCacheKeepsToItsSizeDroppingTheOldestFirst) {
  const ConvertOptions options = ShowConvertOptions(doc.show);
  uint64_t one = 0;
  {
    PreparedCache cache(scratch / "cache");
    for (const ShowPicture& p : doc.pictures) cache.Keep(p.source.file, options, PreparePicture(ReadTestFile(p.source.file), options));
    for (const auto& entry : fs::directory_iterator(cache.Folder())) one = std::max<uint64_t>(one, entry.file_size());
  }
  PreparedCache small(scratch / "cache", 2 * one + one / 2);  // room for two
  size_t kept = 0;
  for (const ShowPicture& p : doc.pictures) kept += small.Has(p.source.file, options);
  EXPECT_EQ(kept, 2u);
}

TEST_F(PreparedPicturesTest, PicturesAreMadeAheadAndTryItTakesWhatIsReadyFromTheSelectedOne) {
  PreparedCache cache(scratch / "cache");
  const ConvertOptions options = ShowConvertOptions(doc.show);
  // Nothing made yet: Try it plays the selected picture alone.
  ShowDocument tried = ReadyToTry(doc, 2, cache);
  ASSERT_EQ(tried.pictures.size(), 1u);
  EXPECT_EQ(tried.pictures[0].name, "3");

  ShowDocument some = doc;
  some.pictures.resize(2);  // pictures 1 and 2 made ahead
  {
    BackgroundPreparer preparer(cache);
    preparer.Pause(true);  // while a save runs
    preparer.Prepare(some);
    EXPECT_EQ(preparer.Waiting(), 2u);
    EXPECT_FALSE(cache.Has(some.pictures[0].source.file, options));
    preparer.Pause(false);
    preparer.WaitIdle();
    EXPECT_EQ(preparer.Waiting(), 0u);
  }
  tried = ReadyToTry(doc, 2, cache);
  std::string order;
  for (const ShowPicture& p : tried.pictures) order += p.name;
  EXPECT_EQ(order, "312");  // from the selected one, round to the start, only what is ready
  EXPECT_EQ(tried.show.caption, doc.show.caption);
  EXPECT_EQ(ReadyToTry(doc, 2, cache, 2).pictures.size(), 2u) << "at most as many as asked";

  doc.pictures[0].problem = "it is empty";
  tried = ReadyToTry(doc, 0, cache);
  EXPECT_EQ(tried.pictures.size(), 1u) << "the one with a problem is left out, the selected one stays";
  EXPECT_TRUE(cache.Has(doc.pictures[1].source.file, options));
}

TEST_F(PreparedPicturesTest, TryItMakesAFirstPictureNotYetReadyForItsScreenAndKeepsItOutOfTheCache) {
  PreparedCache cache(scratch / "cache");
  const ConvertOptions options = ShowConvertOptions(doc.show);
  cache.Keep(doc.pictures[1].source.file, options, PreparePicture(ReadTestFile(doc.pictures[1].source.file), options));
  doc.pictures[0].width = 336;  // what the thumbnail found
  doc.pictures[0].height = 240;
  SaveControl control;
  control.cache = &cache;
  control.screenWidth = 80;  // a wide screen: the picture's height decides what covers it
  control.screenHeight = 40;
  SaveScreensaver(ReadyToTry(doc, 0, cache), scratch / "try.scr", engine, control);
  const std::vector<std::vector<uint8_t>> jpegs = ReadShow(scratch / "try.scr").jpegs;
  ASSERT_EQ(jpegs.size(), 2u);
  const JpegFrame first = ReadJpegFrame(jpegs[0].data(), jpegs[0].size());
  EXPECT_EQ(first.width, 80) << "as wide as the screen";
  EXPECT_GE(first.height, 40) << "and covering it, so a filled picture is not enlarged";
  EXPECT_LT(first.height, 60);
  EXPECT_FALSE(cache.Has(doc.pictures[0].source.file, options)) << "made for one screen, not for the show";
  EXPECT_EQ(jpegs[1], cache.Find(doc.pictures[1].source.file, options)->jpeg) << "a ready picture is taken as made";

  // A phone photo stored on its side: the header's size is before the EXIF turn, and the upright
  // picture still covers the screen.
  WriteTestFile(doc.pictures[0].source.file,
                EncodeTestJpeg(StoredForOrientation(MakePixels(240, 336, Quarters), 6), 6));
  doc.pictures[0].width = 336;  // as stored
  doc.pictures[0].height = 240;
  SaveScreensaver(ReadyToTry(doc, 0, cache), scratch / "turned.scr", engine, control);
  const std::vector<uint8_t> turned = ReadShow(scratch / "turned.scr").jpegs.at(0);
  const JpegFrame upright = ReadJpegFrame(turned.data(), turned.size());
  EXPECT_LT(upright.width, upright.height) << "made upright";
  EXPECT_GE(upright.width, 80) << "covering the screen's width too";
  EXPECT_GE(upright.height, 40);

  // A picture ready in the cache, or a screen the show's box already suits, is written as the show makes it.
  control.screenWidth = 1920;
  control.screenHeight = 1080;
  SaveScreensaver(doc, scratch / "large.scr", engine, control);
  SaveScreensaver(doc, scratch / "plain.scr", engine);
  EXPECT_EQ(ReadTestFile(scratch / "large.scr"), ReadTestFile(scratch / "plain.scr"));
}

TEST_F(PreparedPicturesTest, APictureThatTurnsOutUnreadableStopsTheSaveAndIsNamed) {
  // Its thumbnail was fine, then the file changed before the save.
  WriteTestFile(doc.pictures[2].source.file, {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x10});
  try {
    SaveScreensaver(doc, scratch / "Trip.scr", engine);
    ADD_FAILURE() << "a show with fewer pictures was written";
  } catch (const AppError& error) {
    EXPECT_NE(std::string(error.what()).find("3.jpg"), std::string::npos) << error.what();
  }
  EXPECT_FALSE(fs::exists(scratch / "Trip.scr"));
  // One the window marked (and asked about) is left out.
  doc.pictures[2].problem = "it is a damaged JPEG";
  EXPECT_EQ(SaveScreensaver(doc, scratch / "Trip.scr", engine).pictures, 3u);
}

}  // namespace
