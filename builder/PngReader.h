#pragma once
// PNG pictures read through libpng row by row: each row is brought to 8-bit RGB as it arrives
// (palette, grey and low bit depths expanded, 16-bit samples cut to their high byte, alpha
// flattened onto the background) and, when the picture is shrunk, added at once into an area
// average of the smaller picture. A picture costs memory in proportion to its width and its
// output, not its pixel count. Interlaced (Adam7) pictures arrive in seven passes spread over
// the whole picture, so they are gathered whole as RGB first and then shrunk the same way.
#include <cstddef>
#include <cstdint>
#include <vector>

// Whether the bytes begin with the PNG signature.
bool IsPng(const std::vector<uint8_t>& file);

// The memory DecodePng takes beside the pixels it returns, for a PNG of width x height whose
// first bytes are `start` (an interlaced one is gathered whole).
uint64_t PngDecodeBytes(const std::vector<uint8_t>& start, int width, int height, int targetWidth,
                        int targetHeight);

// The PNG's pixels at targetWidth x targetHeight (each no larger than the picture's own side;
// equal sides keep the pixels as they are, smaller ones average the area each output pixel
// covers), tightly packed 8-bit RGB over `background` (R, G, B). Fails with AppError saying the
// picture is damaged.
std::vector<uint8_t> DecodePng(const std::vector<uint8_t>& file, int targetWidth, int targetHeight,
                               const uint8_t background[3]);

// One colour channel of a pixel of the given alpha laid over the background's channel.
inline uint8_t OverBackground(unsigned value, unsigned alpha, unsigned background) {
  return static_cast<uint8_t>((value * alpha + background * (255 - alpha) + 127) / 255);
}
