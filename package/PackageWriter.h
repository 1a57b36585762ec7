#pragma once
// Writes screensaver packages in the layout the readers of ScreensaverPackage.h expect: used by
// the picpack tool and by the tests.
#include <base/Bitmap24.h>

#include <cstdint>
#include <string>
#include <vector>

enum class RecordForm {
  Header,  // "JFIF\0", 3 zero bytes, J, then the JPEG; N = J + 12
  Bare,    // the JPEG alone; N = J
};

struct PackageContents {
  std::vector<uint8_t> previewBitmap;  // a complete BMP file
  std::string settingsText;            // INI text, written byte for byte
  std::vector<uint8_t> sound;          // a complete WAVE file, or empty for none
  uint16_t pictureIndexField = 0;      // the settings' COUNT, by convention
  std::vector<std::vector<uint8_t>> pictures;  // JPEG streams, in order
  // Form of picture i is forms[i % forms.size()]; all Header when empty.
  std::vector<RecordForm> forms;
};

void AppendU32(std::vector<uint8_t>& out, uint32_t value);
// Appends the start of one picture record: its length field and, in the header form, the 12-byte
// header; the JPEG of jpegLength bytes follows. Fails with AppError when the length does not fit.
void AppendPictureRecordHead(std::vector<uint8_t>& out, uint64_t jpegLength, RecordForm form);
// Appends one picture record (length field and body).
void AppendPictureRecord(std::vector<uint8_t>& out, const std::vector<uint8_t>& jpeg,
                         RecordForm form);

// The package bytes, from package offset 0 to the last record. Fails with AppError when a field
// is too long for its length field.
std::vector<uint8_t> WriteScreensaverPackage(const PackageContents& contents);

// Engine followed by its package: the engine is padded with zero bytes up to
// ScreensaverPackageOffset. Fails with AppError when the engine is larger than that.
std::vector<uint8_t> WriteScreensaverFile(std::vector<uint8_t> engine,
                                          const PackageContents& contents);

// A bottom-up, uncompressed 24-bit BMP file of the bitmap, headers included.
std::vector<uint8_t> EncodeBmp24(const Bitmap24& bitmap);

// A settings text in the builder's section order, CR LF line ends, ending with an empty line.
struct PictureSettings {
  std::string name;
  std::string local = "0";
  std::string wait = "03";
  std::string size = "1";
  std::string transition = "00";
  std::string caption;
  std::string scale = "";  // this picture's SCALE when not empty; GLOBALSET SCALE rules otherwise
  std::string motion = "";  // this picture's MOTION when not empty; GLOBALSET MOTION rules otherwise
};
// GLOBALSET's caption style as written: CAPTIONCOLOR, CAPTIONSIZE, CAPTIONFONT and CAPTIONSHADOW
// (read by ReadCaptionStyle); an empty value is not written.
struct CaptionStyleKeys {
  std::string color, size, font, shadow;
  bool operator==(const CaptionStyleKeys& o) const {
    return color == o.color && size == o.size && font == o.font && shadow == o.shadow;
  }
  bool operator!=(const CaptionStyleKeys& o) const { return !(*this == o); }
};
struct SettingsTextOptions {
  std::string count;  // HEADER COUNT as written; usually pictures.size() - 1
  std::string desktopName = "preview.bmp";
  std::string codePage;  // HEADER CODEPAGE, the code page of the texts; not written when empty
  std::string backgroundColor = "clBlack";
  std::string caption;
  std::string sound;  // non-empty when the package carries a sound
  std::string wait = "03";
  std::string size = "1";
  std::string transition = "00";
  std::string scale;  // GLOBALSET SCALE (fit or fill) when not empty; SIZE rules otherwise
  std::string monitors;  // GLOBALSET MONITORS (each or match) when not empty; the primary otherwise

  CaptionStyleKeys captionStyle;
  std::string motion;  // GLOBALSET MOTION, every picture's unless its own says otherwise; none when empty
  std::string order;   // GLOBALSET ORDER (shuffle) when not empty; the play list's order otherwise
  std::vector<PictureSettings> pictures;  // sections Image0, Image1, ...
};
std::string BuildSettingsText(const SettingsTextOptions& options);
