// The engine decodes every picture to 24-bit colour and never asks libjpeg to reduce it to a
// colour map. libjpeg's own quantizers (about 18 KB of code, reached only when a caller sets
// quantize_colors) are replaced by these, which fail as a library built without them would, so
// that the linker leaves them out of the engine, whose size is fixed.
#include <cstddef>
#include <cstdio>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>

void jinit_1pass_quantizer(j_decompress_ptr cinfo) { ERREXIT(cinfo, JERR_NOT_COMPILED); }
void jinit_2pass_quantizer(j_decompress_ptr cinfo) { ERREXIT(cinfo, JERR_NOT_COMPILED); }
}
