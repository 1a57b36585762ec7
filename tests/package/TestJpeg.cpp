/*
 * Makes JPEGs in memory from generated pictures and measures how far two bitmaps differ. A picture
 * goes row by row through SourceRow, which lays out its BGR pixels for the chosen kind, and into
 * libjpeg inside EncodeJpeg. ToGray and the gray kinds share Luma, so a decoded gray JPEG can be
 * compared with the gray form of its source. No state is kept between calls.
 */
#include "TestJpeg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <jpeglib.h>

Bitmap24 MakeTestPicture(int width, int height) {
  Bitmap24 picture(width, height);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = picture.Row(y);
    for (int x = 0; x < width; ++x) {
      // Every fifth 16-pixel cell along a row is a hard-edged block, shifted one cell per 16 rows:
      // the cell at x 0, y 0 is one, and so is x 16, y 64 (1 + 4 = 5).
      bool block = ((x / 16) + (y / 16)) % 5 == 0;
      row[3 * x + 0] = static_cast<uint8_t>(block ? 230 : (x * 255) / std::max(1, width - 1));
      row[3 * x + 1] = static_cast<uint8_t>((y * 255) / std::max(1, height - 1));
      row[3 * x + 2] = static_cast<uint8_t>(block ? 40 : 255 - (x + y) * 255 / std::max(1, width + height - 2));
    }
  }
  return picture;
}

namespace {

uint8_t Luma(const uint8_t* bgr) {
  return static_cast<uint8_t>(std::lround(0.299 * bgr[2] + 0.587 * bgr[1] + 0.114 * bgr[0]));
}

// Source row for libjpeg in the colour layout the kind asks for.
std::vector<uint8_t> SourceRow(const Bitmap24& picture, int y, JpegKind kind) {
  const uint8_t* bgr = picture.Row(y);
  std::vector<uint8_t> row;
  for (int x = 0; x < picture.width; ++x, bgr += 3) {
    switch (kind) {
      case JpegKind::Color:
      case JpegKind::Progressive:
        row.insert(row.end(), {bgr[2], bgr[1], bgr[0]});
        break;
      case JpegKind::Gray:
      case JpegKind::ProgressiveGray:
        row.push_back(Luma(bgr));
        break;
      case JpegKind::AdobeCmyk:
      case JpegKind::Ycck: {
        // Inverted inks, as Adobe writes them: the light left over per channel and overall.
        uint8_t light = std::max({bgr[0], bgr[1], bgr[2]});
        // Scales a channel so the brightest becomes 255, rounded to nearest: with light 200, a
        // channel of 100 gives (25500 + 100) / 200 = 128, and 128 * 200 / 255 is about 100 again.
        // Black has light 0 and must not divide by it.
        auto ink = [light](uint8_t c) {
          return static_cast<uint8_t>(light == 0 ? 0 : (c * 255 + light / 2) / light);
        };
        row.insert(row.end(), {ink(bgr[2]), ink(bgr[1]), ink(bgr[0]), light});
        break;
      }
      case JpegKind::PlainCmyk:
        row.insert(row.end(), {static_cast<uint8_t>(255 - bgr[2]), static_cast<uint8_t>(255 - bgr[1]),
                               static_cast<uint8_t>(255 - bgr[0]), 0});
        break;
    }
  }
  return row;
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const Bitmap24& picture, JpegKind kind, int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(picture.width);
  info.image_height = static_cast<JDIMENSION>(picture.height);
  bool cmyk = kind == JpegKind::AdobeCmyk || kind == JpegKind::PlainCmyk || kind == JpegKind::Ycck;
  const bool gray = kind == JpegKind::Gray || kind == JpegKind::ProgressiveGray;
  info.input_components = gray ? 1 : cmyk ? 4 : 3;
  info.in_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  // The order matters: the defaults choose plain CMYK for four components, so YCCK is set after
  // them. Choosing a colour space also sets the Adobe marker flag, so the flag is cleared last,
  // and the progressive script depends on the final components.
  if (kind == JpegKind::Ycck) jpeg_set_colorspace(&info, JCS_YCCK);
  if (kind == JpegKind::PlainCmyk) info.write_Adobe_marker = FALSE;
  if (kind == JpegKind::Progressive || kind == JpegKind::ProgressiveGray) {
    jpeg_simple_progression(&info);
  }
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    std::vector<uint8_t> row = SourceRow(picture, static_cast<int>(info.next_scanline), kind);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // libjpeg allocated the buffer with malloc and sets its final address and size when it finishes,
  // so the bytes are copied only now and then freed here.
  std::vector<uint8_t> jpeg(buffer, buffer + size);
  std::free(buffer);
  return jpeg;
}

double MeanAbsDiff(const Bitmap24& a, const Bitmap24& b) {
  if (a.width != b.width || a.height != b.height) throw std::invalid_argument("sizes differ");
  double total = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int i = 0; i < a.width * 3; ++i) total += std::abs(a.Row(y)[i] - b.Row(y)[i]);
  }
  return total / (3.0 * a.width * a.height);
}

Bitmap24 ToGray(const Bitmap24& picture) {
  Bitmap24 gray(picture.width, picture.height);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      uint8_t l = Luma(picture.Row(y) + 3 * x);
      for (int c = 0; c < 3; ++c) gray.Row(y)[3 * x + c] = l;
    }
  }
  return gray;
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::filesystem::path JpegTestImagesDir() {
  std::filesystem::path dir = PICSHOW_JPEG_TESTIMAGES;
  if (const char* env = std::getenv("PICSHOW_JPEG_TESTIMAGES")) dir = env;
  // With an error code, a missing directory gives false instead of throwing. The environment value
  // replaces the built-in path even when it names nothing.
  std::error_code error;
  return std::filesystem::is_directory(dir, error) ? dir : std::filesystem::path();
}

std::vector<uint8_t> WithRepeatedLastScan(const std::vector<uint8_t>& jpeg, int copies) {
  size_t lastScan = 0;
  // Finds the last start-of-scan marker. Scan data cannot imitate it, because a 0xFF data byte is
  // followed by a stuffed 0.
  for (size_t at = 2; at + 1 < jpeg.size(); ++at) {
    if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA) lastScan = at;
  }
  size_t end = jpeg.size() - 2;  // the EOI marker
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + end);
  for (int i = 0; i < copies; ++i) out.insert(out.end(), jpeg.begin() + lastScan, jpeg.begin() + end);
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}
