/*
 * Pulls the orientation and the date taken out of a JPEG through libexif. Each value replaces its
 * default only after its stored format, size and content pass, so one bad entry does not spoil the
 * other.
 */
#include "Exif.h"

#include <cctype>
#include <memory>

#include <libexif/exif-data.h>

namespace {

struct ExifDataUnref {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};

bool IsJpeg(const uint8_t* data, size_t size) {
  return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

}  // namespace

ExifInfo ReadExif(const uint8_t* data, size_t size) {
  ExifInfo info;
  // libexif takes an unsigned int length, so a larger size would be cut by the cast below.
  if (!IsJpeg(data, size) || size > UINT32_MAX) return info;
  std::unique_ptr<ExifData, ExifDataUnref> exif(
      exif_data_new_from_data(data, static_cast<unsigned int>(size)));
  if (!exif) return info;
  ExifByteOrder order = exif_data_get_byte_order(exif.get());
  if (ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION)) {
    // exif_get_short reads two bytes, in the byte order the EXIF data declares.
    if (entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->size >= 2) {
      int value = exif_get_short(entry->data, order);
      if (value >= 1 && value <= 8) info.orientation = value;
    }
  }
  if (ExifEntry* entry =
          exif_content_get_entry(exif->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_ORIGINAL)) {
    // 19 characters are the date and time without a closing NUL, which the data may lack.
    if (entry->format == EXIF_FORMAT_ASCII && entry->size >= 19) {
      std::string text(reinterpret_cast<const char*>(entry->data), 19);
      if (!DayOfExifDate(text).empty()) info.dateTaken = text;
    }
  }
  return info;
}

std::string DayOfExifDate(const std::string& dateTaken) {
  // "YYYY:MM:DD ..." with digits where digits belong; cameras without a clock write blanks or
  // zeros, which are no date.
  if (dateTaken.size() < 10 || dateTaken[4] != ':' || dateTaken[7] != ':') return "";
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!std::isdigit(static_cast<unsigned char>(dateTaken[i]))) return "";
  }
  if (dateTaken.compare(0, 4, "0000") == 0) return "";
  // "2023:07:14 09:30:00" gives "2023-07-14".
  return dateTaken.substr(0, 4) + "-" + dateTaken.substr(5, 2) + "-" + dateTaken.substr(8, 2);
}
