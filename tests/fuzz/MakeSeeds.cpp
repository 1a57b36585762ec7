// Writes the starting inputs of the fuzz targets, one folder per target, from the project's own
// package writers, small JPEGs of every kind the decoder reads, libjpeg-turbo's test images, a
// small executable with a version resource, and small pictures of every format picpack reads.
// Usage: make_fuzz_seeds DIR
#include <package/PackageWriter.h>
#include <package/ScreensaverPackage.h>
#include <package/SetupPackage.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <png.h>

#include "../package/TestExecutable.h"
#include "../package/TestJpeg.h"
#include "../tools/PictureTestPng.h"

namespace {

namespace fs = std::filesystem;

// The folder is made on demand, and one that already exists is no error, so many seeds can go into
// the same folder. Binary mode keeps line feeds inside the bytes from being translated on Windows.
// A file of the same name is replaced.
void Write(const fs::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The characters go out as they are, with no NUL behind them and no change of line ends.
void Write(const fs::path& dir, const std::string& name, const std::string& text) {
  Write(dir, name, std::vector<uint8_t>(text.begin(), text.end()));
}

struct NamedJpeg {
  std::string name;
  std::vector<uint8_t> bytes;
};

// The order matters: main takes entries 0, 1, 2 and 4 by position for its packages, so the made
// pictures come first and the files from disk are appended behind them.
std::vector<NamedJpeg> Jpegs() {
  const Bitmap24 picture = MakeTestPicture(24, 16);
  std::vector<NamedJpeg> jpegs = {
      {"color.jpg", EncodeJpeg(picture, JpegKind::Color, 75)},
      {"progressive.jpg", EncodeJpeg(picture, JpegKind::Progressive, 75)},
      {"gray.jpg", EncodeJpeg(picture, JpegKind::Gray, 75)},
      {"progressive-gray.jpg", EncodeJpeg(picture, JpegKind::ProgressiveGray, 75)},
      {"adobe-cmyk.jpg", EncodeJpeg(picture, JpegKind::AdobeCmyk, 75)},
      {"plain-cmyk.jpg", EncodeJpeg(picture, JpegKind::PlainCmyk, 75)},
      {"ycck.jpg", EncodeJpeg(picture, JpegKind::Ycck, 75)},
  };
  const fs::path images = JpegTestImagesDir();
  for (const char* name : {"testorig.jpg", "testimgint.jpg", "testimgari.jpg"}) {
    std::error_code error;
    // The overload with an error code returns false instead of throwing, so a missing folder or
    // picture only means fewer seeds.
    if (!images.empty() && fs::exists(images / name, error)) {
      jpegs.push_back({name, ReadFileBytes(images / name)});
    }
  }
  return jpegs;
}

// Needs at least one picture, as the count written is that of the last picture's index: 3 pictures
// give "2". The fields alternate with n, so neighbouring pictures differ: picture 0 gets "0",
// "01", "1", "0", and picture 1 gets "1", "02", "0", "7". The remainder keeps the fifth value
// below 42.
SettingsTextOptions Settings(int pictures) {
  SettingsTextOptions options;
  options.count = std::to_string(pictures - 1);
  options.backgroundColor = "clNavy";
  options.caption = "Holiday";
  for (int n = 0; n < pictures; ++n) {
    options.pictures.push_back({"p" + std::to_string(n), n % 2 ? "1" : "0",
                                "0" + std::to_string(n + 1), n % 2 ? "0" : "1",
                                std::to_string(n * 7 % 42), "Picture " + std::to_string(n)});
  }
  return options;
}

// A playable WAVE file: four samples of 8-bit mono PCM at 8000 Hz.
std::vector<uint8_t> SilentPcmWave() {
  // The sizes must agree with the samples added below. RIFF counts all behind its first 8 bytes,
  // 36 of header and 4 of data, so 40 for a file of 48 bytes. 0x40, 0x1F is 8000, low byte first,
  // and stands twice because at one byte per sample the byte rate equals the sample rate.
  std::vector<uint8_t> wave = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                               1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0};
  // Samples of 8 bits are unsigned, so silence is the middle value 0x80 and not 0.
  wave.insert(wave.end(), 4, 0x80);
  return wave;
}

// An MP3 as players keep them: an ID3v2 tag, silent MPEG-1 layer III frames (128 kbit/s,
// 44100 Hz, joint stereo; the second padded), an APEv2 footer and an ID3v1 tag.
std::vector<uint8_t> SilentMp3() {
  // The tag's size field, 4, counts only what follows its 10-byte header, here the four letters
  // TIT2.
  std::vector<uint8_t> mp3 = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 4, 'T', 'I', 'T', '2'};
  for (uint8_t padding : {0, 2, 0}) {
    // A frame takes 144 * 128000 / 44100 = 417.96 bytes, rounded down to 417, and a padded one
    // takes one more. The loop's value 2 is the padding bit itself, which goes into the third
    // header byte below. Length and bit must agree, or the next frame header is not where a reader
    // looks for it.
    std::vector<uint8_t> frame(padding ? 418 : 417, 0);
    frame[0] = 0xFF;
    frame[1] = 0xFB;
    frame[2] = static_cast<uint8_t>(0x90 | padding);
    frame[3] = 0x44;
    mp3.insert(mp3.end(), frame.begin(), frame.end());
  }
  // The version is 0x07D0 = 2000 and the size 32 covers the footer alone, as the tag holds no
  // items. The entries not listed are zero.
  const uint8_t ape[32] = {'A', 'P', 'E', 'T', 'A', 'G', 'E', 'X', 0xD0, 0x07, 0, 0, 32, 0, 0, 0};
  mp3.insert(mp3.end(), ape, ape + 32);
  // An ID3v1 tag is the last 128 bytes of a file, 3 letters and 125 more, so nothing may be
  // appended after it.
  mp3.insert(mp3.end(), {'T', 'A', 'G'});
  mp3.insert(mp3.end(), 125, 0);
  return mp3;
}

