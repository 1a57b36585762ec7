/*
 * Turns settings texts in INI form into per-picture lists (play list entries, scales, motions) and
 * a play order, and compares them with lists written out in full. A text goes through IniFile,
 * ReadCount gives the index of the last picture, and the Build functions give one element per
 * index from 0 up to and including it, so a negative count gives none. An entry is one string of
 * LOCAL, WAIT, SIZE, TRANSITION and CAPTION without separators, and PlayListField cuts them out
 * again by position.
 */
#include "PackageTestSupport.h"

#include <package/PackageWriter.h>
#include <package/Settings.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct PlayListCase {
  const char* name;
  const char* text;
  std::vector<std::string> entries;
};

// A complete entry has LOCAL at position 1, WAIT at 2 and 3, SIZE at 4, TRANSITION at 5 and 6 and
// CAPTION from 7 on. Absent keys count as 0, 03, 1, 00 and an empty caption, hence 003100, but a
// key with an empty value adds nothing and moves the rest left. 65535 gives no entries, like -1:
// the two are the same 16 bits in an int16_t.
const PlayListCase PlayListCases[] = {
    {"count 0 gives one entry",
     "[HEADER]\r\nCOUNT=0\r\n[Image0]\r\nLOCAL=1\r\nWAIT=05\r\nSIZE=0\r\nTRANSITION=12\r\nCAPTION=Sea\r\n",
     {"105012Sea"}},
    {"count missing gives one entry", "[Image0]\r\nWAIT=07\r\n", {"007100"}},
    {"no settings at all", "", {"003100"}},
    {"count -1 gives none", "[HEADER]\r\nCOUNT=-1\r\n[Image0]\r\nWAIT=07\r\n", {}},
    {"count 65535 gives none", "[HEADER]\r\nCOUNT=65535\r\n[Image0]\r\nWAIT=07\r\n", {}},
    {"missing section gives the defaults", "[HEADER]\r\nCOUNT=1\r\n[Image0]\r\nWAIT=09\r\n",
     {"009100", "003100"}},
    {"empty value shifts the positions", "[HEADER]\r\nCOUNT=0\r\n[Image0]\r\nWAIT=\r\nCAPTION=Hi\r\n",
     {"0100Hi"}},
    {"lower-case names are found",
     "[header]\r\ncount=1\r\n[image0]\r\nlocal=1\r\n[IMAGE1]\r\nwait=11\r\ntransition=41\r\ncaption=End\r\n",
     {"103100", "011141End"}},
    {"records after COUNT are not listed", "[HEADER]\r\nCOUNT=0\r\n[Image0]\r\n[Image1]\r\nWAIT=01\r\n",
     {"003100"}},
    {"sections in any order",
     "[Image1]\r\nCAPTION=second\r\n[HEADER]\r\nCOUNT=1\r\n[Image0]\r\nCAPTION=first\r\n",
     {"003100first", "003100second"}},
    {"hexadecimal count", "[HEADER]\r\nCOUNT=0x2\r\n", {"003100", "003100", "003100"}},
    {"malformed count reads as 0", "[HEADER]\r\nCOUNT=two\r\n", {"003100"}},
    {"signed hexadecimal count is malformed", "[HEADER]\r\nCOUNT=-$2\r\n", {"003100"}},
    {"plus before dollar is malformed too", "[HEADER]\r\nCOUNT=+$2\r\n", {"003100"}},
    {"signed decimal count", "[HEADER]\r\nCOUNT=+1\r\n", {"003100", "003100"}},
    {"quoted caption keeps inner blanks", "[Image0]\r\nLOCAL=1\r\nCAPTION=\" A & B \"\r\n",
     {"103100 A & B "}},
};

class PlayListTest : public testing::TestWithParam<PlayListCase> {};

TEST_P(PlayListTest, BuildsOneEntryPerPictureUpToCount) {
  const PlayListCase& c = GetParam();
  IniFile ini(c.text);
  EXPECT_EQ(BuildPlayList(ini, ReadCount(ini)), c.entries);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayListTest, testing::ValuesIn(PlayListCases), CaseName());

