#pragma once
// The backdrop's colour gradient: 256 horizontal bands from dark blue at the top (red 0, green 0,
// blue 50) to green at the bottom (red 0, green 255, blue 50), each (H + 255) div 256 pixels high
// for a client area H pixels high. Bands that fall below the client area are clipped.
#include <cstdint>

inline constexpr int kGradientBands = 256;
inline constexpr uint8_t kGradientBlue = 50;

// Band height for a client height H, held in 16 bits: 0 for H = 0, so nothing is drawn then.
uint16_t GradientBandHeight(int32_t clientHeight);

struct GradientBand {
  int32_t top = 0;     // inclusive
  int32_t bottom = 0;  // exclusive
  uint8_t green = 0;   // red is 0 and blue kGradientBlue
};

// Band i (0 to 255) for band height h; its rows are i × h to (i + 1) × h, computed in 32 bits.
GradientBand GradientBandAt(int index, uint16_t bandHeight);
