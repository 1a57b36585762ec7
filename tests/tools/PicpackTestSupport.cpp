/*
 * Makes the input files that picpack's tests work on and reads back the files picpack writes.
 * Pictures begin as packed RGB from a function of position, may be rearranged as a turned camera
 * would store them, and are encoded in memory; EXIF and WAVE data are put together byte by byte
 * with shared little-endian helpers. WriteTestFile puts such bytes on disk, usually in a
 * ScratchFolder that goes away with its owner. RunBuild and RunInspect call the command functions
 * directly with string streams, and ReadShow takes a written screensaver apart so that tests can
 * compare its parts.
 */
#include "PicpackTestSupport.h"

#include "TestExecutable.h"

#include "Commands.h"

#include <package/ByteSource.h>
#include <package/PictureRecord.h>
#include <package/ScreensaverPackage.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include <turbojpeg.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>

ScratchFolder::ScratchFolder() {
  // mkdtemp writes the unique name over the six X's, so the pattern must be a string of our own
  // that can be changed.
  std::string pattern = (fs::temp_directory_path() / "picpack-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do; a folder that cannot be removed stays behind.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

Rgb Quarters(int x, int y, int width, int height) {
  // Halves round down, so the middle of an odd size goes right or down: of 5 columns, 0 and 1 are
  // left, 2 to 4 right.
  bool right = x >= width / 2, bottom = y >= height / 2;
  if (!right && !bottom) return {255, 0, 0};
  if (right && !bottom) return {0, 255, 0};
  if (!right && bottom) return {0, 0, 255};
  return {255, 255, 255};
}

RgbPixels MakePixels(int width, int height, const PixelFunction& pixel) {
  RgbPixels out{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgb c = pixel(x, y, width, height);
      uint8_t* p = &out.bytes[(size_t(y) * width + x) * 3];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  }
  return out;
}

RgbPixels StoredForOrientation(const RgbPixels& upright, int orientation) {
  // Stored pixel (sx, sy) shows upright pixel (ux, uy); written from the camera's side, as the
  // inverse of the turn picpack makes.
  bool swap = orientation >= 5;
  // Orientations 5 to 8 lie on their side, so the stored width is the upright height.
  int w = swap ? upright.height : upright.width, h = swap ? upright.width : upright.height;
  RgbPixels stored{w, h, std::vector<uint8_t>(upright.bytes.size())};
  const int W = upright.width, H = upright.height;
  for (int sy = 0; sy < h; ++sy) {
    for (int sx = 0; sx < w; ++sx) {
      // Orientation 1 has no case and keeps this straight copy. For 6, an upright 4 x 2 picture is
      // stored as 2 x 4, and stored (0, 0) takes upright (3, 0), the top right corner.
      int ux = sx, uy = sy;
      switch (orientation) {
        case 2: ux = W - 1 - sx; break;
        case 3: ux = W - 1 - sx; uy = H - 1 - sy; break;
        case 4: uy = H - 1 - sy; break;
        case 5: ux = sy; uy = sx; break;
        case 6: ux = W - 1 - sy; uy = sx; break;  // stored top row is the right side
        case 7: ux = W - 1 - sy; uy = H - 1 - sx; break;
        case 8: ux = sy; uy = H - 1 - sx; break;  // stored top row is the left side
      }
      std::memcpy(&stored.bytes[(size_t(sy) * w + sx) * 3], &upright.bytes[(size_t(uy) * W + ux) * 3], 3);
    }
  }
  return stored;
}

namespace {

// Low byte first, as both the "II" TIFF block and RIFF sizes need.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, static_cast<uint16_t>(v));
  PutU16(out, static_cast<uint16_t>(v >> 16));
}
// One 12-byte TIFF directory entry. A 16-bit value such as the orientation belongs in the first
// two bytes of the value field, which is where a little-endian 32-bit write leaves it.
void PutEntry(std::vector<uint8_t>& out, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
  PutU16(out, tag);
  PutU16(out, type);
  PutU32(out, count);
  PutU32(out, value);
}

// An APP1 segment with a little-endian TIFF block: IFD0 with Orientation and a pointer to the
// EXIF IFD, which holds DateTimeOriginal.
std::vector<uint8_t> ExifSegment(int orientation, const std::string& date) {
  std::vector<uint8_t> tiff = {'I', 'I', 0x2A, 0};
  PutU32(tiff, 8);
  // Offsets count from the start of the TIFF header, not of the segment: 8 + 2 + 24 + 4 puts the
  // EXIF directory at 38, and 38 + 2 + 12 + 4 the date at 56. Adding an entry to either directory
  // moves what follows, so these sums must change with it.
  const uint32_t exifIfd = 8 + 2 + 2 * 12 + 4;
  const uint32_t dateAt = exifIfd + 2 + 12 + 4;
  PutU16(tiff, 2);
  // A picture given just a date has orientation 0 here, which is no EXIF value; 1, upright, is
  // written instead.
  PutEntry(tiff, 0x0112, 3, 1, static_cast<uint32_t>(orientation > 0 ? orientation : 1));
  PutEntry(tiff, 0x8769, 4, 1, exifIfd);
  PutU32(tiff, 0);
  PutU16(tiff, 1);
  PutEntry(tiff, 0x9003, 2, 20, dateAt);
  PutU32(tiff, 0);
  std::string text = date.empty() ? std::string(19, ' ') : date;
  // The entry promises 20 bytes, so the text is cut or padded to 19 and the closing zero added
  // after it.
  text.resize(19, ' ');
  tiff.insert(tiff.end(), text.begin(), text.end());
  tiff.push_back(0);
  std::vector<uint8_t> segment = {0xFF, 0xE1};
  // The length counts its own two bytes, the six of the Exif mark and the TIFF block, but not the
  // marker: 2 + 6 + 76 = 84. JPEG wants it high byte first, unlike the block inside.
  uint16_t length = static_cast<uint16_t>(2 + 6 + tiff.size());
  segment.push_back(static_cast<uint8_t>(length >> 8));
  segment.push_back(static_cast<uint8_t>(length));
  const char exif[6] = {'E', 'x', 'i', 'f', 0, 0};
  segment.insert(segment.end(), exif, exif + 6);
  segment.insert(segment.end(), tiff.begin(), tiff.end());
  return segment;
}

}  // namespace

std::vector<uint8_t> EncodeTestJpeg(const RgbPixels& pixels, int orientation,
                                    const std::string& dateTaken, int quality) {
  tjhandle handle = tjInitCompress();
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (tjCompress2(handle, pixels.bytes.data(), pixels.width, 0, pixels.height, TJPF_RGB, &buffer,
                  &size, TJSAMP_420, quality, 0) != 0) {
    throw std::runtime_error(tjGetErrorStr2(handle));
  }
  // TurboJPEG allocated the buffer, so the bytes are copied out before tjFree gives it back.
  std::vector<uint8_t> jpeg(buffer, buffer + size);
  tjFree(buffer);
  tjDestroy(handle);
  if (orientation > 0 || !dateTaken.empty()) {
    std::vector<uint8_t> segment = ExifSegment(orientation, dateTaken);
    // The first two bytes are the start-of-image marker, which must stay in front; the EXIF
    // segment goes right behind it.
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  }
  return jpeg;
}

std::vector<uint8_t> EncodeTestPng(int width, int height, const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> png;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        // The writer may deliver the file in several pieces, so each call appends.
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &png, width, height, 4, rgba.data(), width * 4);
  return png;
}

void WriteTestFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadTestFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> RiffChunk(const char* id, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> chunk(id, id + 4);
  PutU32(chunk, static_cast<uint32_t>(body.size()));
  chunk.insert(chunk.end(), body.begin(), body.end());
  // The pad byte is not counted in the size field: a body of 3 bytes has size 3 and makes a chunk
  // of 12.
  if (body.size() & 1) chunk.push_back(0);
  return chunk;
}

std::vector<uint8_t> RiffWave(const std::vector<std::vector<uint8_t>>& chunks) {
  std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
  for (const std::vector<uint8_t>& chunk : chunks) body.insert(body.end(), chunk.begin(), chunk.end());
  // The form name WAVE is part of the RIFF body, so the outer size counts it as well as the
  // chunks.
  return RiffChunk("RIFF", body);
}

std::vector<uint8_t> SilentPcmWave(size_t samples) {
  // PCM, 1 channel, 8000 Hz, 8000 bytes per second, 1-byte blocks, 8 bits.
  const std::vector<uint8_t> format = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0};
  // Samples of 8 bits are unsigned in WAVE, so silence is the middle value 0x80, not 0.
  return RiffWave({RiffChunk("fmt ", format), RiffChunk("data", std::vector<uint8_t>(samples, 0x80))});
}

fs::path WriteTestEngine(const ScratchFolder& folder) {
  std::vector<uint8_t> engine = MakeTestExecutable(
      {{u"FileDescription", u"PicShow screensaver"}, {u"InternalName", u"PicShow"}});
  engine.resize(ScreensaverPackageOffset, 0);
  fs::path path = folder / "PicShow.scr";
  WriteTestFile(path, engine);
  return path;
}

Rgb PixelAt(const Bitmap24& bitmap, int x, int y) {
  // Bytes lie blue, green, red in the bitmap, so they are turned round for Rgb.
  const uint8_t* p = bitmap.Row(y) + 3 * x;
  return {p[2], p[1], p[0]};
}

bool Near(Rgb a, Rgb b, int tolerance) {
  // The channels are promoted to int before subtracting, so a difference may be negative; a
  // difference equal to the tolerance still passes.
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

WrittenShow ReadShow(const fs::path& path) {
  FileByteSource source(path.string());
  WrittenShow show;
  show.settings = ReadSettingsText(source);
  show.preview = ReadPreviewBitmap(source);
  show.sound = ReadSound(source);
  std::vector<uint8_t> stream = ReadPictureStream(source);
  for (size_t offset = 0; offset < stream.size();) {
    PictureRecordSpan record = PictureRecordAt(stream.data(), stream.size(), offset);
    // A record may start with a header of its own before the JPEG; it is left out here, so tests
    // compare plain JPEG bytes either way.
    size_t skip = HasJfifRecordHeader(record.body, record.size) ? PictureRecordHeaderSize : 0;
    show.jpegs.emplace_back(record.body + skip, record.body + record.size);
    offset = record.nextOffset;
  }
  return show;
}

int RunBuild(const std::vector<std::string>& args, std::string* err) {
  std::ostringstream out, errors;
  int code = RunBuildCommand(args, out, errors);
  // Set after success too, so a test can check that nothing was printed. Standard output is
  // dropped.
  if (err) *err = errors.str();
  return code;
}

int RunInspect(const std::string& path, std::string& report) {
  std::ostringstream text, err;
  int code = RunInspectCommand({path}, text, err);
  // Standard output comes first and errors after it, whatever order they were printed in.
  report = text.str() + err.str();
  return code;
}
