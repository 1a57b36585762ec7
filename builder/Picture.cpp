#include "Picture.h"

#include "Exif.h"
#include "PngReader.h"

#include <base/AppError.h>
#include <package/JpegDecoder.h>
#include <package/PictureScaling.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <turbojpeg.h>

#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_NO_PIC
#include <stb_image.h>
#include <stb_image_resize.h>

namespace {

// Tightly packed RGB pixels.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  RgbImage() = default;
  RgbImage(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 3) {}
  uint8_t* At(int x, int y) { return pixels.data() + (size_t(y) * width + x) * 3; }
};

struct TjDestroy {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjDestroy>;

struct TjFree {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

std::string TjMessage(tjhandle handle) { return tjGetErrorStr2(handle); }

std::string UnreadableKind(const ConvertOptions& options) {
  return std::string("it is not a picture ") + (options.commandLine ? "picpack can read" : "that can be read") +
         " (JPEG, PNG, BMP, GIF, TGA, PSD, PNM)";
}

std::string UnreadableJpeg(const ConvertOptions& options, const std::string& why) {
  return std::string("it is not a JPEG ") + (options.commandLine ? "picpack can read" : "that can be read") + " (" +
         why + ")";
}

bool IsJpeg(const std::vector<uint8_t>& file) { return StartsLikeJpeg(file.data(), file.size()); }

// A libjpeg warning is not a failure, but running out of data is: the engine refuses a
// truncated picture.
bool TjFailed(tjhandle handle, int result) {
  if (result == 0) return false;
  if (tjGetErrorCode(handle) != TJERR_WARNING) return true;
  return TjMessage(handle).find("Premature end") != std::string::npos;
}

bool SwapsSides(int orientation) { return orientation >= 5; }

// The picture turned upright: EXIF orientation 2 to 8 says how the stored pixels lie.
RgbImage Orient(RgbImage& in, int orientation) {
  if (orientation <= 1) return std::move(in);
  const int w = in.width, h = in.height;
  RgbImage out = SwapsSides(orientation) ? RgbImage(h, w) : RgbImage(w, h);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      int sx = x, sy = y;
      switch (orientation) {
        case 2: sx = w - 1 - x; break;                       // mirrored
        case 3: sx = w - 1 - x; sy = h - 1 - y; break;       // upside down
        case 4: sy = h - 1 - y; break;                       // mirrored upside down
        case 5: sx = y; sy = x; break;                       // transposed
        case 6: sx = y; sy = h - 1 - x; break;               // turn clockwise
        case 7: sx = w - 1 - y; sy = h - 1 - x; break;       // transversed
        case 8: sx = w - 1 - y; sy = x; break;               // turn anticlockwise
      }
      std::memcpy(out.At(x, y), in.At(sx, sy), 3);
    }
  }
  return out;
}

const TJXOP LosslessOperation[9] = {TJXOP_NONE,      TJXOP_NONE,      TJXOP_HFLIP,
                                    TJXOP_ROT180,    TJXOP_VFLIP,     TJXOP_TRANSPOSE,
                                    TJXOP_ROT90,     TJXOP_TRANSVERSE, TJXOP_ROT270};

// A separable cubic filter (Catmull-Rom, as sharp as the usual photo resamplers) over the
// whole picture.
RgbImage Resample(const uint8_t* pixels, int width, int height, size_t stride, int toWidth,
                  int toHeight) {
  RgbImage out(toWidth, toHeight);
  if (!stbir_resize_uint8_generic(pixels, width, height, static_cast<int>(stride), out.pixels.data(),
                                  toWidth, toHeight, 0, 3, STBIR_ALPHA_CHANNEL_NONE, 0,
                                  STBIR_EDGE_CLAMP, STBIR_FILTER_CATMULLROM,
                                  STBIR_COLORSPACE_LINEAR, nullptr)) {
    throw AppError("out of memory while resizing");
  }
  return out;
}

