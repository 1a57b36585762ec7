#include <effects/FxRtns.h>

#include <effects/FxBoxGrid.h>
#include <effects/FxNames.h>

namespace {

// Effect 0, "No effect": one copy of the source's clip rectangle, exactly as read (without the
// extra pixel of the effect area), onto the same rectangle.
void FxNoEffect(FxBoxGrid& g) { g.CopyAll(); }

const FxEffectFunction kEffectFunctions[kFxEffectCount] = {
    FxNoEffect,
    // Typical effects
    FxLeftToRight, FxRightToLeft, FxTopToBottom, FxBottomToTop,
    FxHorizontalWipeIn, FxHorizontalWipeOut, FxVerticalWipeIn, FxVerticalWipeOut,
    // Complex effects
    FxHorizontalInterlace, FxVerticalInterlace, FxHorizontalDoublePass, FxVerticalDoublePass,
    FxHorizontalDoublePass2, FxVerticalDoublePass2, FxVerticalBlind, FxHorizontalBlind,
    FxDoubleBlind,
    // Diagonal effects
    FxDiagonalTLBR, FxDiagonalBLTR, FxDiagonalTRBL, FxDiagonalBRTL, FxDoubleDiagonalTLBR,
    FxDoubleDiagonalTRBL, FxDiagonalOutTLBR, FxDiagonalOutTRBL, FxDiagonalQuad,
    // Stripes effects
    FxVerticalStripes, FxHorizontalStripes, FxVerticalBigStripes, FxHorizontalBigStripes,
    FxKaleidoscope, FxDoubleWipeOut, FxDoubleWipeIn,
    // Special effects
    FxRandomLines, FxRandomBlock, FxCheckerboard, FxScreenDrip, FxSpray, FxSwirlIn,
    FxHorizontalSnake, FxVerticalSnake,
};

}  // namespace

FxFrame FxFrameFor(const FxRect& sourceClip, uint8_t boxWidth) {
  FxFrame f;
  f.bw = StoredBoxWidth(boxWidth);
  // The area is one pixel wider and taller than the picture: right - left + 1, not right - left.
  f.W = static_cast<uint16_t>(sourceClip.right - sourceClip.left + 1);
  f.H = static_cast<uint16_t>(sourceClip.bottom - sourceClip.top + 1);
  // W / bw and H / bw rounded up.
  f.C = f.W / f.bw + (f.W % f.bw != 0 ? 1 : 0);
  f.R = f.H / f.bw + (f.H % f.bw != 0 ? 1 : 0);
  return f;
}

void FxRtns(uint8_t effect, FxCanvas& canvas, uint8_t boxWidth) {
  if (effect >= kFxEffectCount) return;  // any other number draws nothing
  const FxRect clip = canvas.SourceClipRect();
  FxBoxGrid grid(canvas, clip, FxFrameFor(clip, boxWidth));
  kEffectFunctions[effect](grid);
}
