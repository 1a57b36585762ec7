/*
 * Exercises the settings reader from raw INI text up to typed answers. The lookup tests fix what
 * IniFile::ReadString returns for a section, key and default. The parser tests fix how such a
 * string becomes an integer, a count, a colour or a caption size, and the reader tests pass whole
 * texts to functions that join both steps. Text that fits no rule goes one of two ways: StrToInt
 * and ParseColor raise an error that quotes it, while counts, caption styles, the monitor mode and
 * the code page fall back to a quiet default.
 */
#include "PackageTestSupport.h"

#include <package/Settings.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// One lookup and its answer. The text is handed over as a C string, so a row cannot contain a NUL
// byte; the text would end there.
struct IniCase {
  const char* name;
  const char* text;
  const char* section;
  const char* key;
  const char* defaultValue;
  const char* expected;
};

// Where a key counts as missing, expected repeats the default; where it is present but empty, the
// default differs, so "WAIT=" giving "" cannot be mistaken for the fallback "03". The first line
// bearing the key decides, even without an equals sign: "WAIT" followed by "WAIT=05" gives the
// default. Likewise the first section of a name is the only one searched, with no fall-through to
// a later one. Blanks are trimmed before one matching pair of quotes is removed, which is why
// blanks inside quotes survive. The default goes through trimming and unquoting too.
const IniCase IniCases[] = {
    {"plain value", "[HEADER]\r\nCOUNT=5\r\n", "HEADER", "COUNT", "0", "5"},
    {"lower case in the text", "[header]\r\ncount=5\r\n", "HEADER", "COUNT", "0", "5"},
    {"lower case in the lookup", "[HEADER]\r\nCOUNT=5\r\n", "header", "count", "0", "5"},
    {"missing key gives default", "[HEADER]\r\nCOUNT=5\r\n", "HEADER", "NAME", "dflt", "dflt"},
    {"missing section gives default", "[HEADER]\r\nCOUNT=5\r\n", "Image0", "COUNT", "03", "03"},
    {"empty value is not the default", "[Image0]\r\nWAIT=\r\n", "Image0", "WAIT", "03", ""},
    {"blank-only value is empty", "[Image0]\r\nWAIT=   \r\n", "Image0", "WAIT", "03", ""},
    {"line without equals sign is missing", "[Image0]\r\nWAIT\r\n", "Image0", "WAIT", "03", "03"},
    {"blanks around name and value", "[Image0]\r\n  WAIT \t=  05 \t\r\n", "Image0", "WAIT", "03", "05"},
    {"blanks inside the value stay", "[GLOBALSET]\r\nCAPTION=  my  show  \r\n", "GLOBALSET", "CAPTION", "", "my  show"},
    {"double quotes removed", "[G]\r\nCAPTION=\"  quoted  \"\r\n", "G", "CAPTION", "", "  quoted  "},
    {"single quotes removed", "[G]\r\nCAPTION='it is'\r\n", "G", "CAPTION", "", "it is"},
    {"empty quotes give empty", "[G]\r\nCAPTION=\"\"\r\n", "G", "CAPTION", "x", ""},
    {"mismatched quotes kept", "[G]\r\nCAPTION=\"text'\r\n", "G", "CAPTION", "", "\"text'"},
    {"lone quote kept", "[G]\r\nCAPTION=\"\r\n", "G", "CAPTION", "", "\""},
    {"inner quotes kept", "[G]\r\nCAPTION=say \"hi\"\r\n", "G", "CAPTION", "", "say \"hi\""},
    {"only one pair removed", "[G]\r\nCAPTION=\"\"x\"\"\r\n", "G", "CAPTION", "", "\"x\""},
    {"equals sign inside the value", "[G]\r\nCAPTION=a=b\r\n", "G", "CAPTION", "", "a=b"},
    {"first duplicate key wins", "[HEADER]\r\nCOUNT=1\r\nCOUNT=2\r\n", "HEADER", "COUNT", "0", "1"},
    {"key line without equals sign hides a later value", "[Image0]\r\nWAIT\r\nWAIT=05\r\n", "Image0", "WAIT", "03", "03"},
    {"key line without equals sign after the value changes nothing", "[Image0]\r\nWAIT=05\r\nwait\r\nWAIT=07\r\n", "Image0", "WAIT", "03", "05"},
    {"key line without equals sign hides only its own section", "[A]\r\nWAIT\r\n[B]\r\nWAIT=05\r\n", "B", "WAIT", "03", "05"},
    {"lines of a repeated section never reach the first", "[A]\r\nX=1\r\n[a]\r\nWAIT=05\r\n[B]\r\nY=2\r\n", "A", "WAIT", "03", "03"},
    {"section name holding an equals sign", "[A=B]\r\nWAIT=05\r\n", "A=B", "WAIT", "03", "05"},
    {"first duplicate section is the one searched", "[HEADER]\r\nX=1\r\n[HEADER]\r\nCOUNT=2\r\n", "HEADER", "COUNT", "0", "0"},
    {"first duplicate section wins", "[HEADER]\r\nCOUNT=1\r\n[header]\r\nCOUNT=2\r\n", "HEADER", "COUNT", "0", "1"},
    {"keys before any section are ignored", "COUNT=7\r\n[HEADER]\r\n", "HEADER", "COUNT", "0", "0"},
    {"blanks inside section brackets", "[ HEADER ]\r\nCOUNT=4\r\n", "HEADER", "COUNT", "0", "4"},
    {"indented section header", "  [HEADER]\r\nCOUNT=4\r\n", "HEADER", "COUNT", "0", "4"},
    {"LF line ends", "[HEADER]\nCOUNT=3\n[Image0]\nWAIT=09\n", "Image0", "WAIT", "03", "09"},
    {"last line without line end", "[HEADER]\r\nCOUNT=8", "HEADER", "COUNT", "0", "8"},
    {"key of another section not seen", "[A]\r\nK=1\r\n[B]\r\n", "B", "K", "d", "d"},
    {"code page bytes pass through", "[G]\r\nCAPTION=\xC7\xD1\xB1\xDB \xBB\xE7\xC1\xF8\r\n", "G", "CAPTION", "", "\xC7\xD1\xB1\xDB \xBB\xE7\xC1\xF8"},
    {"trailing spaces of the default removed", "", "G", "CAPTION", "abc  ", "abc"},
    {"quotes of the default removed", "", "G", "CAPTION", "'abc'", "abc"},
    {"lookup names are trimmed", "[HEADER]\r\nCOUNT=5\r\n", " HEADER ", " COUNT ", "0", "5"},
    {"lines without a name around a key", "[HEADER]\r\n=\r\n = 3\r\nCOUNT=5\r\n==\r\n", "HEADER", "COUNT", "0", "5"},
    {"a line without a name is no key", "[HEADER]\r\n=3\r\n", "HEADER", "", "none", "none"},
};

