/*
 * Builds a screensaver package, the file around it, a BMP and the settings text, all in memory.
 * Binary output grows by appending to a byte vector, numbers low byte first, with sizes checked
 * against their fields before they are written. What EncodeBmp24 and BuildSettingsText return can
 * go into the package contents, whose parts are written in a fixed order because each part's place
 * follows from the lengths before it.
 */
#include <package/PackageWriter.h>

#include <base/AppError.h>
#include <package/PictureRecord.h>
#include <package/ScreensaverPackage.h>

#include <initializer_list>
#include <iterator>
#include <limits>
#include <utility>

namespace {

// Refuses a size of 4,294,967,296 or more, which the cast would silently cut to its low 32 bits;
// `what` opens the error message.
uint32_t LengthField(uint64_t size, const char* what) {
  if (size > std::numeric_limits<uint32_t>::max()) throw AppError(std::string(what) + " is too large");
  return static_cast<uint32_t>(size);
}

// Takes vectors, strings and fixed arrays alike; an array goes in whole, so the marker takes up
// its full size, as KindOfPackageFile's layout test expects.
template <typename Bytes>
void AppendBytes(std::vector<uint8_t>& out, const Bytes& bytes) {
  out.insert(out.end(), std::begin(bytes), std::end(bytes));
}

void AppendU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

using KeyValues = std::initializer_list<std::pair<const char*, const std::string&>>;

// One section: its header, KEY=value lines, then the optional keys that have a value (keys the
// engine reads only when present), and an empty line; all lines end with CR LF.
void AppendSection(std::string& text, const std::string& name, KeyValues keys,
                   KeyValues optionalKeys = {}) {
  text += "[" + name + "]\r\n";
  for (const auto& [key, value] : keys) text += std::string(key) + "=" + value + "\r\n";
  for (const auto& [key, value] : optionalKeys) {
    // An empty optional value leaves out the whole line, whereas an empty value in the list above
    // is still written as KEY= with nothing after it.
    if (!value.empty()) text += std::string(key) + "=" + value + "\r\n";
  }
  text += "\r\n";
}

}  // namespace

void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void AppendPictureRecordHead(std::vector<uint8_t>& out, uint64_t jpegLength, RecordForm form) {
  const uint32_t length = LengthField(jpegLength, "picture");
  if (form == RecordForm::Bare) {
    AppendU32(out, length);
  } else {
    // For a JPEG of 1000 bytes this writes 1012, then the header's 8 bytes and 1000 again. The sum
    // is made in 64 bits, so a length within 12 bytes of the field's limit fails here instead of
    // wrapping, with nothing yet appended.
    AppendU32(out, LengthField(uint64_t{length} + PictureRecordHeaderSize, "picture"));
    const uint8_t header[8] = {'J', 'F', 'I', 'F', 0, 0, 0, 0};
    AppendBytes(out, header);
    AppendU32(out, length);
  }
}

void AppendPictureRecord(std::vector<uint8_t>& out, const std::vector<uint8_t>& jpeg,
                         RecordForm form) {
  AppendPictureRecordHead(out, jpeg.size(), form);
  AppendBytes(out, jpeg);
}

std::vector<uint8_t> WriteScreensaverPackage(const PackageContents& contents) {
  std::vector<uint8_t> out;
  AppendU32(out, LengthField(contents.previewBitmap.size(), "preview bitmap"));
  AppendBytes(out, contents.previewBitmap);
  AppendBytes(out, ScreensaverPackageMarker);
  AppendU32(out, LengthField(contents.settingsText.size(), "settings text"));
  AppendBytes(out, contents.settingsText);
  AppendU32(out, 0);  // reserved
  // The limit is about half that of the other lengths, 2,147,483,647 bytes, so the field stays
  // non-negative even when read as a signed number.
  if (contents.sound.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw AppError("sound is too large");
  }
  AppendU32(out, static_cast<uint32_t>(contents.sound.size()));
  AppendBytes(out, contents.sound);
  AppendU16(out, contents.pictureIndexField);
  for (size_t i = 0; i < contents.pictures.size(); ++i) {
    // Forms repeat in turn: with Header and Bare given, picture 2 is Header again. Testing for an
    // empty list first also avoids a remainder by zero.
    RecordForm form = contents.forms.empty() ? RecordForm::Header
                                             : contents.forms[i % contents.forms.size()];
    AppendPictureRecord(out, contents.pictures[i], form);
  }
  return out;
}