std::vector<uint8_t> Encode(const RgbImage& image, int quality) {
  TjHandle handle(tjInitCompress());
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  int result = tjCompress2(handle.get(), image.pixels.data(), image.width, 0, image.height,
                           TJPF_RGB, &buffer, &size, TJSAMP_420, quality, 0);
  std::unique_ptr<unsigned char, TjFree> owned(buffer);
  if (result != 0) throw AppError("cannot encode it: " + TjMessage(handle.get()));
  return std::vector<uint8_t>(buffer, buffer + size);
}

void CheckPixelCount(int width, int height, const ConvertOptions& options) {
  if (uint64_t(width) * uint64_t(height) > MaxJpegPixels) {
    throw AppError("it is " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels, more than the " + std::to_string(MaxJpegPixels / 1000000) +
                   (options.commandLine ? " megapixels of the engine; shrink it with --fit"
                                        : " megapixels a screensaver shows; choose a size to shrink pictures to"));
  }
}

// The picture's own size against the most pixels picpack reads, before anything is decoded.
void CheckReadablePixels(int width, int height, const ConvertOptions& options) {
  if (uint64_t(width) * uint64_t(height) > options.maxPixels) {
    throw AppError("it is " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels, more than the " + std::to_string(options.maxPixels / 1000000) +
                   (options.commandLine ? " megapixels picpack reads (--max-pixels raises the limit)"
                                        : " megapixels a picture may have"));
  }
}

// Width and height in the stored orientation that the fit box asks for.
void TargetSize(int width, int height, int orientation, const ConvertOptions& options,
                int& targetWidth, int& targetHeight) {
  targetWidth = width;
  targetHeight = height;
  if (options.fitWidth <= 0 || options.fitHeight <= 0) return;
  int boxWidth = options.fitWidth, boxHeight = options.fitHeight;
  if (SwapsSides(orientation)) std::swap(boxWidth, boxHeight);
  FitInside(width, height, boxWidth, boxHeight, targetWidth, targetHeight);
}

// Decodes the JPEG at the smallest DCT scale that still covers the target size.
RgbImage DecodeJpegNear(const std::vector<uint8_t>& file, int width, int height, int colorspace,
                        int targetWidth, int targetHeight, const ConvertOptions& options) {
  if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) {
    // TurboJPEG gives no RGB for CMYK: the engine's decoder converts it.
    Bitmap24 bgr = DecodeJpeg(file.data(), file.size());
    RgbImage image(bgr.width, bgr.height);
    for (int y = 0; y < bgr.height; ++y) {
      const uint8_t* from = bgr.Row(y);
      uint8_t* to = image.At(0, y);
      for (int x = 0; x < bgr.width; ++x, from += 3, to += 3) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
      }
    }
    return image;
  }
  int count = 0;
  tjscalingfactor* factors = tjGetScalingFactors(&count);
  tjscalingfactor best = {1, 1};
  double bestScale = 1.0;
  for (int i = 0; i < count; ++i) {
    tjscalingfactor f = factors[i];
    double scale = double(f.num) / f.denom;
    if (scale > 1.0 || scale >= bestScale) continue;
    if (TJSCALED(width, f) >= targetWidth && TJSCALED(height, f) >= targetHeight) {
      best = f;
      bestScale = scale;
    }
  }
  int scaledWidth = TJSCALED(width, best), scaledHeight = TJSCALED(height, best);
  CheckPixelCount(scaledWidth, scaledHeight, options);
  RgbImage image(scaledWidth, scaledHeight);
  TjHandle handle(tjInitDecompress());
  int result = tjDecompress2(handle.get(), file.data(), file.size(), image.pixels.data(),
                             scaledWidth, 0, scaledHeight, TJPF_RGB, 0);
  if (TjFailed(handle.get(), result)) {
    throw AppError("it is a damaged JPEG (" + TjMessage(handle.get()) + ")");
  }
  return image;
}