// TEST builds on testing::Test, not on the fixture of the same name, so it needs no case
// parameter. Writer and reader must agree that the count is the last index: 1 for two pictures.
TEST(PlayListTest, WrittenSettingsReadBackAsWritten) {
  SettingsTextOptions options;
  options.count = "1";
  options.backgroundColor = "clNavy";
  options.caption = "Trip";
  // The first field, a or b, does not show up in the entry; the other five are joined in order, so
  // 1, 02, 0, 41 and First become 102041First.
  options.pictures = {{"a", "1", "02", "0", "41", "First"}, {"b", "0", "99", "1", "00", ""}};
  IniFile ini(BuildSettingsText(options));
  // Red is in the lowest byte and blue in the third, so navy, a half-strength blue, is 0x800000
  // and not 0x000080.
  EXPECT_EQ(ReadBackgroundColor(ini), 0x800000u);
  EXPECT_EQ(ReadGlobalCaption(ini), "Trip");
  EXPECT_FALSE(HasSound(ini));
  EXPECT_EQ(BuildPlayList(ini, ReadCount(ini)), (std::vector<std::string>{"102041First", "099100"}));
}

struct ScaleListCase {
  const char* name;
  const char* text;
  std::vector<PictureScale> scales;
};

constexpr PictureScale BySize = PictureScale::BySize;
constexpr PictureScale Fit = PictureScale::Fit;
constexpr PictureScale Fill = PictureScale::Fill;

// A picture's own SCALE key decides by being there, not by being valid: with fill as the global
// value, stretch or an empty value still gives BySize, and just a picture without the key takes
// the global one.
const ScaleListCase ScaleListCases[] = {
    {"no scale anywhere keeps the size rule", "[HEADER]\r\nCOUNT=1\r\n[Image0]\r\nSIZE=0\r\n",
     {BySize, BySize}},
    {"global default for every picture", "[HEADER]\r\nCOUNT=2\r\n[GLOBALSET]\r\nSCALE=fit\r\n",
     {Fit, Fit, Fit}},
    {"a picture's own key wins",
     "[HEADER]\r\nCOUNT=2\r\n[GLOBALSET]\r\nSCALE=fit\r\n[Image1]\r\nSCALE=fill\r\n",
     {Fit, Fill, Fit}},
    {"an unknown own value wins over the global one and means the size rule",
     "[HEADER]\r\nCOUNT=1\r\n[GLOBALSET]\r\nSCALE=fill\r\n[Image0]\r\nSCALE=stretch\r\n",
     {BySize, Fill}},
    {"an empty own value wins too",
     "[HEADER]\r\nCOUNT=1\r\n[GLOBALSET]\r\nSCALE=fill\r\n[Image1]\r\nSCALE=\r\n",
     {Fill, BySize}},
    {"any case, names and values",
     "[HEADER]\r\nCOUNT=2\r\n[globalset]\r\nscale=FILL\r\n[image0]\r\nScale=Fit\r\n"
     "[Image1]\r\nSCALE=fIlL\r\n",
     {Fit, Fill, Fill}},
    {"unknown values", "[HEADER]\r\nCOUNT=3\r\n[Image0]\r\nSCALE=fits\r\n[Image1]\r\nSCALE=1\r\n"
     "[Image2]\r\nSCALE=cover\r\n[Image3]\r\nSCALE=fi\r\n",
     {BySize, BySize, BySize, BySize}},
    {"blanks and quotes go as for every value",
     "[HEADER]\r\nCOUNT=1\r\n[Image0]\r\nSCALE=  fit \r\n[Image1]\r\nSCALE=\"fill\"\r\n",
     {Fit, Fill}},
    {"negative count gives none", "[HEADER]\r\nCOUNT=-1\r\n[GLOBALSET]\r\nSCALE=fit\r\n", {}},
};

class ScaleListTest : public testing::TestWithParam<ScaleListCase> {};

TEST_P(ScaleListTest, OneScalePerPlayListEntry) {
  const ScaleListCase& c = GetParam();
  IniFile ini(c.text);
  const int16_t count = ReadCount(ini);
  EXPECT_EQ(BuildScaleList(ini, count), c.scales);
  EXPECT_EQ(BuildScaleList(ini, count).size(), BuildPlayList(ini, count).size());
}

INSTANTIATE_TEST_SUITE_P(Cases, ScaleListTest, testing::ValuesIn(ScaleListCases), CaseName());

