#pragma once
// JPEG to 24-bit bitmap, with libjpeg-turbo. Baseline, progressive and arithmetic-coded JPEGs
// with YCbCr, RGB, grayscale, CMYK or YCCK colour all become BGR pixels. Anything the decoder
// cannot read -- truncated data, 12-bit samples, pictures above MaxJpegPixels, progressive files
// with more than MaxJpegScans scans or more scan work than MaxJpegScanPixels, files whose scans
// need more working memory than the decoder allows -- fails with "unrecognized JPEG stream".
// Nothing is written to the console.
#include <base/Bitmap24.h>

#include <cstddef>
#include <cstdint>

inline constexpr char UnrecognizedJpegStream[] = "unrecognized JPEG stream";

// Largest picture accepted (width x height): keeps a bogus header from asking for gigabytes.
inline constexpr uint64_t MaxJpegPixels = 100'000'000;
// Most scans a progressive file may have: a tiny file with thousands of scans would otherwise
// keep the decoder busy for a very long time.
inline constexpr int MaxJpegScans = 500;
// Most decode work a multi-scan file may ask for, counted as the picture's pixels once per scan
// and checked as each scan starts: under a second of CPU. Real progressive photos have about ten
// scans (17.9 megapixels x 10 scans = 0.18 G for the largest one measured), while a small file
// repeating a scan hundreds of times over a huge picture would otherwise take a minute.
inline constexpr uint64_t MaxJpegScanPixels = 1'000'000'000;

// Whether a file may go on to scan number `scans` of a picture of `pixels` pixels.
bool WithinJpegScanBudget(uint64_t scans, uint64_t pixels);

// A picture's size in pixels.
struct PictureSize {
  int width = 0;
  int height = 0;
};

// The picture's size as its headers give it, without decoding its pixels. Fails with
// "unrecognized JPEG stream" wherever DecodeJpeg would fail on the headers alone.
PictureSize ReadJpegSize(const uint8_t* data, size_t size);

// Decodes at full size, or, given a size to fit, reduced by the smallest DCT scale (n/8) that
// keeps the picture at least fitWidth x fitHeight (full size for a picture smaller than that).
Bitmap24 DecodeJpeg(const uint8_t* data, size_t size, int fitWidth = 0, int fitHeight = 0);

// Where DecodeJpegRows puts the rows it decodes, so that a picture can be used row by row
// without being whole in memory.
class JpegRowSink {
 public:
  // The decoded size, before any row.
  virtual void Start(int width, int height) = 0;
  // Where row y is decoded to (width x 3 bytes, BGR). Rows are asked for in order, at most
  // JpegRowsPerRead beyond the last row handed over.
  virtual uint8_t* RowAt(int y) = 0;
  // Rows below `count` hold their pixels now.
  virtual void RowsDone(int count) = 0;

 protected:
  ~JpegRowSink() = default;
};
inline constexpr int JpegRowsPerRead = 16;

// Decodes as DecodeJpeg does, each row where the sink says; fails as DecodeJpeg fails.
void DecodeJpegRows(const uint8_t* data, size_t size, int fitWidth, int fitHeight,
                    JpegRowSink& sink);