// The engine's own decoder accepts it (the same checks the saver makes).
void CheckEngineDecodes(const std::vector<uint8_t>& jpeg) {
  try {
    DecodeJpeg(jpeg.data(), jpeg.size());
  } catch (const AppError&) {
    throw AppError("it is a damaged or unsupported JPEG (the engine would show \"" +
                   std::string(UnrecognizedJpegStream) + "\")");
  }
}

PreparedPicture Finish(RgbImage image, int orientation, int targetWidth, int targetHeight,
                       const ConvertOptions& options) {
  if (image.width != targetWidth || image.height != targetHeight) {
    image = Resample(image.pixels.data(), image.width, image.height, size_t(image.width) * 3,
                     targetWidth, targetHeight);
  }
  image = Orient(image, orientation);
  PreparedPicture prepared;
  prepared.jpeg = Encode(image, options.quality);
  prepared.width = image.width;
  prepared.height = image.height;
  prepared.handling = PictureHandling::Encoded;
  return prepared;
}

// The scans (SOS segments) of the JPEG after its frame header, counted up to `limit`: each
// segment is skipped by its length, each scan's entropy-coded data up to the next marker that is
// neither a stuffed zero, a restart nor fill.
int CountJpegScans(const std::vector<uint8_t>& file, uint64_t frameOffset, int limit) {
  const uint8_t* const end = file.data() + file.size();
  const uint8_t* at = file.data() + std::min<uint64_t>(frameOffset, file.size());
  int scans = 0;
  while (scans < limit && end - at >= 2) {
    if (at[0] != 0xFF) {
      // Entropy-coded data: on to the next 0xFF.
      at = static_cast<const uint8_t*>(std::memchr(at, 0xFF, static_cast<size_t>(end - at)));
      if (!at) break;
      continue;
    }
    const uint8_t marker = at[1];
    if (marker == 0xFF) {  // fill
      ++at;
      continue;
    }
    if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {  // inside a scan
      at += 2;
      continue;
    }
    if (marker == 0xD9) break;  // the end of the image
    if (end - at < 4) break;
    const size_t length = (size_t(at[2]) << 8) | at[3];
    if (marker == 0xDA) ++scans;
    if (length < 2 || length > size_t(end - at) - 2) break;
    at += 2 + length;
  }
  return scans;
}

// A JPEG whose scans would keep the decoder busy far longer than any photo does is refused from
// its scan count before any of it is decoded, by the engine's own bound for its records.
void CheckScanWork(const std::vector<uint8_t>& file, const JpegFrame& frame) {
  const int scans = CountJpegScans(file, frame.offset, MaxJpegScans + 1);
  const uint64_t pixels = uint64_t(frame.width) * uint64_t(frame.height);
  if (scans > MaxJpegScans) {
    throw AppError("it is a JPEG of more than " + std::to_string(MaxJpegScans) +
                   " scans (a photo has about ten), too many to decode");
  }
  if (!WithinJpegScanBudget(static_cast<uint64_t>(scans), pixels)) {
    throw AppError("it is a JPEG of " + std::to_string(scans) + " scans over " + std::to_string(frame.width) +
                   " x " + std::to_string(frame.height) + " pixels, more work to decode than a picture may take");
  }
}

