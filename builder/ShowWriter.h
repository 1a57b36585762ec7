#pragma once
// Writing a screensaver file: the engine followed by a package of a preview bitmap, a settings
// text, an optional sound and the pictures as JPEG records. picpack's build and PicShow Maker's
// save both write through WriteShow, so they write the same bytes for the same pictures and
// options. Pictures are prepared on all processors and spooled to a temporary file in picture
// order; the finished file is then written under a temporary name and renamed into place.
#include "FileIo.h"
#include "Picture.h"
#include "PictureSource.h"

#include <package/PackageWriter.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The caption style of a new show, picpack's or PicShow Maker's: white 24-pixel captions with a
// shadow, which read on any picture.
inline CaptionStyleKeys DefaultCaptionStyle() { return CaptionStyleKeys{"clWhite", "24", "", "1"}; }

// The package's own limits: the engine reads the picture stream with a signed 32-bit length, and
// COUNT as a signed 16-bit number.
struct PackageLimits {
  uint64_t pictureStreamBytes = 0x7FFFFFFF;
  size_t pictures = 32768;
};

// What a build did, for its summary line and for tests.
struct BuildReport {
  size_t pictures = 0, kept = 0, turned = 0, encoded = 0, skipped = 0;
  uint64_t bytes = 0;
};

// Thrown when the writer's cancel flag was set: nothing was written, the old file is as it was.
struct SaveCancelled : std::runtime_error {
  SaveCancelled() : std::runtime_error("the save was cancelled; nothing was written") {}
};

// One picture to store: a picture file, or the body of a record in a finished file. A record is
// copied as it is, in its own form, unless its JPEG is larger than the fit box (`shrink`): then it
// is prepared as a picture file would be, and written in its own form. Picture files take the
// show's forms in turn.
struct ShowSource {
  PictureSource source;
  bool shrink = false;
  uint64_t decodeBytes = 0;  // what making the picture costs, from its header
  // A picture file made no larger than this box instead of the show's (Try it's first picture,
  // made for the screen it plays on); a picture made so is never kept in the cache. 0: the show's.
  int fitWidth = 0, fitHeight = 0;
};

class PreparedCache;

struct ShowWrite {
  std::vector<uint8_t> engine;  // the engine program, as ReadEngineProgram gives it
  fs::path output;
  std::vector<ShowSource> pictures;
  std::vector<RecordForm> forms = {RecordForm::Header};  // of new records, in turn
  ConvertOptions convert;
  bool skipBad = false;  // leave out pictures that cannot be read (else the first one fails)
  unsigned jobs = 0;     // pictures prepared at once; 0: one per processor
  std::vector<uint8_t> sound;  // a complete WAVE file, or empty
  // The preview bitmap, given the first stored picture's JPEG.
  std::function<std::vector<uint8_t>(const std::vector<uint8_t>& firstJpeg)> preview;
  // The settings text for the pictures stored: their indices in `pictures`, in order.
  std::function<std::string(const std::vector<size_t>& stored)> settingsText;
  bool countLimited = true;  // the settings' COUNT follows the pictures, so its limit applies
  PackageLimits limits;
  // What to do about a show too large for the package, ending that message.
  std::string tooLargeAdvice = "Leave some out, or shrink them with --fit or a lower --quality";
  // After each picture: pictures done of all, bytes spooled so far.
  std::function<void(size_t done, size_t total, uint64_t bytes)> progress;
  // A picture left out (skipBad), with the message naming it.
  std::function<void(const std::string& message)> leftOut;
  // Looked at between pictures: when set, the write stops with SaveCancelled.
  const std::atomic<bool>* cancel = nullptr;
  // Picture files prepared earlier with the same options are taken from here, and those made now
  // are kept in it; none: every picture is made.
  PreparedCache* cache = nullptr;
  // When set, the file is written into this one and left there uncommitted (a Setup file's
  // payload, which goes on into the Setup file and never gets a name of its own); `output` then
  // only names it in messages.
  PendingFile* into = nullptr;
  // When set, given the first stored picture's JPEG (the Setup logo is made from it).
  std::vector<uint8_t>* firstJpeg = nullptr;
};

// Writes the screensaver file. Fails with AppError (a picture that cannot be read without
// skipBad; no picture at all; a show over the package's limits, saying by how much) or
// SaveCancelled; the output is then left as it was.
BuildReport WriteShow(const ShowWrite& show);

// What is wrong with a picture file, found from its header alone, with the file's name in front;
// empty when nothing is. Fills decodeBytes (the memory making it costs) and the pixel size.
std::string PictureFileProblem(const fs::path& path, const ConvertOptions& convert,
                               PictureHeader& header);

// The message of a show with more pictures than a package holds.
std::string TooManyPicturesMessage(size_t pictures, const PackageLimits& limits);

// The message of pictures that take more bytes than a package holds, saying by how much.
std::string TooLargeMessage(uint64_t bytes, const PackageLimits& limits);

// "84.2 MB"
std::string Megabytes(uint64_t bytes);

// The preview made from a show's first picture: it, small; black when it cannot be read.
std::vector<uint8_t> DefaultPreviewBitmap(const std::vector<uint8_t>& firstJpeg);

// Settings values. Two digits, as WAIT and TRANSITION are written: "03".
std::string TwoDigits(int value);
// The text, refused when it holds a line break, which would end its line and start another key
// or section; `what` names it in the message ("the caption").
std::string OneLine(const std::string& text, const char* what);
// A name the engine never shows (NAME, DESKTOPNAME, SOUND) in the code page: characters the code
// page lacks, and control characters, become '_' instead of failing the save.
std::string NameInCodePage(std::string utf8, int codePage);

// A colour as GLOBALSET BACKGROUNDCOLOR takes it ("$00BBGGRR"), and the R, G, B of such a value
// (a colour name such as clNavy included). False for a system colour or clNone, whose look
// depends on the machine, and for text that is no colour; rgb is then black.
std::string ColorText(uint8_t red, uint8_t green, uint8_t blue);
bool ColorRgb(const std::string& text, uint8_t rgb[3]);