void PutLittle16(std::vector<uint8_t>& out, unsigned value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Highest byte first, as Photoshop files want it: value 8 in 2 bytes gives 0, 8. At most 4 bytes
// may be asked for, since a 32-bit value can't be shifted further.
void PutBig(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The picture's pixels as R, G, B rows.
std::vector<uint8_t> RgbOf(const Bitmap24& picture) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // Bitmap24 keeps its pixels as blue, green, red, so the order is turned round here. Going
      // through Row leaves out any padding at the end of a row.
      const uint8_t* bgr = picture.Row(y) + 3 * x;
      rgb.insert(rgb.end(), {bgr[2], bgr[1], bgr[0]});
    }
  }
  return rgb;
}

// A GIF of the picture in a palette of 3-3-2 bits, its first colour transparent. The LZW codes
// stay 9 bits wide: the table is cleared before it grows past them.
std::vector<uint8_t> EncodeGif(const Bitmap24& picture) {
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
  PutLittle16(gif, unsigned(picture.width));
  PutLittle16(gif, unsigned(picture.height));
  // 0xF7 announces a global palette of 256 colours, so exactly 768 palette bytes must follow the
  // two zeros.
  gif.insert(gif.end(), {0xF7, 0, 0});
  for (int i = 0; i < 256; ++i) {
    // The index is read as bits rrrgggbb and each part is stretched to 0 to 255. Index 0xE3 has
    // red 7, green 0 and blue 3, which gives 255, 0, 255. The pixel codes below pack their colours
    // the same way.
    gif.insert(gif.end(), {uint8_t((i >> 5) * 255 / 7), uint8_t(((i >> 2) & 7) * 255 / 7), uint8_t((i & 3) * 85)});
  }
  // First the graphic control block, whose flag 1 makes colour index 0 transparent, then the start
  // of the image descriptor at position 0, 0.
  gif.insert(gif.end(), {0x21, 0xF9, 4, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0});
  PutLittle16(gif, unsigned(picture.width));
  PutLittle16(gif, unsigned(picture.height));
  // No local palette and no interlacing, then the minimum code size of 8. That size makes 256 the
  // clear code and 257 the end code, and the first codes 9 bits wide.
  gif.insert(gif.end(), {0, 8});
  std::vector<uint8_t> codes;
  uint32_t bits = 0;
  int count = 0, sinceClear = 0;
  // Codes are packed from the lowest bit up. At most 7 bits are left over from earlier, so a call
  // completes one or two bytes. The first code, 256, gives the byte 0 and leaves a single 1 bit
  // waiting.
  auto put = [&](unsigned code) {
    bits |= code << count;
    for (count += 9; count >= 8; count -= 8, bits >>= 8) codes.push_back(static_cast<uint8_t>(bits));
  };
  put(256);
  const std::vector<uint8_t> rgb = RgbOf(picture);
  for (size_t i = 0; i < rgb.size(); i += 3) {
    // A decoder adds a table entry for each code after the first one behind a clear, starting at
    // 258, and widens its codes once the 9-bit range is used up. At most 250 codes stand between
    // two clears, so the entries end at 506, below 511. A much larger limit would make the decoder
    // read wider codes than are written here.
    if (++sinceClear == 250) {
      put(256);
      sinceClear = 0;
    }
    put(unsigned((rgb[i] >> 5) << 5 | (rgb[i + 1] >> 5) << 2 | rgb[i + 2] >> 6));
  }
  put(257);
  // The last bits fill only part of a byte, and without this the end code would be cut off.
  if (count > 0) codes.push_back(static_cast<uint8_t>(bits));
  // GIF data comes in blocks with a length byte in front, so none can exceed 255 bytes. The zero
  // written after the loop ends the chain, and 0x3B ends the file.
  for (size_t at = 0; at < codes.size(); at += 255) {
    const size_t length = std::min<size_t>(255, codes.size() - at);
    gif.push_back(static_cast<uint8_t>(length));
    gif.insert(gif.end(), codes.begin() + long(at), codes.begin() + long(at + length));
  }
  gif.insert(gif.end(), {0, 0x3B});
  return gif;
}

