/*
 * Encodes a bitmap through libpng into a file opened with stdio. The public function owns the FILE
 * and turns failures into AppError; the encoder beneath it owns the libpng structures and reports
 * by its return value, so no exception has to cross libpng's jumps.
 */
#include "PngFile.h"

#include <csetjmp>
#include <cstdio>

#include <png.h>

#include <base/AppError.h>

namespace {

// The leaf encode: plain locals only across libpng's setjmp; returns false on failure.
bool EncodePng(FILE* file, const Bitmap24& bitmap) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // With no error handlers given above, a libpng error in any later call jumps back here and
  // setjmp returns nonzero. Both structures are freed; the file stays open for the caller to
  // close.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.width), static_cast<png_uint_32>(bitmap.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // This has to be set before the first row is written.
  png_set_bgr(png);  // the bitmap's rows are B, G, R
  for (int y = 0; y < bitmap.height; ++y) png_write_row(png, bitmap.Row(y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void SavePngFile(const Bitmap24& bitmap, const std::string& path) {
  // Checked before fopen, because "wb" would already have emptied an existing file.
  if (bitmap.Empty()) throw AppError("nothing to write to " + path);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw AppError("cannot create " + path);
  const bool ok = EncodePng(file, bitmap);
  // Closing flushes the last buffered bytes, so a full disk may show only here. The file is closed
  // even when the encode failed.
  const bool closed = std::fclose(file) == 0;
  if (!ok || !closed) throw AppError("cannot write " + path);
}
