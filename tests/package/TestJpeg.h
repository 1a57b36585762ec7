#pragma once
// Test helpers: JPEGs made with libjpeg in memory, test pictures, and bitmap comparison.
#include <base/Bitmap24.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

enum class JpegKind { Color, Progressive, Gray, ProgressiveGray, AdobeCmyk, PlainCmyk, Ycck };

// A colourful picture with smooth gradients and a few hard edges.
Bitmap24 MakeTestPicture(int width, int height);

// Encodes a BGR bitmap as a JPEG of the given kind.
std::vector<uint8_t> EncodeJpeg(const Bitmap24& picture, JpegKind kind, int quality = 95);

// Mean absolute difference per channel value of two bitmaps of the same size.
double MeanAbsDiff(const Bitmap24& a, const Bitmap24& b);

// The same picture in grayscale, as BGR (the luma libjpeg uses).
Bitmap24 ToGray(const Bitmap24& picture);

// A progressive file whose last scan repeats `copies` times more.
std::vector<uint8_t> WithRepeatedLastScan(const std::vector<uint8_t>& jpeg, int copies);

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);

// The libjpeg-turbo test images directory (environment PICSHOW_JPEG_TESTIMAGES, else the
// directory CMake was told), or empty when it does not exist.
std::filesystem::path JpegTestImagesDir();
