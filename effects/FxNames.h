#pragma once
// The effect numbers with their names and groups, and the two store rules of the
// effect control's properties, kept here so that the control, the slideshow's random choice and
// the tools all use the same ones.
#include <cstdint>

constexpr int kFxEffectCount = 42;    // effects 0 to 41
constexpr uint8_t kFxLastEffect = 41;
constexpr uint8_t kFxDefaultBoxWidth = 5;
constexpr uint8_t kFxMinBoxWidth = 2;

enum class FxEffectGroup { Typical, Complex, Diagonal, Stripes, Special };

struct FxEffectInfo {
  uint8_t number;
  const char* name;   // as users see it, e.g. "Left To Right"
  FxEffectGroup group;
};

// The 42 effects in number order: kFxEffects[n].number == n.
extern const FxEffectInfo kFxEffects[kFxEffectCount];

// The name of effect n, or nullptr when n is above 41.
const char* FxEffectName(int n);
const char* FxEffectGroupName(FxEffectGroup group);  // "Typical", "Complex", ...

// `Effect` write: a value above 41 is stored as 41.
constexpr uint8_t StoredEffect(uint8_t effect) { return effect > kFxLastEffect ? kFxLastEffect : effect; }

// `BoxWidth` write: 0 and 1 are stored as 2, so the grid never divides by 0.
constexpr uint8_t StoredBoxWidth(uint8_t boxWidth) {
  return boxWidth < kFxMinBoxWidth ? kFxMinBoxWidth : boxWidth;
}
