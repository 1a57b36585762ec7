#pragma once
// PicShow Maker's document: a show is its pictures in order plus the settings of the whole show.
// A picture's bytes stay where they are: in a picture file, or in a record of a screensaver that
// was opened, found again by its offset and length, so opening a show copies no picture into
// memory or into temporary files. The document is plain data; the functions below change it the
// way the window's commands do, and turn it into a screensaver file (or a setup file) through the
// same pipeline picpack builds with, so both write the same bytes for the same pictures and
// options. Texts are UTF-8 throughout; they are written in the show's code page on saving.
#include "CodePage.h"
#include "FileIo.h"
#include "Inputs.h"
#include "Picture.h"
#include "PictureSource.h"
#include "ShowWriter.h"

#include <package/PackageWriter.h>
#include <package/Settings.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A run of bytes in a file: the whole file when `whole` (a file the user chose), else `length`
// bytes at `offset` (a part of an opened screensaver or setup file). No file: nothing.
struct FilePart {
  fs::path file;
  bool whole = true;
  uint64_t offset = 0;
  uint64_t length = 0;
  bool Empty() const { return file.empty(); }
};

// How the engine brings a picture to the screen: SCALE fit or fill (keeping its shape, whole on
// the screen or covering it), or by SIZE: centred at its own size, or stretched over the screen.
enum class Placement { Fit, Fill, Centred, Stretched };

inline constexpr int RandomEffect = 0;   // TRANSITION 00: the engine picks one each time
inline constexpr int LastEffect = 41;    // effects 1 to 41
inline constexpr int MaxWait = 99;       // WAIT is two digits

struct ShowPicture {
  PictureSource source;       // where its bytes are: a picture file, or a record of an opened file
  int width = 0, height = 0;  // pixel size from the header, once known (0: not yet)

  std::string name;     // NAME of its section: the file name without extension, or as opened
  std::string caption;  // bottom caption (LOCAL 1 with CAPTION); empty: none
  bool local = false;   // LOCAL as opened; saving writes LOCAL 1 also whenever there is a caption
  int wait = 3;         // display time in 2-second units (WAIT), 0 to 99; 0: until the show ends
  Placement placement = Placement::Fit;
  int effect = RandomEffect;  // TRANSITION: 0 (random) or 1 to 41
  // MOTION of its section: how it moves whatever the show's default is; none: the show's.
  std::optional<PictureMotion> motion;
  std::string dateTaken;      // EXIF "YYYY:MM:DD HH:MM:SS" when read (sorting by date)

  // Why the picture cannot be used (the badge); empty when it can. Pictures with a problem are
  // left out of saves.
  std::string problem;
};

// Seconds shown in the window <-> WAIT. WAIT counts 2-second steps, so an odd number of seconds
// rounds up to the next even one (5 s is WAIT 03, shown as 6 s); 1 s is WAIT 01; 0 is WAIT 00
// (the picture stays until the show ends); anything over 198 s is WAIT 99.
int WaitFromSeconds(int seconds);
int SecondsFromWait(int wait);

// The box width the engine plays a picture's effect with: it follows the placement (4 for a
// picture placed at its shape, 5 for one stretched over the screen); the settings carry no key
// for it, so it is shown, not chosen.
int BoxWidthOf(Placement placement);

// The settings of the whole show.
struct ShowSettings {
  std::string caption;                   // top caption (GLOBALSET CAPTION)
  std::string background = "clBlack";    // GLOBALSET BACKGROUNDCOLOR as written (see ColorText)
  int fitWidth = 3840, fitHeight = 2160;  // pictures larger are shrunk to fit; 0 x 0: no box
  int quality = 90;                      // JPEG quality of pictures encoded again
  int codePage = Utf8CodePage;           // HEADER CODEPAGE: the code page the texts are written in
  MonitorMode monitors = MonitorMode::Each;  // GLOBALSET MONITORS: every screen shows the show
  PictureMotion motion = PictureMotion::None;  // GLOBALSET MOTION: how pictures move by default
  PlayOrder order = PlayOrder::PlayList;       // GLOBALSET ORDER: shuffled, or in the play list's order

  // The captions' look (GLOBALSET CAPTIONCOLOR, CAPTIONSIZE, CAPTIONFONT, CAPTIONSHADOW) as
  // written; an opened show keeps the keys it had (none: the engine's plain captions).
  CaptionStyleKeys captionStyle = DefaultCaptionStyle();

  // Music: a WAVE or MP3 file the user chose (stored as picpack stores it, an MP3 wrapped as
  // WAVE), or the WAVE record of an opened file (stored as it is). Empty: no music.
  FilePart music;
  std::string musicName;  // GLOBALSET SOUND; empty: the music file's name

