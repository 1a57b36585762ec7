/*
 * Holds the table that gives an effect number its display name and group, with two lookups that
 * turn a number or a group into text. FxEffectName indexes the table directly, so a row's
 * position, not its number field, decides which name comes back. The strings are literals, so
 * callers must not free or change them.
 */
#include <effects/FxNames.h>

// Row n must describe the function at index n of kEffectFunctions in effects/FxRtns.cpp, as both
// are indexed by effect number: row 18 goes with FxDiagonalTLBR. A row too many does not compile,
// but a row too few does, and leaves a zeroed last entry with a null name.
const FxEffectInfo kFxEffects[kFxEffectCount] = {
    {0, "No effect", FxEffectGroup::Typical},
    {1, "Left To Right", FxEffectGroup::Typical},
    {2, "Right To Left", FxEffectGroup::Typical},
    {3, "Top To Bottom", FxEffectGroup::Typical},
    {4, "Bottom To Top", FxEffectGroup::Typical},
    {5, "Horizontal Wipe In", FxEffectGroup::Typical},
    {6, "Horizontal Wipe Out", FxEffectGroup::Typical},
    {7, "Vertical Wipe In", FxEffectGroup::Typical},
    {8, "Vertical Wipe Out", FxEffectGroup::Typical},
    {9, "Horizontal Interlace", FxEffectGroup::Complex},
    {10, "Vertical Interlace", FxEffectGroup::Complex},
    {11, "Horizontal Double Pass", FxEffectGroup::Complex},
    {12, "Vertical Double Pass", FxEffectGroup::Complex},
    {13, "Horizontal Double Pass 2", FxEffectGroup::Complex},
    {14, "Vertical Double Pass 2", FxEffectGroup::Complex},
    {15, "Vertical Blind", FxEffectGroup::Complex},
    {16, "Horizontal Blind", FxEffectGroup::Complex},
    {17, "Double Blind", FxEffectGroup::Complex},
    {18, "Diagonal TL-BR", FxEffectGroup::Diagonal},
    {19, "Diagonal BL-TR", FxEffectGroup::Diagonal},
    {20, "Diagonal TR-BL", FxEffectGroup::Diagonal},
    {21, "Diagonal BR-TL", FxEffectGroup::Diagonal},
    {22, "Double Diagonal TL-BR", FxEffectGroup::Diagonal},
    {23, "Double Diagonal TR-BL", FxEffectGroup::Diagonal},
    {24, "Diagonal Out TL-BR", FxEffectGroup::Diagonal},
    {25, "Diagonal Out TR-BL", FxEffectGroup::Diagonal},
    {26, "Diagonal Quad", FxEffectGroup::Diagonal},
    {27, "Vertical Stripes", FxEffectGroup::Stripes},
    {28, "Horizontal Stripes", FxEffectGroup::Stripes},
    {29, "Vertical Big Stripes", FxEffectGroup::Stripes},
    {30, "Horizontal Big Stripes", FxEffectGroup::Stripes},
    {31, "Kaleidoscope", FxEffectGroup::Stripes},
    {32, "Double Wipe Out", FxEffectGroup::Stripes},
    {33, "Double Wipe In", FxEffectGroup::Stripes},
    {34, "Random Lines", FxEffectGroup::Special},
    {35, "Random Block", FxEffectGroup::Special},
    {36, "Checkerboard", FxEffectGroup::Special},
    {37, "Screen Drip", FxEffectGroup::Special},
    {38, "Spray", FxEffectGroup::Special},
    {39, "Swirl In", FxEffectGroup::Special},
    {40, "Horizontal Snake", FxEffectGroup::Special},
    {41, "Vertical Snake", FxEffectGroup::Special},
};

const char* FxEffectName(int n) {
  // Both ends are checked because n is signed: 41 gives "Vertical Snake", while -1 and 42 give
  // nullptr, which callers must test for.
  return n >= 0 && n < kFxEffectCount ? kFxEffects[n].name : nullptr;
}

const char* FxEffectGroupName(FxEffectGroup group) {
  switch (group) {
    case FxEffectGroup::Typical: return "Typical";
    case FxEffectGroup::Complex: return "Complex";
    case FxEffectGroup::Diagonal: return "Diagonal";
    case FxEffectGroup::Stripes: return "Stripes";
    case FxEffectGroup::Special: return "Special";
  }
  // Reached only by a value outside the five enumerators, such as one cast from an integer; unlike
  // FxEffectName, the result is never null.
  return "";
}
