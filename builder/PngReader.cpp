#include "PngReader.h"

#include <base/AppError.h>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

const uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Rows of RGB pixels, top to bottom, averaged into a picture no larger in either direction.
// Across, a source pixel is measured as toWidth units and an output pixel as width units, so a
// source pixel lies over at most two output pixels and adds its colour to each times the length
// it covers; down, rows are measured the same way. Each output pixel is then the exact mean of
// the area it covers, width x height units in all.
class BoxShrink {
 public:
  BoxShrink(int width, int height, int toWidth, int toHeight, uint8_t* out)
      : width_(width), height_(height), toWidth_(toWidth), toHeight_(toHeight), out_(out),
        sumsAcross_(size_t(toWidth) * 3), current_(sumsAcross_.size()),
        next_(sumsAcross_.size()) {}

  // Adds the next row; pixels(x, rgb) gives its pixel x.
  template <typename Pixels>
  void AddRow(const Pixels& pixels) {
    std::fill(sumsAcross_.begin(), sumsAcross_.end(), 0);
    const uint64_t pixel = uint64_t(toWidth_), column = uint64_t(width_);
    uint64_t* sum = sumsAcross_.data();
    uint64_t at = 0, edge = column;
    uint8_t rgb[3];
    for (int x = 0; x < width_; ++x) {
      pixels(x, rgb);
      const uint64_t end = at + pixel;
      if (end <= edge) {
        for (int c = 0; c < 3; ++c) sum[c] += rgb[c] * pixel;
      } else {
        const uint64_t first = edge - at, second = end - edge;
        for (int c = 0; c < 3; ++c) {
          sum[c] += rgb[c] * first;
          sum[3 + c] += rgb[c] * second;
        }
      }
      if (end >= edge) {
        sum += 3;
        edge += column;
      }
      at = end;
    }
    AddDown();
  }

 private:
  // The row's sums down into the output row it lies over, and the next one when it reaches
  // into it.
  void AddDown() {
    const uint64_t end = rowAt_ + uint64_t(toHeight_);
    const uint64_t edge = (uint64_t(row_) + 1) * uint64_t(height_);
    const uint64_t first = std::min(end, edge) - rowAt_;
    for (size_t i = 0; i < sumsAcross_.size(); ++i) current_[i] += sumsAcross_[i] * first;
    if (end > edge) {
      for (size_t i = 0; i < sumsAcross_.size(); ++i) next_[i] += sumsAcross_[i] * (end - edge);
    }
    if (end >= edge) FinishRow();
    rowAt_ = end;
  }

  void FinishRow() {
    const uint64_t area = uint64_t(width_) * uint64_t(height_);
    uint8_t* to = out_ + size_t(row_) * sumsAcross_.size();
    for (size_t i = 0; i < current_.size(); ++i) {
      to[i] = static_cast<uint8_t>((current_[i] + area / 2) / area);
    }
    current_.swap(next_);
    std::fill(next_.begin(), next_.end(), 0);
    ++row_;
  }

  const int width_, height_, toWidth_, toHeight_;
  uint8_t* const out_;
  std::vector<uint64_t> sumsAcross_;  // the row being added, summed into the output's columns
  std::vector<uint64_t> current_;     // the sums of output row row_
  std::vector<uint64_t> next_;        // and of the row below it, which the last source row began
  int row_ = 0;
  uint64_t rowAt_ = 0;  // where the next source row begins, in units of rows
};

// libpng's callbacks share this: the file's bytes, and why reading stopped.
struct Reading {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
  char failure[160] = "";
};

void ReadBytes(png_structp png, png_bytep out, size_t count) {
  auto* reading = static_cast<Reading*>(png_get_io_ptr(png));
  if (count > reading->size - reading->at) png_error(png, "it ends early");
  std::memcpy(out, reading->data + reading->at, count);
  reading->at += count;
}

