#pragma once
// One picture made ready for the engine: a JPEG the engine decodes, upright, no larger than the
// show's fit box. A JPEG that already is that is kept byte for byte; a turned one is turned
// losslessly when its size allows it; anything else is decoded (libjpeg-turbo scaling near the
// target size), resampled, flattened onto the background and encoded again.
#include "JpegFrame.h"

#include <base/Bitmap24.h>
#include <package/JpegDecoder.h>

#include <cstdint>
#include <string>
#include <vector>

struct ConvertOptions {
  int fitWidth = 0;   // 0: no fit box, pictures keep their size
  int fitHeight = 0;
  int quality = 90;   // JPEG quality of pictures that are encoded again
  // The most pixels a picture may have to be read at all, fitted or not: decoding one costs
  // memory in proportion (--max-pixels).
  uint64_t maxPixels = MaxJpegPixels;
  uint8_t background[3] = {0, 0, 0};  // R, G, B under transparent pixels
  // Messages name the program and its options on the command line ("--max-pixels raises the
  // limit"); a window's messages name neither.
  bool commandLine = true;
};

enum class PictureHandling {
  Kept,       // the file's bytes, unchanged
  Turned,     // lossless transform of the JPEG (EXIF orientation applied)
  Encoded,    // decoded, changed and encoded again
};

struct PreparedPicture {
  std::vector<uint8_t> jpeg;  // the record's JPEG stream
  int width = 0;              // its pixel size
  int height = 0;
  PictureHandling handling = PictureHandling::Kept;
};

// Turns a picture file's bytes into the JPEG to store. Fails with AppError saying what is wrong
// with the picture (the caller adds the file's name); a JPEG with more scans, or more scan work,
// than the engine decodes (MaxJpegScans, MaxJpegScanPixels) is refused from its scan count before
// any decoding.
PreparedPicture PreparePicture(const std::vector<uint8_t>& file, const ConvertOptions& options);

// Thrown by ReadPictureHeader when the bytes given end before the header does.
struct PictureHeaderIncomplete {};

struct PictureHeader {
  int width = 0;
  int height = 0;
  uint64_t decodeBytes = 0;  // the most memory that making the picture takes
};

// What a picture file's first bytes say: its pixel size, checked cheaply without decoding (its
// kind is one picpack reads, it has pixels, no more than options.maxPixels, and at the size it
// would be stored it is not more than the engine shows), and what decoding it will cost.
// `start` is the file's beginning; `complete` says it is the whole file. Fails with AppError
// saying what is wrong, or with PictureHeaderIncomplete when the header reaches past an
// incomplete start.
PictureHeader ReadPictureHeader(const std::vector<uint8_t>& start, bool complete,
                                const ConvertOptions& options);

// ReadPictureHeader's checks and costs for a JPEG whose frame header was found (ReadJpegFrame),
// wherever in the file it is.
PictureHeader JpegPictureHeader(const JpegFrame& frame, const ConvertOptions& options);

// The largest size of the same aspect ratio that fits in the box, never larger than the picture
// itself and at least 1 x 1.
void FitInside(int width, int height, int boxWidth, int boxHeight, int& fitWidth, int& fitHeight);

// A BGR bitmap of the JPEG (or of a decoded picture) shrunk to fit the size, centred on black
// (the preview, the setup logo).
Bitmap24 ShrunkPicture(const std::vector<uint8_t>& jpeg, int width, int height);
Bitmap24 ShrunkPicture(const Bitmap24& picture, int width, int height);

// A BGR bitmap of exactly width x height that the picture covers: scaled, keeping its aspect
// ratio, until it fills the frame in both directions, and the overhang cut off evenly on both
// sides (the setup logo).
Bitmap24 CoveringPicture(const Bitmap24& picture, int width, int height);

// Parses "WxH" (e.g. 3840x2160); fails on anything else.
void ParseFitBox(const std::string& text, int& width, int& height);
