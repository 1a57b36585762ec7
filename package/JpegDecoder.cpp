#include <package/JpegDecoder.h>

#include <base/AppError.h>
#include <package/PictureScaling.h>

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <utility>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports failures by calling error_exit, which must not return. Here it longjmps back
// into the small decode steps below. Those steps keep only plain C data in their frames, so the
// jump skips no destructor; the C++ side (allocation, the exception) runs outside them.

namespace {

// Upper bound for libjpeg's own working memory: the coefficient buffers of multi-scan files,
// which it sizes before reading any scan, so a file needing more is refused before the work.
// 96 MiB holds a progressive photo of 16 megapixels with full-resolution colour (4:4:4), 25 with
// 4:2:2, 33 with 4:2:0 and 50 in grey (the largest real one measured, 17.9 megapixels at 4:2:2,
// needs 72 MB).
constexpr long MaxDecoderMemory = 96L << 20;
// Scanlines requested per libjpeg call.
constexpr int RowsPerRead = JpegRowsPerRead;

struct ErrorManager {
  jpeg_error_mgr standard;
  std::jmp_buf jump;
};

struct Decoder {
  jpeg_decompress_struct info;
  ErrorManager error;
  jpeg_source_mgr source;
  jpeg_progress_mgr progress;
  bool cmyk;            // output is CMYK, converted to BGR here
  bool invertedCmyk;    // Adobe files store CMYK inverted
  JDIMENSION outputWidth;   // the picture's size after DCT scaling
  JDIMENSION outputHeight;
};

void JumpOut(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings and traces stay silent: the saver has no console.
void IgnoreMessage(j_common_ptr, int) {}
void IgnoreOutput(j_common_ptr) {}
void NoMessageText(j_common_ptr, char* buffer) { buffer[0] = '\0'; }
void ResetErrors(j_common_ptr info) {
  info->err->num_warnings = 0;
  info->err->msg_code = 0;
}

// The error manager set up here instead of by jpeg_std_error: no message is ever formatted, so
// libjpeg's message texts and the printf family they need stay out of the programs (the engine
// must fit before its package).
void SetUpErrors(ErrorManager& error) {
  error.standard = jpeg_error_mgr{};
  error.standard.error_exit = JumpOut;
  error.standard.emit_message = IgnoreMessage;
  error.standard.output_message = IgnoreOutput;
  error.standard.format_message = NoMessageText;
  error.standard.reset_error_mgr = ResetErrors;
}

// libjpeg calls its progress monitor before each step of reading a multi-scan file, so a scan
// over the budget is refused before its data is decoded.
void StopOverScanBudget(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  const uint64_t pixels = static_cast<uint64_t>(decompress->image_width) * decompress->image_height;
  if (!WithinJpegScanBudget(static_cast<uint64_t>(decompress->input_scan_number), pixels)) {
    JumpOut(info);
  }
}

// The source is the whole JPEG in memory. Running out of data is a failure, instead of
// libjpeg's usual warning and made-up end of image, so a truncated picture is never shown.
void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}
boolean FillInput(j_decompress_ptr info) {
  ERREXIT(info, JERR_INPUT_EOF);
  return FALSE;
}
void SkipInput(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* source = info->src;
  if (static_cast<unsigned long>(count) > source->bytes_in_buffer) ERREXIT(info, JERR_INPUT_EOF);
  source->next_input_byte += count;
  source->bytes_in_buffer -= static_cast<size_t>(count);
}

#ifdef JCS_EXTENSIONS
constexpr J_COLOR_SPACE BgrOutput = JCS_EXT_BGR;
#else
constexpr J_COLOR_SPACE BgrOutput = JCS_RGB;  // swapped to BGR after each read
#endif

// Sets up libjpeg and reads the headers. Returns false on any libjpeg failure.
bool ReadHeader(Decoder& d, const uint8_t* data, size_t size) {
  SetUpErrors(d.error);
  d.info.err = &d.error.standard;
  if (setjmp(d.error.jump)) return false;

  jpeg_create_decompress(&d.info);
  d.info.mem->max_memory_to_use = MaxDecoderMemory;
  d.source.next_input_byte = data;
  d.source.bytes_in_buffer = size;
  d.source.init_source = InitSource;
  d.source.fill_input_buffer = FillInput;
  d.source.skip_input_data = SkipInput;
  d.source.resync_to_restart = jpeg_resync_to_restart;
  d.source.term_source = TermSource;
  d.info.src = &d.source;
  d.progress.progress_monitor = StopOverScanBudget;
  d.info.progress = &d.progress;

  jpeg_read_header(&d.info, TRUE);
  if (d.info.data_precision != 8) return false;
  switch (d.info.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
      d.info.out_color_space = BgrOutput;
      d.cmyk = false;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      d.info.out_color_space = JCS_CMYK;
      d.cmyk = true;
      d.invertedCmyk = d.info.saw_Adobe_marker;
      break;
    default:
      return false;
  }
  return true;
}

uint8_t CmykChannel(unsigned ink, unsigned black, bool inverted) {
  // Inverted files hold 255 - ink, so the stored values are already the light left over.
  if (!inverted) {
    ink = 255 - ink;
    black = 255 - black;
  }
  return static_cast<uint8_t>((ink * black + 127) / 255);
}

void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    bgr[0] = CmykChannel(cmyk[2], cmyk[3], inverted);
    bgr[1] = CmykChannel(cmyk[1], cmyk[3], inverted);
    bgr[2] = CmykChannel(cmyk[0], cmyk[3], inverted);
  }
}