// An uncompressed 24-bit TGA, rows from the top.
std::vector<uint8_t> EncodeTga(const Bitmap24& picture) {
  std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  PutLittle16(tga, unsigned(picture.width));
  PutLittle16(tga, unsigned(picture.height));
  // 0x20 marks the first row as the top one. TGA stores blue, green, red as Bitmap24 does, so the
  // rows are copied unswapped, without their padding.
  tga.insert(tga.end(), {24, 0x20});
  for (int y = 0; y < picture.height; ++y) {
    tga.insert(tga.end(), picture.Row(y), picture.Row(y) + 3 * picture.width);
  }
  return tga;
}

// An 8-bit RGB Photoshop file without layers: its channels one after the other, uncompressed.
std::vector<uint8_t> EncodePsd(const Bitmap24& picture) {
  std::vector<uint8_t> psd = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3};
  // Photoshop puts the height before the width, unlike the other formats here.
  PutBig(psd, uint32_t(picture.height), 4);
  PutBig(psd, uint32_t(picture.width), 4);
  PutBig(psd, 8, 2);
  PutBig(psd, 3, 2);
  psd.insert(psd.end(), 14, 0);  // no colour table, resources, layers; raw pixels
  const std::vector<uint8_t> rgb = RgbOf(picture);
  for (int c = 0; c < 3; ++c) {
    // Each pass takes every third byte, so all reds come first, then the greens, then the blues:
    // 48 bytes each for an 8 x 6 picture.
    for (size_t i = size_t(c); i < rgb.size(); i += 3) psd.push_back(rgb[i]);
  }
  return psd;
}

