#pragma once
// Bringing a picture to the size it is shown at: the JPEG decoder can reduce a picture by 1/8 to
// 8/8 while decoding (DCT scaling), which is far cheaper than decoding it whole; an area-averaging
// resampler then makes the exact size, and a smooth one also enlarges.
#include <base/Bitmap24.h>

#include <cstdint>

// Eighths: the decoder scales a picture by n/8 for n from 1 to 8.
inline constexpr int DctScaleDenominator = 8;

// The size a picture of `size` pixels has when decoded at n/8: rounded up, as the decoder does.
int DctScaledSize(int size, int eighths);

// The smallest n/8 at which a picture of pictureWidth x pictureHeight is still at least
// shownWidth x shownHeight in both directions; 8 (full size) for a picture smaller than that in
// either direction, or for sizes that are not positive.
int ChooseDctScale(int pictureWidth, int pictureHeight, int shownWidth, int shownHeight);

// The picture resampled to width x height: each new pixel is the mean of the source area it
// covers, weighted by how much of each source pixel lies in it (a box filter), which serves both
// reducing and enlarging. An empty size gives an empty bitmap.
Bitmap24 ResampleArea(const Bitmap24& source, int width, int height);

// The part of a resized picture that is kept: width x height pixels from (left, top) of the
// picture brought to scaledWidth x scaledHeight. The part lies within the scaled picture.
struct ScaledPart {
  int scaledWidth = 0;
  int scaledHeight = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The part of the picture resized to the part's scaled size, computed for the kept pixels only.
// Along an axis that shrinks (or keeps its size) each new pixel is the area mean, as in
// ResampleArea; along an axis that grows it is the linear blend of the two source pixels nearest
// to its centre (a triangle filter), so that an enlarged picture shows no blocks. An empty part
// gives an empty bitmap.
Bitmap24 ResampleSmooth(const Bitmap24& source, const ScaledPart& part);

// A JPEG decoded at the smallest DCT scale still covering the part's scaled size and brought to
// the part: with smooth, what ResampleSmooth makes of the decoded picture, otherwise (a part
// that is the whole scaled picture) what ResampleArea makes; pixel for pixel the same, but made
// as the rows are decoded, so that only a few decoded rows are ever in memory, not the whole
// decoded picture. Fails as DecodeJpeg fails.
Bitmap24 DecodeJpegResampled(const uint8_t* data, size_t size, const ScaledPart& part, bool smooth);
