#pragma once
// Where a picture's bytes are, for PicShow Maker's document and for the writer alike: a picture
// file of its own (JPEG, PNG, ... as the user chose it), or the body of a picture record in a
// finished screensaver (behind the record's 4-byte length field), in the header form or as the
// bare JPEG.
#include <package/PackageWriter.h>

#include <cstdint>
#include <filesystem>

struct PictureSource {
  std::filesystem::path file;
  bool record = false;  // a record's body: `length` bytes at `offset` of `file`
  uint64_t offset = 0;
  uint64_t length = 0;
  RecordForm form = RecordForm::Header;  // a record's own form
};
