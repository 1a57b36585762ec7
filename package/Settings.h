#pragma once
// The settings text of a screensaver package: an INI reader with the Windows profile-file rules,
// the integer and colour value forms, and the play list built from the picture sections.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <package/ByteSource.h>

// Longest value a read returns, as with a 1024-character profile buffer.
inline constexpr size_t MaxSettingsValueLength = 1023;

// The text without the blanks the profile rules trim from names and values: C white space and ^Z,
// which old DOS editors left at the end of a file.
std::string_view TrimProfileBlanks(std::string_view text);

// Reads INI text the way GetPrivateProfileStringA reads a profile file:
//  - section and key names match without regard to ASCII case, ignoring surrounding blanks;
//  - the first section of a name is the one searched, and in it the first key of a name wins;
//  - a value has its surrounding blanks removed, and loses one pair of matching single or double
//    quotes that wholly enclose it;
//  - a key that is present reads as its value, even an empty one; only a missing key (or a line
//    with no '=') gives the default, whose trailing spaces are removed;
//  - values are cut to MaxSettingsValueLength characters.
// Lines end with LF (a CR before it is a blank); lines before the first section are ignored.
class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(std::string_view text);
  // Reads a file; a file that cannot be read gives an empty reader (every read returns its
  // default), as the profile services do for a missing file.
  static IniFile Load(const FilePath& path);

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
 private:
  struct OwnedText {};
  IniFile(OwnedText, std::string text);
  void Index();
  // Indexes the key lines of kept section `section`, last line first.
  void IndexKeys(uint32_t section);
  uint64_t Hash(std::string_view name, uint64_t start) const;
  uint64_t KeyHash(uint32_t section, std::string_view key) const;
  // Whether the rewritten line at `offset` has this name, which ends at `last` or at a line end.
  bool NameAt(uint32_t offset, std::string_view name, char last) const;
  // Index in sections_ of the section of a name, or 0xFFFFFFFF.
  uint32_t FindSection(std::string_view name) const;
  // Offset in text_ of the key line of a name in a section, or 0xFFFFFFFF.
  uint32_t FindEntry(uint32_t section, std::string_view key) const;
  // Position in entrySlots_ of the key line of a name in a section, or of the free slot where it
  // would go.
  size_t EntrySlot(uint32_t section, std::string_view key, bool* found) const;

  // The text is read once and indexed: each kept section header is rewritten in place as "name\n"
  // and each key line that has a value as "name=value\n", never longer than it was; sections of a
  // name already seen are blanked. Kept sections are listed by offset, in text order, so a
  // section's lines run to the next one's header. Kept headers and key lines are found through
  // open-addressed hash tables sized from the line counts, so a read costs the length of its names
  // and value, whatever the size of the text, and the index adds a few bytes per line. The keys of
  // a section are indexed from its last line up, each line replacing the one of its name found
  // before: what stays is the first line of each name, and a first line without a value removes
  // the name (it hides later values), so such lines take no room. The hash is seeded per reader so
  // that crafted names cannot pile into one slot chain.
  std::string text_;
  std::vector<uint32_t> sections_;      // offsets in text_ of kept section headers
  std::vector<uint32_t> sectionSlots_;  // indexes in sections_
  std::vector<uint32_t> entrySlots_;    // offsets in text_ of key lines
  uint64_t seed_ = 0;
};

// The message of a text that is not an integer: "'<text>' is not a valid integer value".
std::string NotAnIntegerMessage(std::string_view text);

// Integer value of a text: leading spaces, then an optional sign and decimal digits, or '$' and up
// to eight significant hexadecimal digits (wrapping to a negative 32-bit value), and nothing
// after. A sign never goes before '$'. Anything else, the empty text included, fails with
// AppError(NotAnIntegerMessage(text)).
int32_t StrToInt(std::string_view text);
// The same rule without the failure: nothing for a text that is not an integer.
std::optional<int32_t> TryStrToInt(std::string_view text);

// HEADER COUNT: a value of more than two characters starting "0x"/"0X" is hexadecimal; else the
// StrToInt rule; a malformed or empty value gives 0. Only the low 16 bits are kept, signed.
int16_t ParseCount(std::string_view text);

// A colour value: 0x00BBGGRR, or 0x80000000 plus a system colour index, or 0x1FFFFFFF (clNone).
using ColorValue = uint32_t;
inline constexpr ColorValue SystemColorBase = 0x80000000u;

// GLOBALSET BACKGROUNDCOLOR: a colour name (clBlack, clNavy, clBtnFace, clNone, ...) compared
// without regard to case, or an integer in the StrToInt form ("0x" is not one). Anything else,
// the empty text included, fails with AppError(NotAnIntegerMessage(text)).
ColorValue ParseColor(std::string_view text);

// The values the slideshow reads from the settings, with their defaults.
int16_t ReadCount(const IniFile& ini);                 // HEADER COUNT, default 0
ColorValue ReadBackgroundColor(const IniFile& ini);    // GLOBALSET BACKGROUNDCOLOR, "clBlack"
std::string ReadGlobalCaption(const IniFile& ini);     // GLOBALSET CAPTION, empty
bool HasSound(const IniFile& ini);                     // GLOBALSET SOUND is not empty

