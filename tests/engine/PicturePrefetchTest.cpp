#include <engine/PicturePrefetch.h>

#include <base/AppError.h>
#include <package/JpegDecoder.h>
#include <package/PackageWriter.h>
#include <package/PictureScaling.h>

#include <gtest/gtest.h>

#include "../package/TestJpeg.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kScreenW = 64;
constexpr int kScreenH = 48;

std::string MessageOf(const PreparedPicture& picture) {
  if (!picture.failure) return std::string();
  try {
    std::rethrow_exception(picture.failure);
  } catch (const AppError& error) {
    return error.what();
  }
}

// A file of four records: a 256 x 192 picture stretched, a 30 x 20 picture at its own size, a
// record that is no JPEG, and a last record whose length reaches past the end.
struct ShowFile {
  std::vector<uint8_t> big = EncodeJpeg(MakeTestPicture(256, 192), JpegKind::Color, 90);
  std::vector<uint8_t> small = EncodeJpeg(MakeTestPicture(30, 20), JpegKind::Color, 90);
  std::vector<uint8_t> file;
  std::vector<uint32_t> offsets;
  ShowLayout show;

  ShowFile() {
    PackageContents contents;
    contents.previewBitmap = EncodeBmp24(Bitmap24(2, 2));
    contents.settingsText = "[HEADER]\r\nCOUNT=3\r\n";
    contents.pictures = {big, small, std::vector<uint8_t>(40, 'x')};
    contents.forms = {RecordForm::Header, RecordForm::Bare, RecordForm::Bare};
    file = WriteScreensaverFile({}, contents);
    uint32_t offset = 0;
    for (size_t n : {big.size() + 12, small.size(), size_t{40}}) {
      offsets.push_back(offset);
      offset += 4 + static_cast<uint32_t>(n);
    }
    offsets.push_back(offset);
    // The fourth record: only a length field, claiming more than there is.
    for (int i = 0; i < 4; ++i) file.push_back(i == 0 ? 0x10 : 0);
    show.playList = {"0010101", "0011101", "0010101", "0010101"};
    show.count = 3;
    show.screenWidth = kScreenW;
    show.screenHeight = kScreenH;
  }
  std::unique_ptr<ByteSource> Source() const { return std::make_unique<MemoryByteSource>(file); }
  PictureCursor At(int16_t index) const { return PictureCursor{index, offsets[static_cast<size_t>(index)]}; }
};

TEST(PreparePictureTest, StretchedAtScreenSizeOwnSizeOtherwiseFailuresKept) {
  ShowFile f;
  auto source = f.Source();
  const PictureStreamExtent stream = LocatePictureStream(*source);

  PreparedPicture stretched = PreparePicture(*source, stream, f.show, f.At(0));
  ASSERT_FALSE(stretched.failure) << MessageOf(stretched);
  EXPECT_TRUE(stretched.stretched);
  EXPECT_EQ(stretched.bitmap.width, kScreenW);
  EXPECT_EQ(stretched.bitmap.height, kScreenH);
  EXPECT_EQ(stretched.recordLength, f.big.size() + 12);
  // Close to the whole picture decoded and then averaged down.
  Bitmap24 whole = DecodeJpeg(f.big.data(), f.big.size());
  EXPECT_LT(MeanAbsDiff(stretched.bitmap, ResampleArea(whole, kScreenW, kScreenH)), 3.0);

  PreparedPicture own = PreparePicture(*source, stream, f.show, f.At(1));
  EXPECT_FALSE(own.stretched);
  EXPECT_EQ(own.bitmap.width, 30);
  EXPECT_EQ(own.bitmap.height, 20);

  EXPECT_EQ(MessageOf(PreparePicture(*source, stream, f.show, f.At(2))), "unrecognized JPEG stream");
  EXPECT_EQ(MessageOf(PreparePicture(*source, stream, f.show, f.At(3))), "Stream read error");

  // Without a play-list entry the picture is decoded at its own size: its tick fails on the entry.
  ShowLayout empty = f.show;
  empty.playList.clear();
  PreparedPicture unlisted = PreparePicture(*source, stream, empty, f.At(0));
  EXPECT_FALSE(unlisted.stretched);
  EXPECT_EQ(unlisted.bitmap.width, 256);
}