PreparedPicture PrepareJpeg(const std::vector<uint8_t>& file, const ConvertOptions& options) {
  // The size from the frame header, as the header check found it; TurboJPEG's own header reader
  // then says what it makes of the whole file.
  const JpegFrame frame = ReadJpegFrame(file.data(), file.size());
  JpegPictureHeader(frame, options);
  CheckScanWork(file, frame);
  TjHandle handle(tjInitTransform());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle.get(), file.data(), file.size(), &width, &height, &subsampling,
                          &colorspace) != 0) {
    throw AppError(UnreadableJpeg(options, TjMessage(handle.get())));
  }
  int orientation = ReadExif(file.data(), file.size()).orientation;
  int targetWidth = 0, targetHeight = 0;
  TargetSize(width, height, orientation, options, targetWidth, targetHeight);
  bool shrink = targetWidth != width || targetHeight != height;

  if (!shrink && orientation == 1) {
    CheckPixelCount(width, height, options);
    CheckEngineDecodes(file);
    return PreparedPicture{file, width, height, PictureHandling::Kept};
  }
  if (!shrink) {
    CheckPixelCount(width, height, options);
    tjtransform transform{};
    transform.op = LosslessOperation[orientation];
    transform.options = TJXOPT_PERFECT | TJXOPT_COPYNONE;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    int result = tjTransform(handle.get(), file.data(), file.size(), 1, &buffer, &size, &transform, 0);
    std::unique_ptr<unsigned char, TjFree> owned(buffer);
    if (!TjFailed(handle.get(), result) && buffer) {
      std::vector<uint8_t> turned(buffer, buffer + size);
      CheckEngineDecodes(turned);
      int turnedWidth = SwapsSides(orientation) ? height : width;
      int turnedHeight = SwapsSides(orientation) ? width : height;
      return PreparedPicture{std::move(turned), turnedWidth, turnedHeight, PictureHandling::Turned};
    }
    // Partial blocks at the edges cannot be turned losslessly: decode and encode instead.
  }
  RgbImage image = DecodeJpegNear(file, width, height, colorspace, targetWidth, targetHeight, options);
  return Finish(std::move(image), orientation, targetWidth, targetHeight, options);
}

// stb_image reads the numbers of a PNM header into an int without a check for overflow: a header
// with a number that does not fit is not given to it.
bool PnmNumbersFit(const std::vector<uint8_t>& file) {
  if (file.size() < 2 || file[0] != 'P' || (file[1] != '5' && file[1] != '6')) return true;
  auto space = [](uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  size_t at = 2;
  for (int number = 0; number < 3; ++number) {  // width, height, largest value
    for (;;) {  // blanks and comments
      while (at < file.size() && space(file[at])) ++at;
      if (at >= file.size() || file[at] != '#') break;
      while (at < file.size() && file[at] != '\n' && file[at] != '\r') ++at;
    }
    for (int64_t value = 0; at < file.size() && file[at] >= '0' && file[at] <= '9'; ++at) {
      value = value * 10 + (file[at] - '0');
      if (value > INT32_MAX) return false;
    }
  }
  return true;
}

// The size and channels stb_image reads from the start of a picture of the formats other than
// JPEG; false when it is none that picpack reads.
bool StbPictureInfo(const std::vector<uint8_t>& start, int& width, int& height, int& channels) {
  const int bytes = static_cast<int>(std::min<size_t>(start.size(), INT32_MAX));
  return PnmNumbersFit(start) && stbi_info_from_memory(start.data(), bytes, &width, &height, &channels);
}

struct StbiFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

PreparedPicture PrepareOther(const std::vector<uint8_t>& file, const ConvertOptions& options) {
  if (file.size() > INT32_MAX) throw AppError("it is too large");
  int width = 0, height = 0, channels = 0;
  const int size = static_cast<int>(file.size());
  if (!StbPictureInfo(file, width, height, channels)) throw AppError(UnreadableKind(options));
  int targetWidth = 0, targetHeight = 0;
  TargetSize(width, height, 1, options, targetWidth, targetHeight);
  CheckPixelCount(targetWidth, targetHeight, options);
  CheckReadablePixels(width, height, options);
  if (IsPng(file)) {
    // Read row by row, shrunk as the rows arrive.
    RgbImage image;
    image.width = targetWidth;
    image.height = targetHeight;
    image.pixels = DecodePng(file, targetWidth, targetHeight, options.background);
    return Finish(std::move(image), 1, targetWidth, targetHeight, options);
  }
  std::unique_ptr<stbi_uc, StbiFree> pixels(
      stbi_load_from_memory(file.data(), size, &width, &height, &channels, 0));
  if (!pixels) throw AppError(std::string("it is a damaged picture (") + stbi_failure_reason() + ")");
  // Grey, grey and alpha, RGB or RGBA to RGB, transparent pixels over the background colour.
  RgbImage image(width, height);
  const stbi_uc* from = pixels.get();
  uint8_t* to = image.pixels.data();
  const size_t count = size_t(width) * size_t(height);
  for (size_t i = 0; i < count; ++i, from += channels, to += 3) {
    bool grey = channels <= 2;
    bool alpha = channels == 2 || channels == 4;
    uint8_t rgb[3] = {from[0], grey ? from[0] : from[1], grey ? from[0] : from[2]};
    unsigned a = alpha ? from[channels - 1] : 255;
    for (int c = 0; c < 3; ++c) to[c] = OverBackground(rgb[c], a, options.background[c]);
  }
  pixels.reset();
  return Finish(std::move(image), 1, targetWidth, targetHeight, options);
}

}  // namespace

