// Every effect 0 to 41 on a spread of grids ends with the whole picture shown and touches
// nothing outside the effect area: played with the pixel canvas on a destination larger than
// the area and filled with a sentinel, while a checking canvas verifies every rectangle.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include <effects/FxNames.h>
#include <effects/FxPixelCanvas.h>
#include <effects/FxRandom.h>
#include <effects/FxRtns.h>

#include "FxTestSupport.h"

namespace {

// Draws through an FxPixelCanvas and checks each copy: inside the area, not empty, equal sizes
// (except effect 37's row strips, which keep the full width), and marks what it reveals.
class CheckingCanvas : public FxCanvas {
 public:
  CheckingCanvas(const Bitmap24& source, Bitmap24& destination, int W, int H, bool strips)
      : pixels_(source, destination), W_(W), H_(H), strips_(strips),
        revealed_(static_cast<size_t>(W) * H, 0) {}

  FxRect SourceClipRect() const override { return pixels_.SourceClipRect(); }
  void Copy(const FxRect& dst, const FxRect& src) override {
    ++copies_;
    if (!InsideArea(dst, W_, H_) || !InsideArea(src, W_, H_)) {
      if (bad_.empty()) {
        std::ostringstream os;
        os << "copy outside the area " << W_ << "x" << H_ << ": " << src << "->" << dst;
        bad_ = os.str();
      }
      return;
    }
    const bool sameSize = FxRectWidth(dst) == FxRectWidth(src) && FxRectHeight(dst) == FxRectHeight(src);
    const bool strip = strips_ && dst.left == 0 && dst.right == W_ && src.left == 0 && src.right == W_;
    if (!(sameSize || strip) && bad_.empty()) bad_ = "stretched copy";
    if (sameSize && dst != src && !strips_ && bad_.empty()) bad_ = "box copied to another place";
    for (int y = dst.top; y < dst.bottom; ++y)
      std::memset(&revealed_[static_cast<size_t>(y) * W_ + dst.left], 1, FxRectWidth(dst));
    pixels_.Copy(dst, src);
  }

  bool Revealed(int x, int y) const { return revealed_[static_cast<size_t>(y) * W_ + x] != 0; }
  const std::string& Bad() const { return bad_; }
  size_t Copies() const { return copies_; }

 private:
  FxPixelCanvas pixels_;
  int W_, H_;
  bool strips_;
  std::vector<char> revealed_;
  std::string bad_;
  size_t copies_ = 0;
};

Bitmap24 Picture(int w, int h) {
  Bitmap24 bmp(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t v = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
      v ^= v >> 13;
      uint8_t* p = bmp.Row(y) + 3 * x;
      p[0] = static_cast<uint8_t>(v | 1);  // never the sentinel 0
      p[1] = static_cast<uint8_t>(v >> 8);
      p[2] = static_cast<uint8_t>(v >> 16);
    }
  return bmp;
}

// Plays `effect` on a w by h picture with box width bw; returns "" or what went wrong.
std::string Play(int effect, int w, int h, int bw) {
  const Bitmap24 source = Picture(w, h);
  const FxFrame f = FxFrameFor(FxRect{0, 0, w, h}, static_cast<uint8_t>(bw));
  Bitmap24 screen(w + 3, h + 3);  // zero: the sentinel
  CheckingCanvas canvas(source, screen, f.W, f.H, effect == 37);
  FxRtns(static_cast<uint8_t>(effect), canvas, static_cast<uint8_t>(bw));

  std::ostringstream where;
  where << "effect " << effect << " picture " << w << "x" << h << " bw " << bw << " (C=" << f.C
        << " R=" << f.R << "): ";
  if (!canvas.Bad().empty()) return where.str() + canvas.Bad();
  for (int y = 0; y < h; ++y) {
    if (std::memcmp(screen.Row(y), source.Row(y), 3 * static_cast<size_t>(w)) != 0)
      return where.str() + "picture row " + std::to_string(y) + " differs";
    for (int x = 0; x < w; ++x)
      if (!canvas.Revealed(x, y))
        return where.str() + "pixel " + std::to_string(x) + "," + std::to_string(y) + " unrevealed";
  }
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      if (x >= f.W || y >= f.H) {
        const uint8_t* p = screen.Row(y) + 3 * x;
        if (p[0] || p[1] || p[2]) return where.str() + "touched outside the area";
      }
  return "";
}

class FxCoverage : public ::testing::TestWithParam<int> {};

// Grids of 1 to 12 columns by 1 to 12 rows at box widths 2 to 7, each with the last column and
// row a full box and with them one pixel (the area's extra pixel only).
TEST_P(FxCoverage, SmallGridsShowTheWholePicture) {
  const int effect = GetParam();
  SeedFxRandom(static_cast<uint32_t>(effect));
  for (int bw = 2; bw <= 7; ++bw)
    for (int C = 1; C <= 12; ++C)
      for (int R = 1; R <= 12; ++R)
        for (int thin = 0; thin < 4; ++thin) {
          // full: picture C x bw - 1 (W = C x bw); thin: (C - 1) x bw (W = (C - 1) x bw + 1).
          int w = (thin & 1) ? (C - 1) * bw : C * bw - 1;
          int h = (thin & 2) ? (R - 1) * bw : R * bw - 1;
          if (w < 1) w = 1;
          if (h < 1) h = 1;
          const std::string problem = Play(effect, w, h, bw);
          ASSERT_EQ(problem, "");
        }
}

// Large grids: the original's limit of 255 and past it, up to full screens.
TEST_P(FxCoverage, LargeGridsShowTheWholePicture) {
  const int effect = GetParam();
  SeedFxRandom(static_cast<uint32_t>(effect) + 100);
  struct Size {
    int w, h, bw;
  };
  for (const Size& s : {Size{509, 509, 2},     // 255 x 255 boxes
                        Size{1016, 30, 4},     // 255 columns, the original's largest grid
                        Size{1020, 7, 4},      // 256 columns
                        Size{7, 1020, 4},      // 256 rows
                        Size{1924, 9, 5},      // 385 columns
                        Size{1920, 1080, 5},   // full HD: 385 x 217
                        Size{1366, 768, 3}}) { // 456 x 257
    ASSERT_EQ(Play(effect, s.w, s.h, s.bw), "");
  }
}

INSTANTIATE_TEST_SUITE_P(AllEffects, FxCoverage, ::testing::Range(0, kFxEffectCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Effect" + std::to_string(info.param);
                         });

}  // namespace