  // The preview bitmap (a BMP file, or the preview of an opened file). Empty: made from the first
  // picture, as picpack makes it.
  FilePart preview;
  std::string previewName = "preview.bmp";  // HEADER DESKTOPNAME

  // The Setup file: its title (empty: the show's name, see SaveSetupFile), its logo (a JPEG, PNG,
  // BMP or other picture file, see SetupLogoFromFile, or an opened file's logo; empty: made from
  // the first picture, as `picpack setup` makes it) and the name the screensaver is installed
  // under (empty: see SaveSetupFile).
  std::string setupTitle;
  FilePart setupLogo;
  std::string setupFileName;

  // Values of GLOBALSET that an opened file carried and that are written back as they were, so
  // that a show opened and saved unchanged keeps its settings text. A new show has picpack's.
  std::string globalWait = "03", globalSize = "1", globalTransition = "00", globalScale = "fit";
};

struct ShowDocument {
  ShowSettings show;
  std::vector<ShowPicture> pictures;
  // What was found wrong in the file the show was opened from (picpack inspect's findings, one
  // line each, "where: \"what\""), and the records never shown; empty for a new show.
  std::vector<std::string> openProblems;
};

// --- The storyboard's commands. Indices are positions in doc.pictures; a set of indices may be
// given in any order and with repeats. Each command that moves pictures returns the indices they
// have afterwards, in ascending order (the selection to show).

// The pictures of the files and folders (UTF-8 paths), inserted before `index` (clamped to the
// end): a folder gives its pictures in picpack's natural name order, files come as given. Only
// names are read here (no picture is opened): problems are found by CheckPicture. Fails with
// AppError naming a path that does not exist or a folder that holds no pictures; nothing is
// inserted then.
std::vector<size_t> InsertPictures(ShowDocument& doc, size_t index, const std::vector<std::string>& paths);

// Removes the pictures at the indices.
void RemovePictures(ShowDocument& doc, const std::vector<size_t>& indices);

// Moves the pictures at the indices, in their present order, so that they stand together before
// the picture that is at `target` now (target = size: at the end). A target inside the moved set
// puts them before the first picture after it that does not move.
std::vector<size_t> MovePictures(ShowDocument& doc, const std::vector<size_t>& indices, size_t target);

// Moves each picture of the set one place up (delta -1) or down (+1), keeping the set's relative
// order; a picture already at the end, or behind one that is, stays (Ctrl+Up / Ctrl+Down).
std::vector<size_t> NudgePictures(ShowDocument& doc, const std::vector<size_t>& indices, int delta);

// Sorts the pictures: by name (natural order of the file names; a record by its NAME), or by
// EXIF date taken (read now for pictures that have none yet), those without one after them by
// name. Ties keep their order.
void SortPictures(ShowDocument& doc, SortOrder order);

// Calls `change` on each picture at the indices (a property set on several at once).
void ChangePictures(ShowDocument& doc, const std::vector<size_t>& indices,
                    const std::function<void(ShowPicture&)>& change);

// --- Reading pictures (safe on worker threads: each reads its own file handle).

// The bytes of a part of a file (the whole file for a part that is whole), read only as far as
// the file reaches. Bounded like picpack's reading (regular files only, at most
// MaxWholeFileBytes).
std::vector<uint8_t> ReadFilePart(const FilePart& part);

// The picture's bytes as a file holds them: a picture file whole, or the JPEG of a record.
// Bounded like picpack's reading (regular files only, at most MaxWholeFileBytes).
std::vector<uint8_t> ReadPictureBytes(const ShowPicture& picture);

// What is wrong with the picture, from its header alone, as picpack checks its inputs before a
// build (empty: nothing); fills width and height when it can be read.
std::string CheckPicture(ShowPicture& picture, const ConvertOptions& options);

// A small picture for the storyboard: the picture as the show will have it (a file turned upright
// by its EXIF orientation; a record as the engine shows it), shrunk to fit width x height and
// centred on black. A JPEG is decoded by libjpeg-turbo at the smallest DCT scale that keeps it at
// least that size, so the cost stays small whatever the picture's size. Fails with AppError (or
// std::runtime_error from the file layer) saying what is wrong.
Bitmap24 MakeThumbnail(const ShowPicture& picture, int width, int height);
// The same, reading a picture file into `scratch` (kept by a thread that makes one thumbnail
// after another, so each picture's bytes do not take fresh memory).
Bitmap24 MakeThumbnail(const ShowPicture& picture, int width, int height, std::vector<uint8_t>& scratch);

