/*
 * Computes the height, rows and green level of the gradient's bands.
 */
#include "setup/Gradient.h"

uint16_t GradientBandHeight(int32_t clientHeight) {
  if (clientHeight <= 0) return 0;
  // Rounds up: height 600 gives 855 / 256 = 3, and 256 such bands span 768 rows.
  return static_cast<uint16_t>((clientHeight + 255) / 256);
}

GradientBand GradientBandAt(int index, uint16_t bandHeight) {
  const auto i = static_cast<uint16_t>(index);
  GradientBand band;
  band.top = static_cast<int32_t>(uint32_t{i} * bandHeight);
  band.bottom = static_cast<int32_t>((uint32_t{i} + 1) * bandHeight);
  band.green = static_cast<uint8_t>(i);
  return band;
}