std::vector<uint8_t> EncodePpm(const Bitmap24& picture) {
  // Exactly one whitespace character may follow the 255, as the pixel bytes begin right behind it.
  const std::string head = "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
  std::vector<uint8_t> ppm(head.begin(), head.end());
  const std::vector<uint8_t> rgb = RgbOf(picture);
  ppm.insert(ppm.end(), rgb.begin(), rgb.end());
  return ppm;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const fs::path dir = argv[1];
  const std::vector<NamedJpeg> jpegs = Jpegs();
  for (const NamedJpeg& jpeg : jpegs) Write(dir / "jpeg", jpeg.name, jpeg.bytes);

  Write(dir / "settings", "written.ini", BuildSettingsText(Settings(3)));
  // Each oddity is one a reader of settings must get past, such as text before the first section,
  // a key without a value, a section repeated in other case and a header that never closes.
  Write(dir / "settings", "quirks.ini",
        "junk before\r\n[ header ]\r\ncount = 0x2\r\n[GLOBALSET]\r\nBACKGROUNDCOLOR=$00FF00\r\n"
        "CAPTION=\"quoted\"\r\nSOUND=sound.wav\r\n[Image0]\r\nWAIT\r\nWAIT=-1\r\nSIZE=0\r\n"
        "TRANSITION=41\r\n[image0]\r\nLOCAL=1\r\n[Image1]\r\nTRANSITION=abc\r\n[Image2");

  // The same object is changed step by step further down, so each package must be written before
  // the next change.
  PackageContents contents;
  contents.previewBitmap = EncodeBmp24(MakeTestPicture(4, 3));
  contents.settingsText = BuildSettingsText(Settings(3));
  contents.sound = SilentPcmWave();
  contents.pictureIndexField = 2;
  contents.pictures = {jpegs[0].bytes, jpegs[1].bytes, jpegs[2].bytes};
  contents.forms = {RecordForm::Header, RecordForm::Bare};
  Write(dir / "package", "three-pictures.pkg", WriteScreensaverPackage(contents));
  // inspect's first byte: bit 0 a setup file, bits 1-2 the code page (1252, 949, 932, 65001).
  std::vector<uint8_t> inspected = WriteScreensaverPackage(contents);
  // The byte 2 has only bit 1 set, which picks entry 1 of the code pages, 949, and leaves the
  // setup bit clear.
  inspected.insert(inspected.begin(), 2);
  Write(dir / "inspect", "three-pictures-949.pkg", inspected);
  // open_show's first byte as inspect's; bit 3 puts a zero engine into a Setup file's payload.
  const std::vector<uint8_t> show = WriteScreensaverPackage(contents);
  // The bytes are taken by value, so the mode byte is put in front of a copy and the caller's
  // vector can be used again.
  auto writeOpened = [&](const std::string& name, uint8_t first, std::vector<uint8_t> bytes) {
    bytes.insert(bytes.begin(), first);
    Write(dir / "open_show", name, bytes);
  };
  writeOpened("three-pictures.scr", 0, show);
  writeOpened("cut-short-949.scr", 2, std::vector<uint8_t>(show.begin(), show.begin() + show.size() * 3 / 4));
  {
    PackageContents broken = contents;
    broken.settingsText = BuildSettingsText(Settings(5));  // more pictures than records
    std::vector<uint8_t> halfJpeg = jpegs[1].bytes;
    halfJpeg.resize(halfJpeg.size() / 2);
    broken.pictures = {halfJpeg, jpegs[2].bytes};
    // 6 sets bits 1 and 2, entry 3 of the code pages, 65001. The settings name five pictures,
    // while only two records follow, the first of them half a JPEG.
    writeOpened("missing-records-and-half-a-jpeg.scr", 6, WriteScreensaverPackage(broken));
  }
  // The sound and two pictures go from here on, but show was built earlier and still holds them
  // for the setup files below.
  contents.sound.clear();
  contents.settingsText = BuildSettingsText(Settings(1));
  contents.pictures = {jpegs[4].bytes};
  Write(dir / "package", "one-cmyk-picture.pkg", WriteScreensaverPackage(contents));

  Write(dir / "sound", "silent.wav", SilentPcmWave());
  Write(dir / "sound", "silent.mp3", SilentMp3());
  std::vector<uint8_t> mpeg2(3 * 208, 0);  // MPEG-2 layer III, 64 kbit/s, 22050 Hz, mono
  // The frames stand back to back without tags. MPEG-2 layer III has half the samples per frame,
  // so the length is 72 * 64000 / 22050 = 208.98, rounded down to 208.
  for (size_t at = 0; at < mpeg2.size(); at += 208) {
    mpeg2[at] = 0xFF;
    mpeg2[at + 1] = 0xF3;
    mpeg2[at + 2] = 0x80;
    mpeg2[at + 3] = 0xC4;
  }
  Write(dir / "sound", "mpeg2.mp3", mpeg2);

  Write(dir / "bmp", "24-bit.bmp", EncodeBmp24(MakeTestPicture(5, 3)));
  Write(dir / "bmp", "one-pixel.bmp", EncodeBmp24(MakeTestPicture(1, 1)));

  const Bitmap24 small = MakeTestPicture(8, 6);
  for (const PngKind& kind : {PngKind{"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
                              PngKind{"rgb16-transparent", PNG_COLOR_TYPE_RGB, 16, false, true},
                              PngKind{"grey2", PNG_COLOR_TYPE_GRAY, 2, false, false},
                              PngKind{"grey-alpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false},
                              PngKind{"palette8-alpha", PNG_COLOR_TYPE_PALETTE, 8, false, true},
                              PngKind{"interlaced-rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false},
                              PngKind{"interlaced-palette4", PNG_COLOR_TYPE_PALETTE, 4, true, false}}) {
    // Larger than the fuzz target's fit box, so that it is shrunk.
    Write(dir / "picture", std::string(kind.name) + ".png", WriteTestPng(kind, 80, 30));
  }
  Write(dir / "picture", "small.gif", EncodeGif(small));
  Write(dir / "picture", "small.bmp", EncodeBmp24(small));
  Write(dir / "picture", "small.tga", EncodeTga(small));
  Write(dir / "picture", "small.psd", EncodePsd(small));
  Write(dir / "picture", "small.ppm", EncodePpm(small));
  Write(dir / "picture", "small.jpg", jpegs[0].bytes);
  // Found by fuzzing: a PNM header whose largest value overflows an int.
  std::string overflow = "P6\n8 6\n255111111111111111111\n";
  // 144 is 8 * 6 * 3, just the pixel bytes such a picture needs, so the number in the header is
  // the only thing out of order.
  overflow.append(144, '(');
  Write(dir / "picture", "regression-pnm-number-overflow.ppm", overflow);

  Write(dir / "pe_version", "engine.exe",
        MakeTestExecutable({{u"FileDescription", u"PicShow screensaver"},
                            {u"ProductName", u"PicShow"},
                            {u"InternalName", u"PicShow"}}));

  SetupPackageContents setup;
  setup.title = "Holiday pictures";
  setup.logo = EncodeBmp24(MakeTestPicture(4, 3));
  setup.fileName = "Holiday.scr";
  const std::vector<uint8_t> payload = {'M', 'Z', 1, 2, 3, 4, 5, 6};
  // The head is given only the payload's length, so the payload must be appended right behind it
  // and have that very length.
  std::vector<uint8_t> package = WriteSetupPackageHead(setup, payload.size());
  package.insert(package.end(), payload.begin(), payload.end());
  // This target gets the bare package. The mode byte 1, a setup file with code page 1252, is
  // inserted only afterwards for inspect.
  Write(dir / "setup_package", "holiday.setup", package);
  package.insert(package.begin(), 1);
  Write(dir / "inspect", "holiday-1252.setup", package);
  // The length counts an engine in front of the package that the file doesn't hold. Mode bit 3 has
  // the target put zeros there, and only then do length and payload agree.
  std::vector<uint8_t> setupFile = WriteSetupPackageHead(setup, ScreensaverPackageOffset + show.size());
  setupFile.insert(setupFile.end(), show.begin(), show.end());
  writeOpened("holiday-setup.exe", 1 | 8, setupFile);
  // Broken: the name field not ended by a NUL, and a logo longer than the file.
  std::vector<uint8_t> unnamed = setupFile;
  // The name field is the last thing before the payload, so it is found by counting back from the
  // end. All of it is overwritten, which leaves no NUL inside.
  std::fill_n(unnamed.end() - show.size() - SetupFileNameFieldSize, SetupFileNameFieldSize, 'A');
  writeOpened("holiday-setup-unnamed.exe", 1 | 8, unnamed);
  // Copied from the whole file, not from the unnamed one, so each broken seed has one fault only.
  // Index 2 counts from the package's start, as the mode byte is added later.
  std::vector<uint8_t> longLogo = setupFile;
  longLogo[2] = 0x7F;
  writeOpened("holiday-setup-long-logo.exe", 1, longLogo);

  const char* commandLines[] = {
      "\"C:\\Program Files\\Holiday.scr\"",
      "Holiday.scr /s",
      "Holiday.scr /c:1234",
      "Holiday.scr /p 65802",
      "Holiday.scr -a $1F0A",
      "\"Holiday.scr\" \"/p\" \"\" -12",
  };
  int n = 0;
  // The names follow the position, line0 to line5, so a new line in the middle renames the seeds
  // behind it.
  for (const char* line : commandLines)
    Write(dir / "command_line", "line" + std::to_string(n++), std::string(line));
  return 0;
}