// The show's music as it will be stored, for people: its kind and how long it plays, "MP3, 0:24",
// "WAVE PCM, 1:05" (see SoundSummary), for a file chosen and an opened file's music alike. Empty
// when there is none, or when it cannot be read or played.
std::string MusicSummary(const ShowSettings& show);

// About how many bytes a screensaver of the show takes: the engine, the music, each picture as
// it is, or as a JPEG of the fit box when it is shrunk to it. Saves refuse at once, naming it,
// when the target's volume is known to have less free space.
uint64_t EstimatedSaveBytes(const ShowDocument& doc);

// The show's ConvertOptions (fit box, quality, background under transparent pixels).
ConvertOptions ShowConvertOptions(const ShowSettings& show);

// Whether a record's picture is larger than the show's fit box, so that saving shrinks it.
bool MustShrink(const ShowPicture& picture, const ConvertOptions& convert);

// --- Saving.

struct SaveControl {
  // Called on the saving thread after each picture (done of total).
  std::function<void(size_t done, size_t total)> progress;
  // Looked at between pictures; when it becomes true the save stops and throws SaveCancelled.
  const std::atomic<bool>* cancel = nullptr;
  unsigned jobs = 0;  // pictures prepared at once; 0: one per processor
  // Pictures prepared by earlier saves (or ahead of time) are taken from here; none: all made.
  class PreparedCache* cache = nullptr;
  // Try it: a screen of this size plays the show, so its first picture, when it is not in the
  // cache, is made only as large as covering that screen needs (0: as the show says).
  int screenWidth = 0, screenHeight = 0;
};

struct SaveReport {
  size_t pictures = 0;  // written
  size_t skipped = 0;   // left out for a problem
  uint64_t bytes = 0;   // the file's size
};

// What breaks the package's limits, and by how much, in a sentence ("a show holds at most 32768
// pictures ...; these are 3 too many", "the pictures take 2300.0 MB (...), ... bytes more than
// the 2147483647 a screensaver can hold. ..."); empty when nothing is known to break them. From what is known without preparing pictures: the number of pictures, and the
// bytes of those that will be stored as they are.
std::string ShowLimitProblem(const ShowDocument& doc);

// Writes the show as a screensaver file at `output`: the engine program at `engine` followed by
// the package, written under a temporary name and renamed into place only when complete.
// Pictures with a problem (found now, or set before) are left out. Fails with AppError (the
// message says what; for a show over the package's limits, by how much) or SaveCancelled; the
// output is then as it was.
// The output may be the file the show's records come from: they are read before it is
// replaced. Record references into a replaced file no longer hold afterwards; open the saved
// file again (OpenShow) to go on with it.
SaveReport SaveScreensaver(const ShowDocument& doc, const fs::path& output, const fs::path& engine,
                           const SaveControl& control = SaveControl());

// Writes a Setup file: the installer program at `setupProgram` followed by a setup package that
// carries the show as a screensaver, with the show's setup title and logo. The screensaver is
// named after the show, `showName` (UTF-8; empty: the output's name without extension): it is
// installed as show.setupFileName, else as <show name>.scr; the installer reads that name in the
// ANSI code page of the Windows it runs on, so with UTF-8 texts a default name that is not ASCII
// becomes "Screensaver.scr" (a given one fails). The default title is the show's name; a title
// takes at most 50 bytes in the code page. The logo is show.setupLogo as SetupLogoFromFile makes
// it (or an opened file's logo as it was), else the first picture's middle, as `picpack setup`
// makes it. The screensaver is written into a temporary file that is deleted however the save
// ends. Fails and cancels as SaveScreensaver does.
SaveReport SaveSetupFile(const ShowDocument& doc, const fs::path& output, const fs::path& engine,
                         const fs::path& setupProgram, const SaveControl& control = SaveControl(),
                         const std::string& showName = "");

// --- Opening.

// A show from a screensaver file (made by anyone) or a Setup file (the screensaver it carries):
// its pictures as references to their records, their captions and settings, the show's settings
// with texts decoded from the file's code page, its music and preview as references. What the
// engine would refuse opens as far as it can be read, with inspect's findings in openProblems.
// Reads headers, never pixels. Texts of a file that names no code page are read in
// `ansiCodePage` (the system's ANSI code page, which the engine reads them in). Fails with
// AppError only for a file that is neither kind, or that cannot be read at all.
ShowDocument OpenShow(const fs::path& file, int ansiCodePage = 1252);

// Whether the file is a screensaver or a Setup file to open as a show rather than a picture to
// add: a regular file that begins as a Windows program does and that KindOfPackageFile takes, by
// its content whatever its name. Reads at most its programs' heads and a few fields.
bool IsShowFile(const fs::path& file);
