#pragma once
// PNG pictures of every colour type, bit depth and interlacing, written with libpng, for the tests
// and the fuzz seeds.
#include <cstdint>
#include <ostream>
#include <vector>

struct PngKind {
  const char* name;
  int colorType;  // PNG_COLOR_TYPE_...
  int bitDepth;
  bool interlaced;
  bool transparency;  // a tRNS chunk: the palette's alphas, or one colour that is transparent
};
void PrintTo(const PngKind& kind, std::ostream* out);

// Smooth ramps in every channel; the alpha of a kind with alpha runs from a quarter to opaque
// down the picture. With transparency, the top left pixel's colour is the transparent one.
std::vector<uint8_t> WriteTestPng(const PngKind& kind, int width, int height);