// libpng stops: keep its reason and return to the setjmp of the step that called it.
void Fail(png_structp png, png_const_charp message) {
  auto* reading = static_cast<Reading*>(png_get_error_ptr(png));
  std::snprintf(reading->failure, sizeof reading->failure, "%s", message);
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

struct PngFree {
  png_structp png;
  png_infop info;
  ~PngFree() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Reads the header and asks libpng for RGB or RGBA rows whatever the file holds. The steps that
// run libpng hold no objects that need destroying: libpng leaves them by longjmp on damage.
bool Start(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  // Reading the pixels needs no text, colour profile or other extra chunk: all but the
  // palette and transparency are skipped.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  // Checksums are not checked (as readers commonly do), and the pixel limit is checked before.
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(png, info);
  png_set_expand(png);  // palette to RGB, grey to 8 bits, transparency to alpha
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info), depth = png_get_bit_depth(png, info);
  if ((channels != 3 && channels != 4) || (depth != 8 && depth != 16) ||
      png_get_rowbytes(png, info) != size_t(png_get_image_width(png, info)) * channels * depth / 8) {
    png_error(png, "its pixels do not become RGB");
  }
  return true;
}

// The pixels of a row as libpng gives them, RGB or RGBA of 8-bit or 16-bit samples (whose high
// byte, the first, is kept), read as 8-bit RGB flattened onto the background.
template <int Channels, int SampleBytes>
struct RowPixels {
  const uint8_t* row;
  const uint8_t* background;
  void operator()(int x, uint8_t* rgb) const {
    const uint8_t* from = row + size_t(x) * (Channels * SampleBytes);
    for (int c = 0; c < 3; ++c) {
      rgb[c] = Channels == 4 ? OverBackground(from[c * SampleBytes], from[3 * SampleBytes], background[c])
                             : from[c * SampleBytes];
    }
  }
};
using RgbPixels = RowPixels<3, 1>;

// Where the rows go: a row of pass `pass` (0 to 6 when interlaced, otherwise -1) is flattened
// into `picture` (`stride` bytes a row) or, when `shrink` is given, into the box filter.
struct Rows {
  int width = 0, height = 0, pass = -1;
  uint8_t* read = nullptr;  // the row libpng gives
  uint8_t* picture = nullptr;
  size_t stride = 0;
  BoxShrink* shrink = nullptr;
  const uint8_t* background = nullptr;
};

template <int Channels, int SampleBytes>
bool ReadPixels(png_structp png, Rows& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  const RowPixels<Channels, SampleBytes> pixels{rows.read, rows.background};
  if (rows.pass < 0) {
    for (int y = 0; y < rows.height; ++y) {
      png_read_row(png, rows.read, nullptr);
      if (rows.shrink) {
        rows.shrink->AddRow(pixels);
      } else {
        uint8_t* to = rows.picture + y * rows.stride;
        for (int x = 0; x < rows.width; ++x) pixels(x, to + 3 * x);
      }
    }
    return true;
  }
  // Each pass holds every few pixels of every few rows; libpng skips passes that hold none.
  for (; rows.pass < 7; ++rows.pass) {
    const int pass = rows.pass;
    const int columns = static_cast<int>(PNG_PASS_COLS(png_uint_32(rows.width), pass));
    const int passRows = static_cast<int>(PNG_PASS_ROWS(png_uint_32(rows.height), pass));
    if (columns == 0 || passRows == 0) continue;
    for (int r = 0; r < passRows; ++r) {
      png_read_row(png, rows.read, nullptr);
      uint8_t* to = rows.picture + PNG_ROW_FROM_PASS_ROW(png_uint_32(r), pass) * rows.stride;
      for (int i = 0; i < columns; ++i) pixels(i, to + 3 * PNG_COL_FROM_PASS_COL(png_uint_32(i), pass));
    }
  }
  return true;
}

[[noreturn]] void Damaged(const Reading& reading) {
  throw AppError(std::string("it is a damaged picture (") + reading.failure + ")");
}

}  // namespace

bool IsPng(const std::vector<uint8_t>& file) {
  return file.size() >= sizeof Signature && std::memcmp(file.data(), Signature, sizeof Signature) == 0;
}

uint64_t PngDecodeBytes(const std::vector<uint8_t>& start, int width, int height, int targetWidth,
                        int targetHeight) {
  // libpng's two rows and the row it gives (at most 8 bytes a pixel each), and the box filter's
  // three rows of sums; an interlaced picture whole as RGB when it is shrunk.
  constexpr size_t InterlaceAt = 28;  // in IHDR, the first chunk
  const bool interlaced = start.size() <= InterlaceAt || start[InterlaceAt] != 0;
  const bool shrunk = width != targetWidth || height != targetHeight;
  uint64_t bytes = uint64_t(width) * 24 + uint64_t(targetWidth) * 72;
  if (interlaced && shrunk) bytes += uint64_t(width) * uint64_t(height) * 3;
  return bytes;
}

std::vector<uint8_t> DecodePng(const std::vector<uint8_t>& file, int targetWidth, int targetHeight,
                               const uint8_t background[3]) {
  Reading reading;
  reading.data = file.data();
  reading.size = file.size();
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reading, Fail, IgnoreWarning);
  if (!png) throw std::bad_alloc();
  PngFree owned{png, png_create_info_struct(png)};
  if (!owned.info) throw std::bad_alloc();
  png_set_read_fn(png, &reading, ReadBytes);
  if (!Start(png, owned.info)) Damaged(reading);

  Rows rows;
  rows.width = static_cast<int>(png_get_image_width(png, owned.info));
  rows.height = static_cast<int>(png_get_image_height(png, owned.info));
  if (targetWidth > rows.width || targetHeight > rows.height) {
    throw AppError("it is a damaged picture (its size changed while it was read)");
  }
  const bool interlaced = png_get_interlace_type(png, owned.info) != PNG_INTERLACE_NONE;
  const bool shrunk = targetWidth != rows.width || targetHeight != rows.height;
  rows.pass = interlaced ? 0 : -1;
  rows.background = background;
  std::vector<uint8_t> read(png_get_rowbytes(png, owned.info));
  rows.read = read.data();
  std::vector<uint8_t> out(size_t(targetWidth) * size_t(targetHeight) * 3);
  // An interlaced picture that is shrunk is gathered whole first; otherwise the rows go straight
  // into the output or through the box filter.
  std::vector<uint8_t> whole(interlaced && shrunk ? size_t(rows.width) * size_t(rows.height) * 3 : 0);
  rows.picture = whole.empty() ? out.data() : whole.data();
  rows.stride = size_t(rows.width) * 3;
  BoxShrink box(rows.width, rows.height, targetWidth, targetHeight, out.data());
  if (!interlaced && shrunk) rows.shrink = &box;
  using Read = bool (*)(png_structp, Rows&);
  const Read readers[2][2] = {{ReadPixels<3, 1>, ReadPixels<3, 2>}, {ReadPixels<4, 1>, ReadPixels<4, 2>}};
  const bool alpha = png_get_channels(png, owned.info) == 4, sixteen = png_get_bit_depth(png, owned.info) == 16;
  if (!readers[alpha][sixteen](png, rows)) Damaged(reading);
  for (int y = 0; y < int(whole.size() / rows.stride); ++y) {
    box.AddRow(RgbPixels{whole.data() + y * rows.stride, background});
  }
  return out;
}