// The captions' look, from GLOBALSET keys each read only when present; a value that is missing or
// bad leaves the engine's plain captions for that part (13-pixel MS Sans Serif, white on black,
// the window-text colour otherwise, no outline).
inline constexpr int MinCaptionSize = 8;
inline constexpr int MaxCaptionSize = 200;
struct CaptionStyle {
  std::optional<ColorValue> color;  // CAPTIONCOLOR, in BACKGROUNDCOLOR's grammar
  std::optional<int> size;          // CAPTIONSIZE: character height in pixels at 96 DPI
  std::string font;                 // CAPTIONFONT: a face name; empty: the plain caption face
  bool shadow = false;              // CAPTIONSHADOW=1: an outline that sets the text off
};
// CAPTIONCOLOR: ParseColor's grammar; nothing for anything else.
std::optional<ColorValue> ParseCaptionColor(std::string_view text);
// CAPTIONSIZE: an integer in StrToInt's form from MinCaptionSize to MaxCaptionSize; nothing for
// one outside the range or a text that is not an integer.
std::optional<int> ParseCaptionSize(std::string_view text);
// CAPTIONSHADOW: on for the integer 1 ("1", "$1"); off for anything else.
bool ParseCaptionShadow(std::string_view text);
// The style from the four values as read (empty: missing).
CaptionStyle ParseCaptionStyle(std::string_view color, std::string_view size, std::string_view font,
                               std::string_view shadow);
CaptionStyle ReadCaptionStyle(const IniFile& ini);

// The code page that stands for "the system's ANSI code page" in the conversion services.
inline constexpr uint32_t SystemAnsiCodePage = 0;
// HEADER CODEPAGE: the code page of every text in the settings (the captions), so that a show
// made for one Windows reads right on any other (65001 is UTF-8, which holds every script). The
// value is decimal digits naming a code page from 4 to 65535 that `convertible` accepts (the
// system can convert from it). Without the key, with any other value, or with a code page the
// system cannot convert, SystemAnsiCodePage: the texts read as they always have. 1 to 3 are not
// code pages but the system's names for its OEM, Macintosh and thread code pages, and are refused.
uint32_t ReadTextCodePage(const IniFile& ini, bool (*convertible)(uint32_t codePage));

// Play-list entry of picture n: LOCAL ("0") + WAIT ("03") + SIZE ("1") + TRANSITION ("00") +
// CAPTION (empty) of section "Image<n>", each as read, joined without separators.
std::string PlayListEntry(const IniFile& ini, int n);
// Entries of pictures 0 to count in order; none when count is negative.
std::vector<std::string> BuildPlayList(const IniFile& ini, int16_t count);

// How a picture is brought to the screen. BySize follows the entry's SIZE character (centred at
// its own size, or stretched out of shape over the screen); Fit shows the whole picture as large
// as the screen allows, Fill covers the whole screen; both keep the picture's shape.
enum class PictureScale : uint8_t { BySize, Fit, Fill };

// A SCALE value: "fit" or "fill" without regard to case; anything else, the empty text included,
// leaves the picture to its SIZE.
PictureScale ParseScale(std::string_view text);
// SCALE of pictures 0 to count in order (none when count is negative): each picture's own key,
// or, where its section has none, GLOBALSET SCALE. Kept beside the play list, whose entries stay
// as they are.
std::vector<PictureScale> BuildScaleList(const IniFile& ini, int16_t count);

// How a picture moves while it stands (MOTION): "zoom", "pan" or "kenburns" without regard to
// case; anything else, the empty text included, keeps it still.
enum class PictureMotion : uint8_t { None, Zoom, Pan, KenBurns };
PictureMotion ParseMotion(std::string_view text);
// MOTION of pictures 0 to count in order (none when count is negative): each picture's own key,
// or, where its section has none, GLOBALSET MOTION.
std::vector<PictureMotion> BuildMotionList(const IniFile& ini, int16_t count);
// The MOTION value a writer gives each kind ("none", "zoom", "pan", "kenburns"), and the words
// the tools show it in ("None", "Zoom", "Pan", "Ken Burns").
const char* MotionValue(PictureMotion motion);
const char* MotionText(PictureMotion motion);
// Every kind, in the order of PictureMotion (the order the tools list them in).
inline constexpr PictureMotion kPictureMotions[] = {PictureMotion::None, PictureMotion::Zoom, PictureMotion::Pan,
                                                    PictureMotion::KenBurns};

// GLOBALSET ORDER: "shuffle" without regard to case plays each pass through the show in a new
// random order; anything else, or no key, plays the play list's order.
enum class PlayOrder : uint8_t { PlayList, Shuffle };
PlayOrder ReadPlayOrder(const IniFile& ini);

// How a show uses the monitors of the desktop. Primary: the pictures on the primary monitor, the
// others covered in the background colour. Each: every monitor shows pictures of its own, one
// after another. Match: as Each, a monitor taking pictures of its own shape where it can.
enum class MonitorMode : uint8_t { Primary, Each, Match };
// GLOBALSET MONITORS: "each" or "match" without regard to case; anything else, the empty text and
// a missing key included, Primary (the show as it always was).
MonitorMode ParseMonitorMode(std::string_view text);
MonitorMode ReadMonitorMode(const IniFile& ini);
// The MONITORS value a writer gives a mode: "each", "match", or none for Primary (the key is left
// out, so that older engines and this one read the same show).
const char* MonitorModeValue(MonitorMode mode);
// Where a show of this mode plays, in the words the tools show it in ("every screen").
const char* ScreensText(MonitorMode mode);

// Characters of an entry by 1-based position, as Delphi's Copy takes them: the part of
// [first, first + count) that lies inside the text (possibly empty).
std::string PlayListField(std::string_view entry, size_t first, size_t count);