// Decodes every scanline where the sink says. CMYK rows pass through `cmykRows` (RowsPerRead
// rows of width * 4 bytes). Returns false on any libjpeg failure.
bool DecodeRows(Decoder& d, JpegRowSink& sink, uint8_t* cmykRows) {
  if (setjmp(d.error.jump)) return false;

  jpeg_start_decompress(&d.info);
  if (d.info.output_width != d.outputWidth || d.info.output_height != d.outputHeight ||
      d.info.output_components != (d.cmyk ? 4 : 3)) {
    return false;
  }
  const JDIMENSION width = d.info.output_width;
  JSAMPROW rows[RowsPerRead];
  while (d.info.output_scanline < d.info.output_height) {
    const JDIMENSION first = d.info.output_scanline;
    JDIMENSION wanted = d.info.output_height - first;
    if (wanted > RowsPerRead) wanted = RowsPerRead;
    for (JDIMENSION i = 0; i < wanted; ++i) {
      rows[i] = d.cmyk ? cmykRows + static_cast<size_t>(i) * width * 4
                       : sink.RowAt(static_cast<int>(first + i));
    }
    JDIMENSION got = jpeg_read_scanlines(&d.info, rows, wanted);
    if (got == 0) return false;
    for (JDIMENSION i = 0; i < got; ++i) {
      uint8_t* row = sink.RowAt(static_cast<int>(first + i));
      if (d.cmyk) {
        CmykToBgr(rows[i], row, width, d.invertedCmyk);
      } else if (BgrOutput == JCS_RGB) {
        for (JDIMENSION x = 0; x < width; ++x) std::swap(row[3 * x], row[3 * x + 2]);
      }
    }
    sink.RowsDone(static_cast<int>(first + got));
  }
  return true;
}

// The rows straight into a bitmap of the decoded size.
class BitmapSink final : public JpegRowSink {
 public:
  void Start(int width, int height) override { bitmap.ResizeForOverwrite(width, height); }
  uint8_t* RowAt(int y) override { return bitmap.Row(y); }
  void RowsDone(int) override {}
  Bitmap24 bitmap;
};

// Frees libjpeg's memory on every path out of DecodeJpeg.
struct DecoderCleanup {
  Decoder& d;
  ~DecoderCleanup() { jpeg_destroy_decompress(&d.info); }
};

// Reads the headers of a picture the decoder accepts, and its size; fails otherwise.
PictureSize ReadAcceptedHeader(Decoder& d, const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0 || !ReadHeader(d, data, size)) {
    throw AppError(UnrecognizedJpegStream);
  }
  const uint64_t width = d.info.image_width;
  const uint64_t height = d.info.image_height;
  if (width == 0 || height == 0 || width * height > MaxJpegPixels) {
    throw AppError(UnrecognizedJpegStream);
  }
  return PictureSize{static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace

bool WithinJpegScanBudget(uint64_t scans, uint64_t pixels) {
  return scans <= MaxJpegScans && scans * pixels <= MaxJpegScanPixels;
}

PictureSize ReadJpegSize(const uint8_t* data, size_t size) {
  Decoder d{};  // zeroed, so destroying it is safe even when creation failed
  DecoderCleanup cleanup{d};
  return ReadAcceptedHeader(d, data, size);
}

Bitmap24 DecodeJpeg(const uint8_t* data, size_t size, int fitWidth, int fitHeight) {
  BitmapSink sink;
  DecodeJpegRows(data, size, fitWidth, fitHeight, sink);
  // Every row is written by the decoder, so the buffer is not zero-filled first.
  sink.bitmap.ClearRowPadding();
  return std::move(sink.bitmap);
}

void DecodeJpegRows(const uint8_t* data, size_t size, int fitWidth, int fitHeight,
                    JpegRowSink& sink) {
  Decoder d{};  // zeroed, so destroying it is safe even when creation failed
  DecoderCleanup cleanup{d};
  const PictureSize picture = ReadAcceptedHeader(d, data, size);
  const int width = picture.width;
  const int height = picture.height;

  // Reduced while decoding, never below the size asked for.
  const int eighths = ChooseDctScale(width, height, fitWidth, fitHeight);
  d.info.scale_num = static_cast<unsigned int>(eighths);
  d.info.scale_denom = DctScaleDenominator;
  d.outputWidth = static_cast<JDIMENSION>(DctScaledSize(width, eighths));
  d.outputHeight = static_cast<JDIMENSION>(DctScaledSize(height, eighths));

  sink.Start(static_cast<int>(d.outputWidth), static_cast<int>(d.outputHeight));
  std::vector<uint8_t> cmykRows;
  if (d.cmyk) cmykRows.resize(static_cast<size_t>(d.outputWidth) * 4 * RowsPerRead);
  if (!DecodeRows(d, sink, cmykRows.data())) throw AppError(UnrecognizedJpegStream);
}
