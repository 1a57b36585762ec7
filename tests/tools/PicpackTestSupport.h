#pragma once
// Fixtures for the picpack tests, made on the fly: a scratch folder, pictures with known pixels
// (JPEG with EXIF orientation and date, PNG with alpha), a stand-in engine, and readers of what
// picpack wrote.
#include <base/Bitmap24.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& Path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / fs::u8path(name); }

 private:
  fs::path path_;
};

struct Rgb {
  uint8_t r, g, b;
};

// Pixels as a function of position.
using PixelFunction = std::function<Rgb(int x, int y, int width, int height)>;

// Red, green, blue and white quarters (top left, top right, bottom left, bottom right).
Rgb Quarters(int x, int y, int width, int height);

// RGB pixels, tightly packed.
struct RgbPixels {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;
};
RgbPixels MakePixels(int width, int height, const PixelFunction& pixel);
// The same pixels as stored by a camera that records orientation `orientation` (1 to 8): the
// stored picture that, turned as EXIF orientation says, gives `upright`.
RgbPixels StoredForOrientation(const RgbPixels& upright, int orientation);

// A baseline JPEG (4:2:0) of the pixels, with an EXIF block when orientation or date is given.
std::vector<uint8_t> EncodeTestJpeg(const RgbPixels& pixels, int orientation = 0,
                                    const std::string& dateTaken = "", int quality = 95);
// A PNG of RGBA pixels.
std::vector<uint8_t> EncodeTestPng(int width, int height, const std::vector<uint8_t>& rgba);

void WriteTestFile(const fs::path& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadTestFile(const fs::path& path);

// A RIFF chunk: id, size, body and the pad byte that keeps the next chunk on an even offset.
std::vector<uint8_t> RiffChunk(const char* id, const std::vector<uint8_t>& body);
// A RIFF WAVE file of these chunks (each whole, as RiffChunk makes them).
std::vector<uint8_t> RiffWave(const std::vector<std::vector<uint8_t>>& chunks);
// A playable WAVE file: `samples` samples of silence, 8-bit mono PCM at 8000 Hz.
std::vector<uint8_t> SilentPcmWave(size_t samples);

// A stand-in for the engine executable: a small 64-bit Windows program with the engine's version
// resource, padded to the engine's size.
fs::path WriteTestEngine(const ScratchFolder& folder);

// The pixel at (x, y) of a decoded picture, as R, G, B.
Rgb PixelAt(const Bitmap24& bitmap, int x, int y);
bool Near(Rgb a, Rgb b, int tolerance);

// What a written screensaver holds, read back with the engine's own readers.
struct WrittenShow {
  std::string settings;
  std::vector<uint8_t> preview;
  std::vector<uint8_t> sound;
  std::vector<std::vector<uint8_t>> jpegs;  // each record's JPEG, in file order
};
WrittenShow ReadShow(const fs::path& path);

// Runs picpack's build with these arguments (engine and output included); returns the exit
// code, with what it printed to standard error in `err`.
int RunBuild(const std::vector<std::string>& args, std::string* err = nullptr);

// Runs picpack inspect on a file; returns the exit code, with everything it printed in `report`.
int RunInspect(const std::string& path, std::string& report);
