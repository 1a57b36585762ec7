// Writes the starting inputs of the fuzz targets, one folder per target, from the project's own
// package writers, small JPEGs of every kind the decoder reads, libjpeg-turbo's test images, and a
// small executable with a version resource.
// Usage: make_fuzz_seeds DIR
#include <package/PackageWriter.h>
#include <package/SetupPackage.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../package/TestExecutable.h"
#include "../package/TestJpeg.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

void Write(const fs::path& dir, const std::string& name, const std::string& text) {
  Write(dir, name, std::vector<uint8_t>(text.begin(), text.end()));
}

struct NamedJpeg {
  std::string name;
  std::vector<uint8_t> bytes;
};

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
    if (!images.empty() && fs::exists(images / name, error)) {
      jpegs.push_back({name, ReadFileBytes(images / name)});
    }
  }
  return jpegs;
}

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
  std::vector<uint8_t> wave = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                               1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0};
  wave.insert(wave.end(), 4, 0x80);
  return wave;
}

// An MP3 as players keep them: an ID3v2 tag, silent MPEG-1 layer III frames (128 kbit/s,
// 44100 Hz, joint stereo; the second padded), an APEv2 footer and an ID3v1 tag.
std::vector<uint8_t> SilentMp3() {
  std::vector<uint8_t> mp3 = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 4, 'T', 'I', 'T', '2'};
  for (uint8_t padding : {0, 2, 0}) {
    std::vector<uint8_t> frame(padding ? 418 : 417, 0);
    frame[0] = 0xFF;
    frame[1] = 0xFB;
    frame[2] = static_cast<uint8_t>(0x90 | padding);
    frame[3] = 0x44;
    mp3.insert(mp3.end(), frame.begin(), frame.end());
  }
  const uint8_t ape[32] = {'A', 'P', 'E', 'T', 'A', 'G', 'E', 'X', 0xD0, 0x07, 0, 0, 32, 0, 0, 0};
  mp3.insert(mp3.end(), ape, ape + 32);
  mp3.insert(mp3.end(), {'T', 'A', 'G'});
  mp3.insert(mp3.end(), 125, 0);
  return mp3;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const fs::path dir = argv[1];
  const std::vector<NamedJpeg> jpegs = Jpegs();
  for (const NamedJpeg& jpeg : jpegs) Write(dir / "jpeg", jpeg.name, jpeg.bytes);

  Write(dir / "settings", "written.ini", BuildSettingsText(Settings(3)));
  Write(dir / "settings", "quirks.ini",
        "junk before\r\n[ header ]\r\ncount = 0x2\r\n[GLOBALSET]\r\nBACKGROUNDCOLOR=$00FF00\r\n"
        "CAPTION=\"quoted\"\r\nSOUND=sound.wav\r\n[Image0]\r\nWAIT\r\nWAIT=-1\r\nSIZE=0\r\n"
        "TRANSITION=41\r\n[image0]\r\nLOCAL=1\r\n[Image1]\r\nTRANSITION=abc\r\n[Image2");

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
  inspected.insert(inspected.begin(), 2);
  Write(dir / "inspect", "three-pictures-949.pkg", inspected);
  contents.sound.clear();
  contents.settingsText = BuildSettingsText(Settings(1));
  contents.pictures = {jpegs[4].bytes};
  Write(dir / "package", "one-cmyk-picture.pkg", WriteScreensaverPackage(contents));

  Write(dir / "sound", "silent.wav", SilentPcmWave());
  Write(dir / "sound", "silent.mp3", SilentMp3());
  std::vector<uint8_t> mpeg2(3 * 208, 0);  // MPEG-2 layer III, 64 kbit/s, 22050 Hz, mono
  for (size_t at = 0; at < mpeg2.size(); at += 208) {
    mpeg2[at] = 0xFF;
    mpeg2[at + 1] = 0xF3;
    mpeg2[at + 2] = 0x80;
    mpeg2[at + 3] = 0xC4;
  }
  Write(dir / "sound", "mpeg2.mp3", mpeg2);

  Write(dir / "bmp", "24-bit.bmp", EncodeBmp24(MakeTestPicture(5, 3)));
  Write(dir / "bmp", "one-pixel.bmp", EncodeBmp24(MakeTestPicture(1, 1)));

  Write(dir / "pe_version", "engine.exe",
        MakeTestExecutable({{u"FileDescription", u"PicShow screensaver"},
                            {u"ProductName", u"PicShow"},
                            {u"InternalName", u"PicShow"}}));

  SetupPackageContents setup;
  setup.title = "Holiday pictures";
  setup.logo = EncodeBmp24(MakeTestPicture(4, 3));
  setup.fileName = "Holiday.scr";
  const std::vector<uint8_t> payload = {'M', 'Z', 1, 2, 3, 4, 5, 6};
  std::vector<uint8_t> package = WriteSetupPackageHead(setup, payload.size());
  package.insert(package.end(), payload.begin(), payload.end());
  Write(dir / "setup_package", "holiday.setup", package);
  package.insert(package.begin(), 1);
  Write(dir / "inspect", "holiday-1252.setup", package);

  const char* commandLines[] = {
      "\"C:\\Program Files\\Holiday.scr\"",
      "Holiday.scr /s",
      "Holiday.scr /c:1234",
      "Holiday.scr /p 65802",
      "Holiday.scr -a $1F0A",
      "\"Holiday.scr\" \"/p\" \"\" -12",
  };
  int n = 0;
  for (const char* line : commandLines)
    Write(dir / "command_line", "line" + std::to_string(n++), std::string(line));
  return 0;
}