void FitInside(int width, int height, int boxWidth, int boxHeight, int& fitWidth, int& fitHeight) {
  fitWidth = width;
  fitHeight = height;
  if (width <= boxWidth && height <= boxHeight) return;
  double scale = std::min(double(boxWidth) / width, double(boxHeight) / height);
  fitWidth = std::clamp(static_cast<int>(std::lround(width * scale)), 1, boxWidth);
  fitHeight = std::clamp(static_cast<int>(std::lround(height * scale)), 1, boxHeight);
}

namespace {

// What decoding a picture of that size costs and whether it may be read, for every format: the
// decoded picture's bytes are added by the caller.
void CheckSizes(PictureHeader& header, const ConvertOptions& options, int& targetWidth, int& targetHeight) {
  if (header.width <= 0 || header.height <= 0) throw AppError("it has no pixels");
  CheckReadablePixels(header.width, header.height, options);
  // The size it would be stored at, whichever way it is turned, must be one the engine shows.
  TargetSize(header.width, header.height, 1, options, targetWidth, targetHeight);
  CheckPixelCount(targetWidth, targetHeight, options);
}

}  // namespace

PictureHeader JpegPictureHeader(const JpegFrame& frame, const ConvertOptions& options) {
  // libjpeg-turbo as built here reads 8-bit samples only; it says so in these words.
  if (frame.precision != 8) {
    throw AppError(UnreadableJpeg(options, "Unsupported JPEG data precision " + std::to_string(frame.precision)));
  }
  PictureHeader header;
  header.width = frame.width;
  header.height = frame.height;
  int targetWidth = 0, targetHeight = 0;
  CheckSizes(header, options, targetWidth, targetHeight);
  // The memory that making it takes at most: the picture decoded at the DCT scale that still
  // covers the target, then the resampled and the turned picture at the target size.
  const int eighths = ChooseDctScale(header.width, header.height, targetWidth, targetHeight);
  header.decodeBytes = uint64_t(DctScaledSize(header.width, eighths)) *
                           uint64_t(DctScaledSize(header.height, eighths)) * 3 +
                       uint64_t(targetWidth) * uint64_t(targetHeight) * 6;
  return header;
}

