#pragma once
// The pictures of a show, from the files and folders named on the command line: a folder gives
// the pictures in it and in its subfolders (by file extension, hidden files left out), in natural
// name order; a file is taken as it is, whatever its name.
#include "FileIo.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class SortOrder {
  None,  // as given; a folder's pictures in natural name order
  Name,  // all pictures by file name, naturally
  Date,  // by EXIF date taken; pictures without one after them, by name
};

struct InputPicture {
  fs::path path;
  std::string dateTaken;  // EXIF "YYYY:MM:DD HH:MM:SS", filled by ReadDates
  std::string day;        // "YYYY-MM-DD": the date taken, else the file's date (ReadDates)
  uint64_t decodeBytes = 0;  // the memory that making it takes, from its header
};

// Natural order: runs of digits compare by their value ("IMG_2" before "IMG_10"), other
// characters without regard to ASCII case; texts equal so far are then ordered bytewise.
bool NaturalLess(std::string_view a, std::string_view b);

// True for a file name whose extension marks a picture picpack reads (.jpg, .png, ...).
bool HasPictureExtension(const fs::path& path);

// The pictures of the inputs, in the order asked for. A missing input fails with a message
// naming it. Dates are read (ReadDates) when sorting by date.
std::vector<InputPicture> CollectInputs(const std::vector<std::string>& inputs, SortOrder order);

// Fills dateTaken and day of each picture, reading only the start of each file.
void ReadDates(std::vector<InputPicture>& pictures);

SortOrder ParseSortOrder(const std::string& text);  // fails on anything but name, date, none
