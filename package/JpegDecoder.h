#pragma once
// JPEG to 24-bit bitmap, with libjpeg-turbo. Baseline, progressive and arithmetic-coded JPEGs
// with YCbCr, RGB, grayscale, CMYK or YCCK colour all become BGR pixels. Anything the decoder
// cannot read -- truncated data, 12-bit samples, pictures above MaxJpegPixels, progressive files
// with more than MaxJpegScans scans -- fails with "unrecognized JPEG stream". Nothing is written
// to the console.
#include <base/Bitmap24.h>

#include <cstddef>
#include <cstdint>

inline constexpr char UnrecognizedJpegStream[] = "unrecognized JPEG stream";

// Largest picture accepted (width x height): keeps a bogus header from asking for gigabytes.
inline constexpr uint64_t MaxJpegPixels = 100'000'000;
// Most scans a progressive file may have: a tiny file with thousands of scans would otherwise
// keep the decoder busy for a very long time.
inline constexpr int MaxJpegScans = 500;

// Decodes at full size, or, given a size to fit, reduced by the smallest DCT scale (n/8) that
// keeps the picture at least fitWidth x fitHeight (full size for a picture smaller than that).
Bitmap24 DecodeJpeg(const uint8_t* data, size_t size, int fitWidth = 0, int fitHeight = 0);