PictureHeader ReadPictureHeader(const std::vector<uint8_t>& start, bool complete,
                                const ConvertOptions& options) {
  if (start.empty()) throw AppError("it is empty");
  if (IsJpeg(start)) {
    if (complete) return JpegPictureHeader(ReadJpegFrame(start.data(), start.size()), options);
    // Only the file's start is here: a walk that needs more asks for the rest.
    const ReadBytesAt read = [&start](uint64_t offset, uint8_t* to, size_t size) -> size_t {
      if (offset >= start.size() || size > start.size() - offset) throw PictureHeaderIncomplete();
      std::memcpy(to, start.data() + offset, size);
      return size;
    };
    return JpegPictureHeader(ReadJpegFrame(read, UINT64_MAX), options);
  }
  PictureHeader header;
  int channels = 3;
  if (!StbPictureInfo(start, header.width, header.height, channels)) {
    if (!complete) throw PictureHeaderIncomplete();
    throw AppError(UnreadableKind(options));
  }
  const int bytes = static_cast<int>(std::min<size_t>(start.size(), INT32_MAX));
  const bool sixteenBits = stbi_is_16_bit_from_memory(start.data(), bytes) != 0;
  int targetWidth = 0, targetHeight = 0;
  CheckSizes(header, options, targetWidth, targetHeight);

  // The memory that making it takes at most: a PNG as its rows and the shrunk result; anything
  // else whole, as the decoder's raw rows, its 8-bit pixels and their RGB copy; then the
  // resampled and the turned picture at the target size.
  const uint64_t pixels = uint64_t(header.width) * uint64_t(header.height);
  const uint64_t target = uint64_t(targetWidth) * uint64_t(targetHeight);
  if (IsPng(start)) {
    header.decodeBytes = PngDecodeBytes(start, header.width, header.height, targetWidth, targetHeight);
  } else {
    header.decodeBytes = pixels * (uint64_t(channels) * (sixteenBits ? 2 : 1) + channels + 3);
  }
  header.decodeBytes += target * 6;
  return header;
}

PreparedPicture PreparePicture(const std::vector<uint8_t>& file, const ConvertOptions& options) {
  if (file.empty()) throw AppError("it is empty");
  return IsJpeg(file) ? PrepareJpeg(file, options) : PrepareOther(file, options);
}

Bitmap24 ShrunkPicture(const std::vector<uint8_t>& jpeg, int width, int height) {
  return ShrunkPicture(DecodeJpeg(jpeg.data(), jpeg.size()), width, height);
}

Bitmap24 ShrunkPicture(const Bitmap24& picture, int width, int height) {
  Bitmap24 out(width, height);
  int fitWidth = 0, fitHeight = 0;
  FitInside(picture.width, picture.height, width, height, fitWidth, fitHeight);
  RgbImage small = Resample(picture.pixels.data(), picture.width, picture.height, picture.stride,
                            fitWidth, fitHeight);
  int left = (width - fitWidth) / 2, top = (height - fitHeight) / 2;
  for (int y = 0; y < fitHeight; ++y) {
    std::memcpy(out.Row(top + y) + 3 * left, small.At(0, y), size_t(fitWidth) * 3);
  }
  return out;
}

Bitmap24 CoveringPicture(const Bitmap24& picture, int width, int height) {
  // The centred part of the picture with the frame's aspect ratio, brought to the frame's size.
  // side x numerator / denominator, rounded, kept within 1 and `limit`.
  auto scaled = [](int side, int numerator, int denominator, int limit) {
    return std::clamp(static_cast<int>(std::lround(double(side) * numerator / denominator)), 1,
                      limit);
  };
  int partWidth = picture.width, partHeight = picture.height;
  if (int64_t(picture.width) * height > int64_t(picture.height) * width) {
    partWidth = scaled(picture.height, width, height, picture.width);
  } else {
    partHeight = scaled(picture.width, height, width, picture.height);
  }
  const int left = (picture.width - partWidth) / 2, top = (picture.height - partHeight) / 2;
  RgbImage covered = Resample(picture.Row(top) + 3 * left, partWidth, partHeight, picture.stride,
                              width, height);
  Bitmap24 out(width, height);
  for (int y = 0; y < height; ++y) std::memcpy(out.Row(y), covered.At(0, y), size_t(width) * 3);
  return out;
}

void ParseFitBox(const std::string& text, int& width, int& height) {
  size_t x = text.find_first_of("xX");
  auto number = [](const std::string& digits) {
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      return 0;
    }
    return std::stoi(digits);
  };
  width = x == std::string::npos ? 0 : number(text.substr(0, x));
  height = x == std::string::npos ? 0 : number(text.substr(x + 1));
  if (width <= 0 || height <= 0) {
    throw AppError("--fit needs WIDTHxHEIGHT in pixels, such as 3840x2160, not '" + text + "'");
  }
}
