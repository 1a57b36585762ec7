#pragma once
// What picpack needs from a picture's EXIF data (libexif): the orientation and the date taken.
#include <cstddef>
#include <cstdint>
#include <string>

struct ExifInfo {
  int orientation = 1;        // 1 to 8 as the camera wrote it; 1 (upright) when absent or odd
  std::string dateTaken;      // DateTimeOriginal as "YYYY:MM:DD HH:MM:SS", empty when absent
};

// Reads the EXIF block of a JPEG (the start of the file is enough: the block sits in the first
// marker segments). Anything missing or unreadable gives the defaults.
ExifInfo ReadExif(const uint8_t* data, size_t size);

// "YYYY-MM-DD" of an EXIF date, or empty when it is not one.
std::string DayOfExifDate(const std::string& dateTaken);
