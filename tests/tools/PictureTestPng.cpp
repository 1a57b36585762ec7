/*
 * Builds a PNG in memory from computed ramps, so its pixels follow from the kind and size alone.
 * Samples are scaled to the bit depth and packed into rows first; then libpng takes the header,
 * any palette and transparency, and the rows, and writes through a callback that appends to the
 * returned vector. A libpng error surfaces as std::runtime_error naming the kind.
 */
#include "PictureTestPng.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <stdexcept>
#include <string>

void PrintTo(const PngKind& kind, std::ostream* out) { *out << kind.name; }

namespace {

int Channels(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;  // grey, palette index
  }
}

// Smooth ramps: sample `channel` of pixel (x, y) as a fraction of the largest sample. The last
// channel of a kind with alpha runs from a quarter to fully opaque.
double Ramp(int x, int y, int channel, int channels, int width, int height) {
  // Width and height must both be at least 2, or these divide by zero.
  const double across = double(x) / (width - 1), down = double(y) / (height - 1);
  if ((channels == 2 || channels == 4) && channel == channels - 1) return 0.25 + 0.75 * down;
  switch (channel) {
    case 0: return channels == 1 || channels == 2 ? (across + down) / 2 : across;
    case 1: return down;
    default: return 1 - (across + down) / 2;
  }
}

}  // namespace

std::vector<uint8_t> WriteTestPng(const PngKind& kind, int width, int height) {
  std::vector<uint8_t> file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  const int channels = Channels(kind.colorType);
  const unsigned top = (1u << kind.bitDepth) - 1;
  // Rounds each row up to whole bytes: 5 one-bit pixels take (5 + 7) / 8 = 1 byte. The zero fill
  // matters because small samples are OR-ed in.
  std::vector<std::vector<uint8_t>> rows(size_t(height),
                                         std::vector<uint8_t>((size_t(width) * channels * kind.bitDepth + 7) / 8));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        const unsigned value = static_cast<unsigned>(std::lround(Ramp(x, y, c, channels, width, height) * top));
        const size_t bit = (size_t(x) * channels + c) * kind.bitDepth;
        if (kind.bitDepth == 16) {
          rows[y][bit / 8] = static_cast<uint8_t>(value >> 8);
          rows[y][bit / 8 + 1] = static_cast<uint8_t>(value);
        } else {
          // The leftmost pixel takes the high bits: at depth 2, pixel 1 starts at bit 2 and shifts
          // by 8 - 2 - 2 = 4. At depth 8 the shift is 0.
          rows[y][bit / 8] |= static_cast<uint8_t>(value << (8 - kind.bitDepth - bit % 8));
        }
      }
    }
  }
  // libpng reports errors by jumping back here, so this must come before the writing calls below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error(std::string("libpng cannot write ") + kind.name);
  }
  png_set_write_fn(
      png, &file,
      [](png_structp p, png_bytep data, size_t size) {
        auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        out->insert(out->end(), data, data + size);
      },
      nullptr);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), kind.bitDepth, kind.colorType,
               kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  std::vector<png_byte> alphas;
  if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
    for (unsigned i = 0; i <= top; ++i) {
      // Spreads the indices over 0 to 255: at depth 4, index 5 gives 5 * 255 / 15 = 85.
      const auto level = static_cast<png_byte>(i * 255 / top);
      palette.push_back({level, static_cast<png_byte>(255 - level), static_cast<png_byte>(level / 2)});
      alphas.push_back(level);
    }
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  }
  if (kind.transparency && kind.colorType == PNG_COLOR_TYPE_PALETTE) {
    png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
  } else if (kind.transparency) {
    // The colour of the top left pixel (and of whatever else has it) is transparent.
    png_color_16 transparent{};
    // Must match Ramp at (0, 0): grey, red and green start at 0, blue at its maximum.
    transparent.gray = 0;
    transparent.red = 0;
    transparent.green = 0;
    transparent.blue = static_cast<png_uint_16>(top);
    png_set_tRNS(png, info, nullptr, 0, &transparent);
  }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  // libpng keeps these pointers without copying the samples, so rows and pointers must outlive
  // png_write_png.
  png_set_rows(png, info, pointers.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return file;
}

