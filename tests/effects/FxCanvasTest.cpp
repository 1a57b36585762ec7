// The recording canvas (what the player paces) and the pixel canvas (what tests and tools draw
// with), and the process-wide random generator.
#include <gtest/gtest.h>

#include <set>

#include <effects/FxPixelCanvas.h>
#include <effects/FxRandom.h>
#include <effects/FxRecordingCanvas.h>
#include <effects/FxRtns.h>

#include "FxTestSupport.h"

namespace {

// A bitmap of one colour; the bytes of each pixel are stored blue, green, red.
Bitmap24 Filled(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  Bitmap24 bmp(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = bmp.Row(y) + 3 * x;
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  return bmp;
}

const uint8_t* Pixel(const Bitmap24& bmp, int x, int y) { return bmp.Row(y) + 3 * x; }

TEST(FxRecordingCanvas, ReportsItsClipAndKeepsCopiesInOrder) {
  FxRecordingCanvas rec(64, 48);
  EXPECT_EQ(rec.SourceClipRect(), (FxRect{0, 0, 64, 48}));
  FxRtns(3, rec, 16);
  // W = 65, H = 49 at 16: 5 x 4 boxes, row by row.
  ASSERT_EQ(rec.Copies().size(), 20u);
  // The grid reaches one pixel past the 64 x 48 clip, so the fifth box of a row is one pixel wide
  // (64 to 65) and the last box, index 3 * 5 + 4 = 19, is a single pixel.
  EXPECT_EQ(rec.Copies()[0].dst, (FxRect{0, 0, 16, 16}));
  EXPECT_EQ(rec.Copies()[4].dst, (FxRect{64, 0, 65, 16}));
  EXPECT_EQ(rec.Copies()[19].dst, (FxRect{64, 48, 65, 49}));
}

TEST(FxRecordingCanvas, ReplayInSlicesEqualsPlayingDirectly) {
  const Bitmap24 source = Filled(40, 30, 10, 20, 30);
  FxRecordingCanvas rec(source.width, source.height);
  FxRtns(26, rec, 4);
  const size_t n = rec.Copies().size();

  Bitmap24 direct(40, 30), sliced(40, 30);
  FxPixelCanvas directCanvas(source, direct);
  FxRtns(26, directCanvas, 4);

  FxPixelCanvas slicedCanvas(source, sliced);
  size_t issued = 0;
  // The last slice may ask for copies past n. Replay returns the number it really issued, so the
  // sum still comes to exactly n.
  for (size_t first = 0; first < n; first += 7) issued += rec.Replay(slicedCanvas, first, first + 7);
  EXPECT_EQ(issued, n);
  EXPECT_EQ(sliced.pixels, direct.pixels);
  EXPECT_EQ(rec.Replay(slicedCanvas, n, n + 5), 0u);
}

TEST(FxPixelCanvas, CopiesEqualRectanglesAndClipsToBothBitmaps) {
  // Each source pixel gets a distinct non-zero first byte that tells its place, 10 * y + x + 1, so
  // (2,1) holds 13 and (3,2) holds 24. A 0 on the screen therefore means that nothing was copied
  // there.
  Bitmap24 source(4, 3), screen(6, 6);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) source.Row(y)[3 * x] = static_cast<uint8_t>(10 * y + x + 1);
  FxPixelCanvas canvas(source, screen);
  EXPECT_EQ(canvas.SourceClipRect(), (FxRect{0, 0, 4, 3}));
  canvas.Copy(FxRect{2, 1, 6, 4}, FxRect{2, 1, 6, 4});  // reaches past the source's right edge
  EXPECT_EQ(Pixel(screen, 2, 1)[0], 13);
  EXPECT_EQ(Pixel(screen, 3, 2)[0], 24);
  EXPECT_EQ(Pixel(screen, 4, 1)[0], 0);  // no source pixel: unchanged
  // Row 3 is inside the screen and the rectangle, but the source ends after row 2.
  EXPECT_EQ(Pixel(screen, 2, 3)[0], 0);
  EXPECT_EQ(Pixel(screen, 1, 1)[0], 0);
}

TEST(FxPixelCanvas, StretchesARowStrip) {
  Bitmap24 source(2, 4), screen(2, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 2; ++x) source.Row(y)[3 * x] = static_cast<uint8_t>(y + 1);
  FxPixelCanvas canvas(source, screen);
  // The destination comes first, the source second: source row 3, whose value is 4, fills screen
  // rows 0 to 2, and screen row 3 stays untouched.
  canvas.Copy(FxRect{0, 0, 2, 3}, FxRect{0, 3, 2, 4});  // one source row onto three
  for (int y = 0; y < 3; ++y) EXPECT_EQ(Pixel(screen, 1, y)[0], 4);
  EXPECT_EQ(Pixel(screen, 1, 3)[0], 0);
}

// The generator is shared by the whole process, so a test that needs a known sequence has to seed
// it itself first, whatever ran before.
TEST(FxRandomGenerator, SeededSequencesRepeat) {
  SeedFxRandom(5);
  std::vector<uint32_t> a, b;
  for (int i = 0; i < 50; ++i) a.push_back(FxRandom(1000));
  SeedFxRandom(5);
  for (int i = 0; i < 50; ++i) b.push_back(FxRandom(1000));
  EXPECT_EQ(a, b);
  SeedFxRandom(6);
  std::vector<uint32_t> c;
  for (int i = 0; i < 50; ++i) c.push_back(FxRandom(1000));
  EXPECT_NE(a, c);
}

TEST(FxRandomGenerator, StaysInRangeAndReachesEveryValue) {
  SeedFxRandom(11);
  // Limits 0 and 1 both leave 0 as the only answer; a limit of 0 must not end in a division by
  // zero.
  EXPECT_EQ(FxRandom(0), 0u);
  EXPECT_EQ(FxRandom(1), 0u);
  std::set<uint32_t> seen;
  // With 2000 draws over 7 values a missing one is practically impossible for an even generator,
  // and the fixed seed makes the outcome the same on each run.
  for (int i = 0; i < 2000; ++i) {
    const uint32_t k = FxRandom(7);
    ASSERT_LT(k, 7u);
    seen.insert(k);
  }
  EXPECT_EQ(seen.size(), 7u);
  // A limit just above 2^31 would turn negative in signed 32-bit arithmetic, and almost half of
  // all 32-bit values lie outside it.
  for (int i = 0; i < 2000; ++i) ASSERT_LT(FxRandom(0x80000001u), 0x80000001u);
}

TEST(FxRandomGenerator, ClockSeedsDiffer) {
  SeedFxRandomFromClock();
  const uint32_t a = FxRandomEngineInstance().Next();
  SeedFxRandomFromClock();
  const uint32_t b = FxRandomEngineInstance().Next();
  SeedFxRandomFromClock();
  const uint32_t c = FxRandomEngineInstance().Next();
  // Two neighbouring seeds may give the same first number, for instance when the clock has not
  // moved between them; only three equal numbers in a row fail.
  EXPECT_FALSE(a == b && b == c);
}

}  // namespace
