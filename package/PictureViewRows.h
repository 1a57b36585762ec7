#pragma once
// What DrawPictureView (PictureView.cpp) shares with its row kernels for the vector instruction
// sets (PictureViewRows.cpp, optimised for speed even in the engine's size-optimised build): the
// fixed-point values of the source rows blended across, the per-column plan the kernels read,
// and the kernels themselves. Not for other use.
#include <cstddef>
#include <cstdint>

#include <package/PictureView.h>

// The vector kernels are GCC's: its flatten compiles the one generic loop of each instruction set
// with that set's primitives inlined, which clang (the fuzz build) refuses for a loop without the
// set's target. Elsewhere the plain code draws.
#if defined(__SSE2__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(PICSHOW_PICTURE_VIEW_PLAIN)
#define PICSHOW_PICTURE_VIEW_SIMD 1
#endif

namespace picture_view {

// A source row is blended across with the next pixel's weight in 256ths: each value is the exact
// sum a * (256 - w) + b * w in 1/256ths of a level, plus half a level in advance so that the
// result of the vertical blend needs only a shift to be rounded; at most 255 * 256 + 128, an
// unsigned 16-bit lane. A row keeps 4 values a pixel: B, G, R and one unused.
constexpr int ColumnWeightBits = 8;
constexpr int HalfLevel = 1 << (ColumnWeightBits - 1);
// Two such rows are blended down with the lower row's weight w in 1/65536ths: the high halves of
// the upper value times 65536 - w and the lower one times w (SSE2's pmulhuw), added. A weight of
// nothing blends a row with itself, half and half, 65536 not fitting the lane.
constexpr int RowWeightBits = 16;
struct RowWeights {
  int upper, lower;
};
constexpr RowWeights RowWeightsOf(int w) {
  return w ? RowWeights{(1 << RowWeightBits) - w, w} : RowWeights{1 << 15, 1 << 15};
}

// Four output pixels as SSSE3 and AVX2 blend them across: two pairs, each from 16 source bytes
// loaded at its `base` (the group's first pixel when all four pixels lie within 16 bytes, which
// AVX2 loads once, else the pair's first; less where that would read past the row's end), with
// the pshufb that puts each channel's two bytes (a pixel's and the next one's) side by side and
// their pmaddubsw weights: 256 - w and w, or 128 and 128 of the pixel itself for w = 0, 256 not
// being a byte.
struct Group {
  int32_t base[2];
  uint8_t shuffle[32];
  uint8_t weights[32];
};

// What the row kernels read of a frame's columns: per output pixel the byte offset of its first
// source pixel in a row and four times the next pixel's weight (for SSE2 and the plain code),
// and the groups.
struct Columns {
  const int32_t* offsets;
  const int16_t* weights;
  const Group* groups;
};

// Work for the row kernels of a vector instruction set, over chunks of eight output pixels (two
// groups) from chunk `from` up to `to`: source row 0 blended across into row 0; or rows `prev`
// and 0 blended down into output row 0; or, with two source rows, both: source rows 0 and 1
// blended across into rows 0 (unless none is given: no later output row needs it) and 1, output
// row 0 blended from `prev` and row 0 and output row 1 from rows 0 and 1, the new rows' values
// kept in registers between the two (not for SSE2, whose blend across from each pixel's own
// offset leaves little to share). Output pixels are of `bytes` bytes: 3, or 4 whose fourth byte
// gets what the unused value gives; pixels of 3 bytes are stored a little wider, so an output
// row needs three pixels of room past the chunks, written afterwards. Two-row work also asks for
// the two source rows `ahead` (those the next such work will need) a little at a time, as the
// processor's own prefetching would only once it had missed the start of each of their pages,
// and for its output rows a little ahead.
struct RowWork {
  const uint8_t* source[2];
  const uint16_t* prev;
  uint16_t* rows[2];
  int weight[2];  // of the lower row, for each output row
  uint8_t* out[2];
  int from, to, bytes;
  const uint8_t* ahead[2];
};

#ifdef PICSHOW_PICTURE_VIEW_SIMD
// The best code the processor has.
PictureViewCode ProcessorCode();
// Does `work` with the row kernels of `code`, SSE2 or better.
void DoRowWork(PictureViewCode code, const RowWork& work, const Columns& columns);
#endif

}  // namespace picture_view