class IniReadTest : public testing::TestWithParam<IniCase> {};

TEST_P(IniReadTest, ReadsAsTheProfileServicesDo) {
  const IniCase& c = GetParam();
  EXPECT_EQ(IniFile(c.text).ReadString(c.section, c.key, c.defaultValue), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniReadTest, testing::ValuesIn(IniCases), CaseName());

// The marker sits at index 1022, the 1023rd character. Finding it last proves that the cut keeps
// the front of the value and falls at exactly that place; one character more would end in 'x'.
TEST(IniFileTest, ValuesAreCutTo1023Characters) {
  std::string longValue(1500, 'x');
  longValue[1022] = 'y';
  IniFile ini("[G]\r\nCAPTION=" + longValue + "\r\n");
  std::string value = ini.ReadString("G", "CAPTION", "");
  EXPECT_EQ(value.size(), MaxSettingsValueLength);
  EXPECT_EQ(value.back(), 'y');
}

TEST(IniFileTest, ManySectionsAndKeysReadBackWithTheFirstOfEachName) {
  // Thousands of names, so the index grows many times; every later duplicate is ignored.
  std::string text;
  // Each round writes a section with WAIT, a key in lower case and again in upper case, and then
  // the same section in another case with a different WAIT. Any later entry that replaced an
  // earlier one would surface as "second" or "later".
  for (int n = 0; n < 3000; ++n) {
    const std::string number = std::to_string(n);
    text += "[Image" + number + "]\r\nWAIT=" + number + "\r\nkey" + number + "=first\r\n";
    text += "KEY" + number + "=second\r\n[image" + number + "]\r\nWAIT=later\r\n";
  }
  IniFile ini(text);
  // Every seventh section is sampled, the last being number 2996, so key n + 1 below does exist in
  // the text, but in the next section.
  for (int n = 0; n < 3000; n += 7) {
    const std::string number = std::to_string(n);
    EXPECT_EQ(ini.ReadString("IMAGE" + number, "wait", "x"), number);
    EXPECT_EQ(ini.ReadString("Image" + number, "Key" + number, "x"), "first");
    // The neighbour's key must give the default: a match needs section and key together, not the
    // key name alone.
    EXPECT_EQ(ini.ReadString("Image" + number, "key" + std::to_string(n + 1), "x"), "x");
  }
  // Numbering stops at 2999, so this is the first section name that was not written.
  EXPECT_EQ(ini.ReadString("Image3000", "WAIT", "x"), "x");
}

// The inner scope closes the stream, and so flushes it, before Load opens the file. Binary mode
// keeps a Windows stream from turning each "\r\n" into "\r\r\n". After the removal Load must still
// return a usable IniFile that answers with defaults, not raise an error.
TEST(IniFileTest, LoadsAFileAndTreatsAMissingFileAsEmpty) {
  auto path = std::filesystem::temp_directory_path() / "picshow_settings_test.ini";
  {
    std::ofstream file(path, std::ios::binary);
    file << "[GLOBALSET]\r\nCAPTION=from file\r\n";
  }
  EXPECT_EQ(IniFile::Load(path).ReadString("GLOBALSET", "CAPTION", ""), "from file");
  std::filesystem::remove(path);
  EXPECT_EQ(IniFile::Load(path).ReadString("GLOBALSET", "CAPTION", "none"), "none");
}

struct IntegerCase {
  const char* text;
  int32_t value;
};

TEST(StrToIntTest, AcceptsDecimalAndDollarHex) {
  // Hex fills all 32 bits and is then taken as signed, so "$FFFFFFFF" is -1, whereas decimal must
  // fit the signed range. The limit is on the value and not on the digit count: "$000000001" has
  // nine digits and is still 1. Leading spaces are skipped.
  const IntegerCase cases[] = {
      {"0", 0},           {"42", 42},        {"-42", -42},          {"+7", 7},
      {"   12", 12},      {"007", 7},        {"03", 3},             {"$1F", 31},
      {"$ff", 255},       {"$1A", 26},       {"$FFFFFFFF", -1},     {"$000000001", 1},
      {"+5", 5},          {"-5", -5},
      {"2147483647", 2147483647},            {"-2147483648", INT32_MIN},
  };
  for (const IntegerCase& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(StrToIntTest, RejectsEverythingElseWithItsText) {
  // Leading spaces pass but trailing ones do not, and a tab is not a space here. "2147483648" is
  // one above the largest int32_t, and "$100000000" needs a 33rd bit. The "0x" forms fail here
  // although ParseCount accepts them.
  const char* cases[] = {"",   " ",   "12 ", "1a",  "0x10",       "x10",        "$",   "-",
                         "+",  "--1", "1.5", "\t1", "2147483648", "$100000000", "1 2", "$G",
                         // A sign goes with decimal digits only, never before "$".
                         "-$2", "+$2", "-$1", "$-1", "-$10", " +$1A"};
  for (const char* text : cases) {
    // The message quotes the text exactly as given, blanks included: "12 " is reported as '12 '
    // and the empty string as ''.
    ExpectAppError([&] { StrToInt(text); }, "'" + std::string(text) + "' is not a valid integer value");
  }
}

TEST(ParseCountTest, ReadsTheIntegerRuleAndKeepsLow16BitsSigned) {
  struct Case {
    const char* text;
    int16_t count;
  };
  // A good number keeps its low 16 bits, read as signed: 32768 is 0x8000 and becomes -32768, 65535
  // becomes -1, and 65537 leaves 1. Malformed text counts as 0 without an error. "99999999999"
  // shows that the 32-bit check comes before the cut: its low 16 bits are 0xE7FF, which would give
  // -6145, yet the answer is 0.
  const Case cases[] = {
      {"0", 0},        {"", 0},           {"5", 5},          {"28", 28},       {"0x1F", 31},
      {"0X1f", 31},    {"0x", 0},         {"$10", 16},       {"-1", -1},       {"65535", -1},
      {"32767", 32767}, {"32768", -32768}, {"65536", 0},     {"65537", 1},     {"abc", 0},
      {"0x10000", 0},  {"-0x1", 0},       {" 7", 7},         {"7 ", 0},        {"99999999999", 0},
      // A signed "$" form is malformed, so it counts as 0 like any other.
      {"-$2", 0},      {"+$2", 0},        {"-$1", 0},        {"$-1", 0},       {"+5", 5},
      {"-5", -5},      {"$1A", 26},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCount(c.text), c.count) << "'" << c.text << "'";
}

TEST(ParseColorTest, KnowsEveryColourName) {
  struct Case {
    const char* name;
    ColorValue value;
  };
  // Plain colours are laid out as 0xBBGGRR, so clRed is 0x0000FF and clNavy, a dark blue, is
  // 0x800000. System colours have the top bit set and an index in the low byte, from 0 for
  // clScrollBar to 0x18 for clInfoBk; ParseColor returns that index form as it is and does not
  // resolve it to a real colour. The last three rows show that the case of a name does not matter.
  const Case cases[] = {
      {"clBlack", 0x000000},    {"clMaroon", 0x000080},   {"clGreen", 0x008000},
      {"clOlive", 0x008080},    {"clNavy", 0x800000},     {"clPurple", 0x800080},
      {"clTeal", 0x808000},     {"clGray", 0x808080},     {"clSilver", 0xC0C0C0},
      {"clRed", 0x0000FF},      {"clLime", 0x00FF00},     {"clYellow", 0x00FFFF},
      {"clBlue", 0xFF0000},     {"clFuchsia", 0xFF00FF},  {"clAqua", 0xFFFF00},
      {"clWhite", 0xFFFFFF},    {"clScrollBar", 0x80000000}, {"clBackground", 0x80000001},
      {"clActiveCaption", 0x80000002}, {"clInactiveCaption", 0x80000003}, {"clMenu", 0x80000004},
      {"clWindow", 0x80000005}, {"clWindowFrame", 0x80000006}, {"clMenuText", 0x80000007},
      {"clWindowText", 0x80000008}, {"clCaptionText", 0x80000009}, {"clActiveBorder", 0x8000000A},
      {"clInactiveBorder", 0x8000000B}, {"clAppWorkSpace", 0x8000000C}, {"clHighlight", 0x8000000D},
      {"clHighlightText", 0x8000000E}, {"clBtnFace", 0x8000000F}, {"clBtnShadow", 0x80000010},
      {"clGrayText", 0x80000011}, {"clBtnText", 0x80000012}, {"clInactiveCaptionText", 0x80000013},
      {"clBtnHighlight", 0x80000014}, {"cl3DDkShadow", 0x80000015}, {"cl3DLight", 0x80000016},
      {"clInfoText", 0x80000017}, {"clInfoBk", 0x80000018}, {"clNone", 0x1FFFFFFF},
      {"CLNAVY", 0x800000},     {"clwhite", 0xFFFFFF},    {"CLBTNFACE", 0x8000000F},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseColor(c.name), c.value) << c.name;
}

TEST(ParseColorTest, ReadsNumbersAsBgrValues) {
  struct Case {
    const char* text;
    ColorValue value;
  };
  // The signed result is reinterpreted as 32 unsigned bits: -5 becomes 0xFFFFFFFB. Nothing is
  // masked to 24 bits, so "$80000005" comes out equal to clWindow.
  const Case cases[] = {{"0", 0},           {"$0", 0},          {"255", 0x0000FF},
                        {"$FF0000", 0xFF0000}, {"-1", 0xFFFFFFFF}, {"$80000005", 0x80000005},
                        {"16777215", 0xFFFFFF}, {"+5", 5},  {"-5", 0xFFFFFFFB},
                        {"$1A", 0x1A}};
  for (const Case& c : cases) EXPECT_EQ(ParseColor(c.text), c.value) << c.text;
}

TEST(ParseColorTest, RejectsOtherTextWithTheIntegerMessage) {
  // An unknown name is reported as a bad integer, not as a bad colour. Names are not trimmed, so
  // "clBlack " fails, and the prefix is part of the name, so "black" does too.
  const char* cases[] = {"",    "0x10", "black", "clBlack ", "#FFFFFF", "clDarkRed", "$",
                         "-$1", "+$2",  "-$2",  "$-1"};
  for (const char* text : cases) {
    ExpectAppError([&] { ParseColor(text); }, "'" + std::string(text) + "' is not a valid integer value");
  }
}

// A missing key and an empty one differ here. Without the key the colour is black; with
// "BACKGROUNDCOLOR=" the lookup returns an empty string and not the default, and the parser then
// refuses it.
TEST(GlobalSettingsTest, BackgroundColorDefaultsToBlackOnlyWhenMissing) {
  EXPECT_EQ(ReadBackgroundColor(IniFile("[GLOBALSET]\r\n")), 0u);
  EXPECT_EQ(ReadBackgroundColor(IniFile("[globalset]\r\nbackgroundcolor=clNavy\r\n")), 0x800000u);
  ExpectAppError([] { ReadBackgroundColor(IniFile("[GLOBALSET]\r\nBACKGROUNDCOLOR=\r\n")); },
                 "'' is not a valid integer value");
}

TEST(GlobalSettingsTest, CaptionAndSound) {
  struct Case {
    const char* text;
    const char* caption;
    bool sound;
  };
  // Sound depends only on the value being non-empty, which is why "SOUND=0" still counts as having
  // sound. A missing key and an empty one both mean no sound and an empty caption.
  const Case cases[] = {
      {"[GLOBALSET]\r\nCAPTION=Holiday\r\nSOUND=music.wav\r\n", "Holiday", true},
      {"[GLOBALSET]\r\nCAPTION=\r\nSOUND=\r\n", "", false},
      {"[HEADER]\r\nCOUNT=0\r\n", "", false},
      {"[GLOBALSET]\r\nSOUND=0\r\n", "", true},
  };
  for (const Case& c : cases) {
    IniFile ini(c.text);
    EXPECT_EQ(ReadGlobalCaption(ini), c.caption) << c.text;
    EXPECT_EQ(HasSound(ini), c.sound) << c.text;
  }
}

TEST(GlobalSettingsTest, MonitorsKeyNamesEachOrMatchAndLeavesEverythingElseOnThePrimary) {
  struct Case {
    const char* text;
    MonitorMode mode;
  };
  // The lookup has already removed outer blanks and one pair of quotes, so what remains is
  // compared as a whole word without regard to case: "each1" is not "each". Unknown words choose
  // Primary without an error, and the key has no effect outside GLOBALSET.
  const Case cases[] = {
      {"[GLOBALSET]\r\nCAPTION=x\r\n", MonitorMode::Primary},
      {"[GLOBALSET]\r\nMONITORS=each\r\n", MonitorMode::Each},
      {"[globalset]\r\nmonitors = EACH \r\n", MonitorMode::Each},
      {"[GLOBALSET]\r\nMONITORS=Match\r\n", MonitorMode::Match},
      {"[GLOBALSET]\r\nMONITORS=\"match\"\r\n", MonitorMode::Match},
      {"[GLOBALSET]\r\nMONITORS=primary\r\n", MonitorMode::Primary},
      {"[GLOBALSET]\r\nMONITORS=\r\n", MonitorMode::Primary},
      {"[GLOBALSET]\r\nMONITORS=every\r\n", MonitorMode::Primary},
      {"[GLOBALSET]\r\nMONITORS=each1\r\n", MonitorMode::Primary},
      {"[GLOBALSET]\r\nMONITORS=1\r\n", MonitorMode::Primary},
      {"[HEADER]\r\nMONITORS=each\r\n", MonitorMode::Primary},
      {"[Image0]\r\nMONITORS=each\r\n", MonitorMode::Primary},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadMonitorMode(IniFile(c.text)), c.mode) << c.text;
}

// A system that converts from these code pages only.
bool KnownCodePage(uint32_t codePage) {
  // 3 is accepted here on purpose. The CODEPAGE=3 row must still give the system code page, and
  // that shows ReadTextCodePage rejecting the number itself, not this function doing it.
  return codePage == 949 || codePage == 1252 || codePage == 65001 || codePage == 3;
}

// Each caption style key is read only when present and good; anything else leaves that part of
// the plain captions.
TEST(CaptionStyleTest, ReadsEachKeyOnlyWhenPresentAndGood) {
  struct Case {
    const char* lines;  // of GLOBALSET
    std::optional<ColorValue> color;
    std::optional<int> size;
    const char* font;
    bool shadow;
  };
  // Each key stands or falls alone, so one bad value does not spoil its neighbours. Colours keep
  // their system index form. The shadow follows the integer rule and is on for 1 only: "$1"
  // counts, while "2" and "yes" do not.
  const Case cases[] = {
      {"", std::nullopt, std::nullopt, "", false},
      {"CAPTIONCOLOR=clWhite\r\nCAPTIONSIZE=40\r\nCAPTIONFONT=Tahoma\r\nCAPTIONSHADOW=1\r\n",
       0xFFFFFF, 40, "Tahoma", true},
      {"captioncolor=$0000FF\r\ncaptionsize=$10\r\n", 0x0000FF, 16, "", false},
      {"CAPTIONCOLOR=clBtnFace\r\n", 0x8000000F, std::nullopt, "", false},
      {"CAPTIONCOLOR=255\r\nCAPTIONFONT= \"Courier New\" \r\n", 0x0000FF, std::nullopt, "Courier New", false},
      // Bad values: as if missing.
      {"CAPTIONCOLOR=#FFFFFF\r\nCAPTIONSIZE=big\r\nCAPTIONSHADOW=yes\r\n", std::nullopt, std::nullopt, "", false},
      {"CAPTIONCOLOR=\r\nCAPTIONSIZE=\r\nCAPTIONFONT=\r\nCAPTIONSHADOW=\r\n", std::nullopt, std::nullopt, "", false},
      {"CAPTIONCOLOR=0x10\r\nCAPTIONSIZE=24px\r\nCAPTIONSHADOW=2\r\n", std::nullopt, std::nullopt, "", false},
      {"CAPTIONSHADOW=0\r\n", std::nullopt, std::nullopt, "", false},
      {"CAPTIONSHADOW=$1\r\n", std::nullopt, std::nullopt, "", true},
  };
  for (const Case& c : cases) {
    // The background colour is set in every text. If the caption colour were ever taken from it,
    // the rows expecting no colour would show 0x800000.
    const std::string text = std::string("[GLOBALSET]\r\nBACKGROUNDCOLOR=clNavy\r\n") + c.lines;
    const CaptionStyle style = ReadCaptionStyle(IniFile(text));
    EXPECT_EQ(style.color, c.color) << c.lines;
    EXPECT_EQ(style.size, c.size) << c.lines;
    EXPECT_EQ(style.font, c.font) << c.lines;
    EXPECT_EQ(style.shadow, c.shadow) << c.lines;
  }
  // In another section the keys say nothing.
  const CaptionStyle elsewhere = ReadCaptionStyle(IniFile("[HEADER]\r\nCAPTIONSIZE=40\r\nCAPTIONSHADOW=1\r\n"));
  // An empty optional means that the key was not given, which is different from holding 0.
  EXPECT_FALSE(elsewhere.size);
  EXPECT_FALSE(elsewhere.shadow);
}

TEST(CaptionStyleTest, SizeKeepsToItsBounds) {
  struct Case {
    const char* text;
    std::optional<int> size;
  };
  // Both ends, 8 and 200, are allowed. A size beyond them is dropped, not moved to the nearest
  // bound: "201" gives no size, not 200. Text follows the integer rule, so a leading space or plus
  // sign is accepted.
  const Case cases[] = {{"7", std::nullopt}, {"8", 8},   {"13", 13},           {"200", 200},
                        {"201", std::nullopt}, {"0", std::nullopt}, {"-40", std::nullopt},
                        {" 24", 24},          {"+24", 24}, {"24.5", std::nullopt}, {"99999999999", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseCaptionSize(c.text), c.size) << "'" << c.text << "'";
}

TEST(CaptionStyleTest, ColourTakesTheBackgroundsGrammar) {
  // The expected value comes from ParseColor itself, so the two grammars cannot drift apart
  // unnoticed. clNone and "-1" are real results here, not signs of a missing colour.
  for (const char* text : {"clWhite", "CLYELLOW", "clWindowText", "clNone", "$00FFFF", "0", "-1"}) {
    EXPECT_EQ(ParseCaptionColor(text), ParseColor(text)) << text;
  }
  // Where ParseColor would raise an error, the caption version returns an empty optional.
  for (const char* text : {"", "white", "0x10", "#FFFFFF", "clWhite ", "$"}) {
    EXPECT_EQ(ParseCaptionColor(text), std::nullopt) << "'" << text << "'";
  }
}

TEST(TextCodePageTest, NamesTheCodePageOfTheTextsOnlyWhenTheSystemCanConvertIt) {
  struct Case {
    const char* text;
    uint32_t codePage;
  };
  // Only plain decimal digits count here, a narrower rule than StrToInt's: "$3B5" is 949 in hex
  // and is still refused. A number too large for 32 bits must not wrap round to a known page. The
  // key belongs to HEADER, so the same line under GLOBALSET changes nothing.
  const Case cases[] = {
      {"[HEADER]\r\nCOUNT=3\r\n", SystemAnsiCodePage},
      {"[HEADER]\r\nCODEPAGE=949\r\n", 949},
      {"[header]\r\ncodepage = 65001 \r\n", 65001},
      {"[HEADER]\r\nCODEPAGE=\"1252\"\r\n", 1252},
      {"[HEADER]\r\nCODEPAGE=12345\r\n", SystemAnsiCodePage},  // the system cannot convert it
      {"[HEADER]\r\nCODEPAGE=\r\n", SystemAnsiCodePage},
      {"[HEADER]\r\nCODEPAGE=UTF-8\r\n", SystemAnsiCodePage},
      {"[HEADER]\r\nCODEPAGE=949x\r\n", SystemAnsiCodePage},
      {"[HEADER]\r\nCODEPAGE=-949\r\n", SystemAnsiCodePage},
      {"[HEADER]\r\nCODEPAGE=$3B5\r\n", SystemAnsiCodePage},
      {"[HEADER]\r\nCODEPAGE=0x3B5\r\n", SystemAnsiCodePage},
      {"[HEADER]\r\nCODEPAGE=4294968245\r\n", SystemAnsiCodePage},  // 949 + 2^32
      {"[HEADER]\r\nCODEPAGE=65537\r\n", SystemAnsiCodePage},
      {"[HEADER]\r\nCODEPAGE=3\r\n", SystemAnsiCodePage},  // the thread's code page, by name
      {"[GLOBALSET]\r\nCODEPAGE=949\r\n", SystemAnsiCodePage},
  };
  for (const Case& c : cases) {
    // The check for convertible pages is passed in, so the result does not depend on which code
    // pages the test machine has.
    EXPECT_EQ(ReadTextCodePage(IniFile(c.text), KnownCodePage), c.codePage) << c.text;
  }
}

}  // namespace