TEST(ScaleListTest, TheEntriesStayAsTheyAreBesideAScale) {
  const std::string picture = "[Image0]\r\nLOCAL=1\r\nWAIT=05\r\nSIZE=0\r\nTRANSITION=12\r\nCAPTION=Sea\r\n";
  IniFile plain(picture);
  // The SCALE=fit at the end falls into Image0, the last section opened, so a global and an own
  // scale are both present while the entry must stay the same.
  IniFile scaled("[GLOBALSET]\r\nSCALE=fill\r\n" + picture + "SCALE=fit\r\n");
  EXPECT_EQ(BuildPlayList(scaled, 0), BuildPlayList(plain, 0));
  EXPECT_EQ(BuildPlayList(scaled, 0), std::vector<std::string>{"105012Sea"});
}

TEST(MotionListTest, APicturesOwnMotionWinsOverTheShowsAndUnknownValuesKeepItStill) {
  constexpr PictureMotion None = PictureMotion::None, Zoom = PictureMotion::Zoom, Pan = PictureMotion::Pan,
                          KenBurns = PictureMotion::KenBurns;
  // In the third case the global ZOOM reaches just Image3, which has no section: spin and the
  // empty value give None, and KenBurns stands on its own.
  const struct {
    const char* text;
    std::vector<PictureMotion> motions;
  } cases[] = {
      {"[HEADER]\r\nCOUNT=1\r\n", {None, None}},
      {"[HEADER]\r\nCOUNT=2\r\n[GLOBALSET]\r\nMOTION=kenburns\r\n[Image1]\r\nMOTION=pan\r\n"
       "[Image2]\r\nMOTION=none\r\n",
       {KenBurns, Pan, None}},
      {"[HEADER]\r\nCOUNT=3\r\n[GLOBALSET]\r\nmotion=ZOOM\r\n[Image0]\r\nMOTION=spin\r\n"
       "[Image1]\r\nMOTION=\r\n[Image2]\r\nMOTION=KenBurns\r\n",
       {None, None, KenBurns, Zoom}},
      {"[HEADER]\r\nCOUNT=-1\r\n[GLOBALSET]\r\nMOTION=zoom\r\n", {}},
  };
  for (const auto& c : cases) {
    IniFile ini(c.text);
    EXPECT_EQ(BuildMotionList(ini, ReadCount(ini)), c.motions) << c.text;
  }
}

TEST(PlayOrderTest, OnlyShuffleShuffles) {
  // ORDER counts in GLOBALSET, not in a picture's section, and an unknown or empty value keeps the
  // play list order.
  for (const auto& [text, order] : std::vector<std::pair<std::string, PlayOrder>>{
           {"", PlayOrder::PlayList},
           {"[GLOBALSET]\r\nORDER=shuffle\r\n", PlayOrder::Shuffle},
           {"[GLOBALSET]\r\nORDER=Shuffle\r\n", PlayOrder::Shuffle},
           {"[GLOBALSET]\r\nORDER=random\r\n", PlayOrder::PlayList},
           {"[GLOBALSET]\r\nORDER=\r\n", PlayOrder::PlayList},
           {"[Image0]\r\nORDER=shuffle\r\n", PlayOrder::PlayList}}) {
    EXPECT_EQ(ReadPlayOrder(IniFile(text)), order) << text;
  }
}

TEST(PlayListFieldTest, TakesCharactersByPositionLikeCopy) {
  struct Case {
    const char* entry;
    size_t first;
    size_t count;
    const char* field;
  };
  // Positions start at 1, and 0 works like 1. A count that runs past the end is cut there, so 1000
  // takes the whole caption. In 0100Hi, the entry of an empty WAIT, positions 5 and 6 hold Hi: the
  // caption comes out where TRANSITION is expected.
  const Case cases[] = {
      {"105012Sea", 1, 1, "1"},   {"105012Sea", 2, 2, "05"}, {"105012Sea", 4, 1, "0"},
      {"105012Sea", 5, 2, "12"},  {"105012Sea", 7, 1000, "Sea"}, {"003100", 7, 1000, ""},
      {"0100Hi", 5, 2, "Hi"},     {"01", 2, 2, "1"},          {"", 2, 2, ""},
      {"abc", 0, 2, "ab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlayListField(c.entry, c.first, c.count), c.field) << c.entry << " " << c.first;
  }
}

}  // namespace