TEST(PreparePictureTest, FitAndFillPicturesComeAtExactlyTheShownPartOfTheirScaledSize) {
  ShowFile f;
  auto source = f.Source();
  const PictureStreamExtent stream = LocatePictureStream(*source);
  const Bitmap24 big = DecodeJpeg(f.big.data(), f.big.size());
  const Bitmap24 small = DecodeJpeg(f.small.data(), f.small.size());
  struct Case {
    const char* name;
    PictureScale scale;
    int16_t index;
    int screenWidth, screenHeight;
    ScaledPart part;  // what the screen shows of the scaled picture
  };
  const Case cases[] = {
      // 256 x 192 decoded at 2/8 (64 x 48) and averaged down; 30 x 20 enlarged.
      {"big fit on a narrow screen", PictureScale::Fit, 0, 40, 48, {40, 30, 0, 0, 40, 30}},
      {"big fill on a narrow screen", PictureScale::Fill, 0, 40, 48, {64, 48, 12, 0, 40, 48}},
      {"small fit, enlarged", PictureScale::Fit, 1, kScreenW, kScreenH, {64, 43, 0, 0, 64, 43}},
      {"small fill, enlarged and cut", PictureScale::Fill, 1, kScreenW, kScreenH,
       {72, 48, 4, 0, 64, 48}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowLayout show = f.show;
    show.screenWidth = c.screenWidth;
    show.screenHeight = c.screenHeight;
    show.scales.assign(4, PictureScale::BySize);
    show.scales[static_cast<size_t>(c.index)] = c.scale;
    const PreparedPicture picture = PreparePicture(*source, stream, show, f.At(c.index));
    ASSERT_FALSE(picture.failure) << MessageOf(picture);
    EXPECT_FALSE(picture.stretched);
    const Bitmap24& whole = c.index == 0 ? big : small;
    // The tick places it by its own size, which gives the bitmap's size on the screen.
    EXPECT_EQ(picture.width, whole.width);
    EXPECT_EQ(picture.height, whole.height);
    const ScreenScaling planned =
        ScaleToScreen(c.scale, whole.width, whole.height, c.screenWidth, c.screenHeight);
    EXPECT_EQ(planned.part.scaledWidth, c.part.scaledWidth);
    EXPECT_EQ(planned.part.left, c.part.left);
    const PicturePlacement placed = PlacePicture(show.playList[static_cast<size_t>(c.index)],
                                                 picture.width, picture.height, c.screenWidth,
                                                 c.screenHeight, c.scale);
    ASSERT_EQ(picture.bitmap.width, placed.width);
    ASSERT_EQ(picture.bitmap.height, placed.height);
    ASSERT_EQ(picture.bitmap.width, c.part.width);
    ASSERT_EQ(picture.bitmap.height, c.part.height);
    // The content: the whole picture resized smoothly and cut, as near as the reduced decode
    // allows (the small picture is decoded whole, so it matches exactly).
    const Bitmap24 expected = ResampleSmooth(whole, c.part);
    if (c.index == 1) {
      EXPECT_EQ(picture.bitmap.pixels, expected.pixels);
    } else {
      EXPECT_LT(MeanAbsDiff(picture.bitmap, expected), 3.0);
    }
  }

  // Failures found ahead are kept for their own tick, whatever the scale.
  ShowLayout scaled = f.show;
  scaled.scales.assign(4, PictureScale::Fill);
  EXPECT_EQ(MessageOf(PreparePicture(*source, stream, scaled, f.At(2))), "unrecognized JPEG stream");
  EXPECT_EQ(MessageOf(PreparePicture(*source, stream, scaled, f.At(3))), "Stream read error");
}

TEST(PicturePrefetchTest, HandsOutPicturesInPlayOrderAndEachFailureAtItsOwnTurn) {
  ShowFile f;
  PicturePrefetch prefetch(f.Source(), LocatePictureStream(*f.Source()), f.show);
  PreparedPicture first = prefetch.Take(f.At(0));
  EXPECT_FALSE(first.failure);
  EXPECT_EQ(first.bitmap.width, kScreenW);
  PreparedPicture second = prefetch.Take(AdvancePictureCursor(first.at, f.show.count, first.recordLength));
  EXPECT_FALSE(second.failure);
  EXPECT_EQ(second.bitmap.width, 30);
  EXPECT_EQ(MessageOf(prefetch.Take(f.At(2))), "unrecognized JPEG stream");
  // After a failure nothing is prepared ahead; asking again starts over where asked.
  EXPECT_EQ(MessageOf(prefetch.Take(f.At(3))), "Stream read error");
  EXPECT_EQ(prefetch.Take(f.At(1)).bitmap.width, 30);
}

TEST(PicturePrefetchTest, CyclesBackToTheFirstPictureAfterCount) {
  ShowFile f;
  f.show.count = 1;
  PicturePrefetch prefetch(f.Source(), LocatePictureStream(*f.Source()), f.show);
  PictureCursor at;
  for (int tick = 0; tick < 5; ++tick) {
    PreparedPicture picture = prefetch.Take(at);
    ASSERT_FALSE(picture.failure);
    EXPECT_EQ(picture.at.index, tick % 2);
    EXPECT_EQ(picture.bitmap.width, tick % 2 ? 30 : kScreenW);
    at = AdvancePictureCursor(at, f.show.count, picture.recordLength);
  }
}

// A shown form that remembers the size of the bitmap it was made from.
struct FakeShown : ShownPicture {
  int width, height;
  FakeShown(int w, int h) : width(w), height(h) {}
};

TEST(PicturePrefetchTest, MakesTheShownFormAheadAndReleasesThePixels) {
  ShowFile f;
  PicturePrefetch prefetch(f.Source(), LocatePictureStream(*f.Source()), f.show,
                           [](const Bitmap24& bitmap) -> std::unique_ptr<ShownPicture> {
                             if (bitmap.width == 30) return nullptr;  // cannot: kept as it is
                             return std::make_unique<FakeShown>(bitmap.width, bitmap.height);
                           });
  PreparedPicture first = prefetch.Take(f.At(0));
  ASSERT_NE(first.shown, nullptr);
  EXPECT_EQ(static_cast<FakeShown&>(*first.shown).width, kScreenW);
  EXPECT_EQ(static_cast<FakeShown&>(*first.shown).height, kScreenH);
  EXPECT_EQ(first.width, kScreenW);
  EXPECT_EQ(first.height, kScreenH);
  EXPECT_TRUE(first.bitmap.pixels.empty());
  PreparedPicture second = prefetch.Take(f.At(1));
  EXPECT_EQ(second.shown, nullptr);
  EXPECT_EQ(second.bitmap.width, 30);
  EXPECT_EQ(second.width, 30);
  PreparedPicture third = prefetch.Take(f.At(2));
  EXPECT_EQ(MessageOf(third), "unrecognized JPEG stream");
  EXPECT_EQ(third.shown, nullptr);
}

TEST(PrepareAfterTransitionTest, WaitsOnlyWhenTheDisplayTimeLeavesRoomAfterTheTransition) {
  struct Case {
    uint32_t displayMs, transitionMs;
    bool after;
  } cases[] = {
      {2000, 1500, true},    // WAIT 01: half a second after the transition
      {1999, 1500, false},   // less than that: the next tick comes too soon
      {0, 1500, true},       // shown for good
      {4000, 1500, true},
      {4000, 3600, false},
      {kQuietPrepareMs, 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrepareAfterTransition(c.displayMs, c.transitionMs), c.after)
        << c.displayMs << " ms shown, " << c.transitionMs << " ms transition";
  }
}

// Counts the shown forms the worker makes, i.e. the pictures it has prepared.
struct CountingMaker {
  std::shared_ptr<std::atomic<int>> made = std::make_shared<std::atomic<int>>(0);
  ShownPictureMaker Maker() const {
    return [made = made](const Bitmap24& bitmap) -> std::unique_ptr<ShownPicture> {
      ++*made;
      return std::make_unique<FakeShown>(bitmap.width, bitmap.height);
    };
  }
};

// Waits (at most 5 s) until the worker has prepared `count` pictures.
bool PreparedCount(const CountingMaker& counting, int count) {
  for (int wait = 0; wait < 5000 && *counting.made < count; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return *counting.made == count;
}

TEST(PicturePrefetchTest, PreparesTheNextPictureOnlyAfterTheTransitionWhenTheDisplayTimeAllows) {
  ShowFile f;  // every picture WAIT 01: shown 2 s
  f.show.transitionMs = 1500;
  CountingMaker counting;
  PicturePrefetch prefetch(f.Source(), LocatePictureStream(*f.Source()), f.show, counting.Maker());
  ASSERT_FALSE(prefetch.Take(f.At(0)).failure);
  // While the transition plays nothing more is prepared, however long it lasts.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(*counting.made, 1);
  prefetch.TransitionEnded();
  EXPECT_TRUE(PreparedCount(counting, 2));
  ASSERT_FALSE(prefetch.Take(f.At(1)).failure);

  // A tick that comes before the transition has ended still gets its picture, and a failure
  // found on the way surfaces there.
  EXPECT_EQ(MessageOf(prefetch.Take(f.At(2))), "unrecognized JPEG stream");
}

TEST(PicturePrefetchTest, PreparesTheNextPictureAtOnceWhenTheDisplayTimeIsShort) {
  ShowFile f;
  f.show.transitionMs = 1800;  // 2 s shown leave 200 ms after it
  CountingMaker counting;
  PicturePrefetch prefetch(f.Source(), LocatePictureStream(*f.Source()), f.show, counting.Maker());
  ASSERT_FALSE(prefetch.Take(f.At(0)).failure);
  EXPECT_TRUE(PreparedCount(counting, 2));
}

TEST(PicturePrefetchTest, NamedPicturesArePreparedOneAtATimeForTheirMonitorsSize) {
  ShowFile f;
  f.show.transitionMs = 1500;  // the first take holds the worker: nothing follows it unnamed
  CountingMaker counting;
  PicturePrefetch prefetch(f.Source(), LocatePictureStream(*f.Source()), f.show, counting.Maker());
  PreparedPicture first = prefetch.Take(f.At(0), kScreenW, kScreenH);
  ASSERT_FALSE(first.failure);
  // The same picture again, for a portrait monitor: prepared again at that size.
  prefetch.Request(f.At(0), 30, 40, false);
  EXPECT_TRUE(PreparedCount(counting, 2));
  PreparedPicture portrait = prefetch.Take(f.At(0), 30, 40);
  ASSERT_NE(portrait.shown, nullptr);
  EXPECT_EQ(static_cast<FakeShown&>(*portrait.shown).width, 30);
  EXPECT_EQ(static_cast<FakeShown&>(*portrait.shown).height, 40);
  EXPECT_EQ(portrait.screenWidth, 30);
  // Nothing follows a named picture until the next is named.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(*counting.made, 2);
  // A picture named to wait for the transition starts only when it has ended.
  prefetch.Request(f.At(1), kScreenW, kScreenH, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(*counting.made, 2);
  prefetch.TransitionEnded();
  EXPECT_TRUE(PreparedCount(counting, 3));
  // A take of another size than the one named prepares what is asked.
  PreparedPicture other = prefetch.Take(f.At(1), 20, 20);
  EXPECT_EQ(other.screenWidth, 20);
  EXPECT_EQ(other.width, 30);  // shown at its own size: SIZE 1
  EXPECT_EQ(*counting.made, 4);
}

TEST(PicturePrefetchTest, SaysWhileThePictureATickWantsIsStillBeingPrepared) {
  ShowFile f;
  f.show.transitionMs = 1500;  // each take holds the worker until the transition has ended
  auto open = std::make_shared<std::atomic<bool>>(false);
  ShownPictureMaker gated = [open](const Bitmap24& bitmap) -> std::unique_ptr<ShownPicture> {
    while (!*open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::make_unique<FakeShown>(bitmap.width, bitmap.height);
  };
  PicturePrefetch prefetch(f.Source(), LocatePictureStream(*f.Source()), f.show, gated);
  auto preparedWithin5s = [&](PictureCursor at) {
    for (int wait = 0; wait < 5000 && prefetch.Preparing(at, kScreenW, kScreenH); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !prefetch.Preparing(at, kScreenW, kScreenH);
  };
  EXPECT_TRUE(prefetch.Preparing(f.At(0), kScreenW, kScreenH));
  // Not what the worker prepares: Take starts it over there (and waits), as ever.
  EXPECT_FALSE(prefetch.Preparing(f.At(1), kScreenW, kScreenH));
  EXPECT_FALSE(prefetch.Preparing(f.At(0), 30, 40));
  *open = true;
  EXPECT_TRUE(preparedWithin5s(f.At(0)));
  ASSERT_FALSE(prefetch.Take(f.At(0)).failure);
  // The worker waits for the end of the transition; a tick asking for the next picture first
  // lets it go on.
  EXPECT_TRUE(prefetch.Preparing(f.At(1), kScreenW, kScreenH));
  EXPECT_TRUE(preparedWithin5s(f.At(1)));
  ASSERT_FALSE(prefetch.Take(f.At(1)).failure);
}

TEST(PicturePrefetchTest, StopsWhileThePictureAheadWaitsToBeTaken) {
  ShowFile f;
  for (int i = 0; i < 20; ++i) {
    PicturePrefetch prefetch(f.Source(), LocatePictureStream(*f.Source()), f.show);
    if (i % 2) prefetch.Take(f.At(0));
  }
}

}  // namespace