std::vector<uint8_t> WriteScreensaverFile(std::vector<uint8_t> engine,
                                          const PackageContents& contents) {
  // Without this check the resize below would cut off the end of a larger engine; one of exactly
  // the offset's size passes and gets no padding.
  if (engine.size() > ScreensaverPackageOffset) {
    throw AppError("the engine is " + std::to_string(engine.size()) +
                   " bytes, more than the package offset " +
                   std::to_string(ScreensaverPackageOffset));
  }
  engine.resize(ScreensaverPackageOffset, 0);
  AppendBytes(engine, WriteScreensaverPackage(contents));
  return engine;
}

std::vector<uint8_t> EncodeBmp24(const Bitmap24& bitmap) {
  constexpr uint32_t HeadersSize = 14 + 40;
  const uint32_t imageSize = LengthField(bitmap.pixels.size(), "bitmap");
  std::vector<uint8_t> out;
  out.reserve(HeadersSize + imageSize);
  // BITMAPFILEHEADER
  out.push_back('B');
  out.push_back('M');
  AppendU32(out, LengthField(uint64_t{HeadersSize} + imageSize, "bitmap"));
  AppendU32(out, 0);
  AppendU32(out, HeadersSize);
  // BITMAPINFOHEADER: positive height, so rows are stored bottom-up
  AppendU32(out, 40);
  AppendU32(out, static_cast<uint32_t>(bitmap.width));
  AppendU32(out, static_cast<uint32_t>(bitmap.height));
  AppendU16(out, 1);   // planes
  AppendU16(out, 24);  // bits per pixel
  AppendU32(out, 0);   // BI_RGB
  AppendU32(out, imageSize);
  // Pixels per metre: 72 / 0.0254 is about 2835.
  AppendU32(out, 2835);  // 72 dpi
  AppendU32(out, 2835);
  AppendU32(out, 0);
  AppendU32(out, 0);
  // The last row goes first, each copied with its padding. BMP rows take multiples of 4 bytes, so
  // the stride must too (12 for a width of 3), and height x stride must equal the image size
  // written above.
  for (int y = bitmap.height - 1; y >= 0; --y) {
    out.insert(out.end(), bitmap.Row(y), bitmap.Row(y) + bitmap.stride);
  }
  return out;
}

std::string BuildSettingsText(const SettingsTextOptions& options) {
  std::string text;
  AppendSection(text, "HEADER", {{"COUNT", options.count}, {"DESKTOPNAME", options.desktopName}},
                {{"CODEPAGE", options.codePage}});
  AppendSection(text, "GLOBALSET",
                {{"BACKGROUNDCOLOR", options.backgroundColor},
                 {"CAPTION", options.caption},
                 {"SOUND", options.sound},
                 {"WAIT", options.wait},
                 {"SIZE", options.size},
                 {"TRANSITION", options.transition}},
                {{"SCALE", options.scale},
                 {"MONITORS", options.monitors},
                 {"CAPTIONCOLOR", options.captionStyle.color},
                 {"CAPTIONSIZE", options.captionStyle.size},
                 {"CAPTIONFONT", options.captionStyle.font},
                 {"CAPTIONSHADOW", options.captionStyle.shadow},
                 {"MOTION", options.motion},
                 {"ORDER", options.order}});
  for (size_t n = 0; n < options.pictures.size(); ++n) {
    const PictureSettings& picture = options.pictures[n];
    // Numbering starts at 0, so three pictures give Image0 to Image2; with no pictures the text
    // ends after GLOBALSET.
    AppendSection(text, "Image" + std::to_string(n),
                  {{"NAME", picture.name},
                   {"LOCAL", picture.local},
                   {"WAIT", picture.wait},
                   {"SIZE", picture.size},
                   {"TRANSITION", picture.transition},
                   {"CAPTION", picture.caption}},
                  {{"SCALE", picture.scale}, {"MOTION", picture.motion}});
  }
  return text;
}
