// PicShow Maker's document: the storyboard's commands, what a save writes (as the engine reads
// it, and byte for byte as picpack writes it), opening finished files back, cancelling a save.
#include "PicpackTestSupport.h"
#include "SetupCommand.h"
#include "ShowDocument.h"

#include <base/AppError.h>
#include <engine/SlideshowStep.h>
#include <package/ByteSource.h>
#include <package/JpegDecoder.h>
#include <package/ScreensaverPackage.h>
#include <package/Settings.h>
#include <package/SetupPackage.h>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A document of pictures named by one letter each, in order.
ShowDocument Letters(const std::string& letters) {
  ShowDocument doc;
  for (char letter : letters) {
    ShowPicture picture;
    picture.name = std::string(1, letter);
    doc.pictures.push_back(picture);
  }
  return doc;
}

// Joins the names without a separator, so a whole order can be compared as one string: "BCE" here,
// or "IMG_2IMG_10a" for pictures that come from files.
std::string Order(const ShowDocument& doc) {
  std::string order;
  for (const ShowPicture& picture : doc.pictures) order += picture.name;
  return order;
}

// One command on the document ABCDEF. `order` is the storyboard afterwards, and `selected` holds
// the places where the moved pictures ended up, which the command returns so that the selection
// can follow them.
struct MoveCase {
  const char* what;
  std::vector<size_t> selection;
  int move;  // 0: to `target`; -1 / +1: one place up or down
  size_t target;
  std::string order;
  std::vector<size_t> selected;
};
void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.what; }

class MoveTest : public testing::TestWithParam<MoveCase> {};

TEST_P(MoveTest, KeepsTheSelectionsOrderAndSaysWhereItWent) {
  const MoveCase& c = GetParam();
  ShowDocument doc = Letters("ABCDEF");
  // A move of 0 picks MovePictures; with -1 or +1 the target is not used.
  const std::vector<size_t> selected = c.move == 0 ? MovePictures(doc, c.selection, c.target)
                                                   : NudgePictures(doc, c.selection, c.move);
  EXPECT_EQ(Order(doc), c.order);
  EXPECT_EQ(selected, c.selected);
}

// A target is an index into the list before the move. Selecting {4, 0, 2} with target 4 takes out
// A, C and E; E itself is the target, so the set goes before F, the next picture that stays: B D,
// A C E, F. The set lands in document order, however it was given. In a nudge, a picture at the
// edge stays and blocks a selected one right behind it: moving {0, 1, 3} up leaves A and B and
// swaps only D with C.
INSTANTIATE_TEST_SUITE_P(Storyboard, MoveTest, testing::Values(
    MoveCase{"one to the front", {3}, 0, 0, "DABCEF", {0}},
    MoveCase{"one to the end", {1}, 0, 6, "ACDEFB", {5}},
    MoveCase{"a scattered set, given out of order, before a later picture", {4, 0, 2}, 0, 4, "BDACEF", {2, 3, 4}},
    MoveCase{"a set onto one of its own: before the next one that stays", {1, 2, 4}, 0, 2, "ABCEDF", {1, 2, 3}},
    MoveCase{"a target past the end", {0}, 0, 99, "BCDEFA", {5}},
    MoveCase{"indices repeated and out of range", {2, 2, 9}, 0, 0, "CABDEF", {0}},
    MoveCase{"up by one", {2, 4}, -1, 0, "ACBEDF", {1, 3}},
    MoveCase{"up at the top: the first stays, the one behind it too", {0, 1, 3}, -1, 0, "ABDCEF", {0, 1, 2}},
    MoveCase{"down at the bottom", {3, 5}, +1, 0, "ABCEDF", {4, 5}},
    MoveCase{"down as a block", {1, 2}, +1, 0, "ADBCEF", {2, 3}},
    MoveCase{"nothing selected", {}, +1, 0, "ABCDEF", {}}));

TEST(ShowDocument, RemovesASetAndSetsAPropertyOnSeveral) {
  ShowDocument doc = Letters("ABCDE");
  // The indices mean places before the removal: 3 is D and 0 is A. Taking A out first and then
  // index 3 of the shorter list would remove E. The repeated 3 must not remove a second picture.
  RemovePictures(doc, {3, 0, 3});
  EXPECT_EQ(Order(doc), "BCE");
  // Index 1 is not in the set, so it has to keep the default effect.
  ChangePictures(doc, {0, 2}, [](ShowPicture& picture) { picture.effect = 7; });
  EXPECT_EQ(doc.pictures[0].effect, 7);
  EXPECT_EQ(doc.pictures[1].effect, RandomEffect);
  EXPECT_EQ(doc.pictures[2].effect, 7);
}

TEST(ShowDocument, SecondsRoundUpToWholeWaitSteps) {
  // A wait step is two seconds and the steps end at 99. 5 seconds become 3 steps, which is 6
  // seconds; 500 is cut to 99 steps, which is 198 seconds; a negative time becomes 0.
  const std::vector<std::pair<int, int>> cases = {{0, 0}, {1, 1}, {2, 1}, {5, 3}, {6, 3}, {198, 99}, {500, 99}, {-4, 0}};
  for (const auto& [seconds, wait] : cases) {
    EXPECT_EQ(WaitFromSeconds(seconds), wait) << seconds;
    // Within the range that steps can express, rounding may lengthen a time but not shorten it.
    // Above 198 seconds the cap makes it shorter, so those cases are left out.
    if (seconds > 0 && seconds <= 198) {
      EXPECT_GE(SecondsFromWait(wait), seconds) << seconds;
    }
  }
}

TEST(ShowDocument, CaptionCharactersACodePageCannotHoldAreNamed) {
  // "Snow ☃ 서울" in 1252: the snowman and both Korean characters; in 949 the snowman only.
  const std::string caption = "Snow \xE2\x98\x83 \xEC\x84\x9C\xEC\x9A\xB8";
  const auto western = UnwritableCharacters(caption, 1252);
  ASSERT_EQ(western.size(), 3u);
  // Offsets count bytes, not characters. "Snow " takes 5, the snowman 3 and the space 1, so the
  // Korean characters start at 9 and 12.
  EXPECT_EQ(western[0].offset, 5u);
  EXPECT_EQ(western[0].text, "\xE2\x98\x83");
  EXPECT_EQ(western[2].offset, 12u);
  EXPECT_EQ(UnwritableCharacters(caption, 949).size(), 1u);
  EXPECT_TRUE(UnwritableCharacters(caption, Utf8CodePage).empty());
  // A byte that is not UTF-8 is marked in any code page.
  EXPECT_EQ(UnwritableCharacters("a\xFF", Utf8CodePage).size(), 1u);
}

TEST(ShowDocument, AShowOverThePackagesLimitsSaysByHowMuch) {
  ShowDocument doc;
  // The limits are worked out from the number of pictures and their stated lengths, so show.scr
  // does not have to exist.
  ShowPicture record;
  record.source.record = true;
  record.source.file = "show.scr";
  record.source.length = 1000;
  doc.pictures.assign(PackageLimits().pictures + 3, record);
  EXPECT_NE(ShowLimitProblem(doc).find("these are 3 too many"), std::string::npos) << ShowLimitProblem(doc);
  doc.pictures.resize(3);
  // 0x7FFFFFFF is 2147483647 bytes for the first record alone. The other two add 2000, and the
  // expected excess of 2012 holds 12 bytes more than those lengths, so the check counts more than
  // the JPEG data.
  doc.pictures[0].source.length = 0x7FFFFFFF;
  EXPECT_NE(ShowLimitProblem(doc).find("2012 bytes more than"), std::string::npos) << ShowLimitProblem(doc);
  doc.pictures.resize(1);
  doc.pictures[0].source.length = 1000;
  EXPECT_EQ(ShowLimitProblem(doc), "");
}

// Gives each test an engine and a folder Trip with two JPEGs and, one level down, a PNG. The two
// JPEG names sort differently by plain text and by number, and the JPEGs carry dates while the PNG
// has none, which the sorting test relies on. Build makes files the way picpack does, so that a
// test can compare them with what the document's own save writes.
class ShowFileTest : public testing::Test {
 protected:
  void SetUp() override {
    engine = WriteTestEngine(scratch);
    WriteTestFile(scratch / "Trip/IMG_10.jpg", EncodeTestJpeg(MakePixels(64, 48, Quarters), 1, "2024:07:15 10:00:00"));
    WriteTestFile(scratch / "Trip/IMG_2.jpg", EncodeTestJpeg(MakePixels(48, 64, Quarters), 0, "2023:01:01 08:00:00"));
    // Four RGBA pixels with all 16 bytes 200: grey 200 at alpha 200, which the thumbnail test
    // counts on.
    WriteTestFile(scratch / "Trip/sub/a.png", EncodeTestPng(2, 2, std::vector<uint8_t>(16, 200)));
  }
  std::string Path(const std::string& name) const { return (scratch / name).u8string(); }
  // Returns void because ASSERT_EQ needs that. A failed build ends this function but not the test
  // that called it.
  void Build(const std::vector<std::string>& options, const std::string& output) {
    std::vector<std::string> args = {"-e", engine.u8string(), "-o", Path(output), "-q"};
    args.insert(args.end(), options.begin(), options.end());
    std::string err;
    ASSERT_EQ(RunBuild(args, &err), 0) << err;
  }
  // Lists the top level only. A directory iterator gives no fixed order, so the names are sorted,
  // by bytes: capitals come before small letters, "Trip" before "logo.jpg".
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch.Path())) names.push_back(entry.path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchFolder scratch;
  fs::path engine;
};

TEST_F(ShowFileTest, PicturesComeInAtAnIndexAFolderInNaturalOrderAndSortByNameOrDate) {
  ShowDocument doc;
  InsertPictures(doc, 0, {Path("Trip/IMG_10.jpg")});
  // Inserting at 0 again puts the folder's three pictures before the one already there, and the
  // result holds their new places. The same file may be in a show twice.
  EXPECT_EQ(InsertPictures(doc, 0, {Path("Trip")}), (std::vector<size_t>{0, 1, 2}));
  ASSERT_EQ(doc.pictures.size(), 4u);
  EXPECT_EQ(Order(doc), "IMG_2IMG_10aIMG_10");
  // A path that cannot be added throws and leaves the document as it was.
  EXPECT_THROW(InsertPictures(doc, 1, {Path("missing.jpg")}), AppError);
  EXPECT_EQ(doc.pictures.size(), 4u);

  SortPictures(doc, SortOrder::Date);  // 2023, 2024, 2024 (kept in order), then the PNG
  EXPECT_EQ(Order(doc), "IMG_2IMG_10IMG_10a");
  // Takes out the second IMG_10, so that the order by name has no equal entries.
  RemovePictures(doc, {2});
  SortPictures(doc, SortOrder::Name);
  EXPECT_EQ(Order(doc), "aIMG_2IMG_10");  // a.png, IMG_2.jpg, IMG_10.jpg
}

// Neither side sets an option that shapes the show, so this also fails when a default of the
// document and one of picpack drift apart.
TEST_F(ShowFileTest, TheMakerAndPicpackWriteTheSameFileForTheSamePictures) {
  Build({Path("Trip")}, "picpack.scr");
  ShowDocument doc;
  InsertPictures(doc, 0, {Path("Trip")});
  SaveScreensaver(doc, scratch / "maker.scr", engine);
  EXPECT_EQ(ReadTestFile(scratch / "maker.scr"), ReadTestFile(scratch / "picpack.scr"));
}

TEST_F(ShowFileTest, OpeningAndSavingAShowWritesItsPackageAgainByteForByte) {
  WriteTestFile(scratch / "music.wav", SilentPcmWave(800));
  // 서울 (Seoul) in code page 949 comes back as UTF-8.
  Build({"--caption", "Trip \xEC\x84\x9C\xEC\x9A\xB8", "--codepage", "949", "--local-caption", "{n}: {name}",
         "--transition", "3,41,0", "--wait", "7", "--size", "fill", "--background", "$00336699", "--form", "mixed",
         "--sound", Path("music.wav"), Path("Trip")},
        "Trip.scr");
  const ShowDocument doc = OpenShow(scratch / "Trip.scr");
  EXPECT_TRUE(doc.openProblems.empty()) << doc.openProblems.front();
  EXPECT_EQ(doc.show.caption, "Trip \xEC\x84\x9C\xEC\x9A\xB8");
  EXPECT_EQ(doc.show.codePage, 949);
  uint8_t rgb[3];
  // The colour is written blue, green, red from the high byte down, so red is the last pair, 0x99.
  ASSERT_TRUE(ColorRgb(doc.show.background, rgb));
  EXPECT_EQ(rgb[0], 0x99);
  EXPECT_EQ(doc.show.musicName, "music.wav");
  ASSERT_EQ(doc.pictures.size(), 3u);
  // {n} counts from 1 and {name} is the file name without its extension, so the second picture's
  // caption reads "2: IMG_10". The transitions 3, 41 and 0 are dealt out in the same order, and 0
  // is the random effect.
  EXPECT_EQ(doc.pictures[1].caption, "2: IMG_10");
  EXPECT_EQ(doc.pictures[1].effect, 41);
  EXPECT_EQ(doc.pictures[2].effect, RandomEffect);
  EXPECT_EQ(doc.pictures[0].wait, 7);
  EXPECT_EQ(doc.pictures[0].placement, Placement::Fill);
  EXPECT_EQ(doc.pictures[1].source.form, RecordForm::Bare);
  EXPECT_EQ(doc.pictures[1].width, 64);
  // The picture's source is a record inside the opened show, no longer the file in Trip.
  EXPECT_TRUE(doc.pictures[1].source.record);

  SaveScreensaver(doc, scratch / "Again.scr", engine);
  EXPECT_EQ(ReadTestFile(scratch / "Again.scr"), ReadTestFile(scratch / "Trip.scr"));

  // A setup file opens to the same show, with its title and logo, and saves again unchanged.
  std::vector<uint8_t> installer(1000, 0x11);
  // "MZ" is how a Windows program file begins; the remaining bytes are filler.
  installer[0] = 'M';
  installer[1] = 'Z';
  WriteTestFile(scratch / "Setup.exe", installer);
  SetupOptions setup;
  setup.setup = Path("Setup.exe");
  setup.payload = Path("Trip.scr");
  setup.output = Path("TripSetup.exe");
  setup.title = "Trip 2026";
  setup.hasTitle = true;
  // Written in capitals, unlike the payload's file Trip.scr, so the check further down can tell a
  // name read from the setup file from one derived from a path.
  setup.name = "TRIP.SCR";
  WriteSetup(setup);
  const ShowDocument fromSetup = OpenShow(scratch / "TripSetup.exe");
  EXPECT_TRUE(fromSetup.openProblems.empty()) << fromSetup.openProblems.front();
  EXPECT_EQ(fromSetup.show.setupTitle, "Trip 2026");
  EXPECT_EQ(fromSetup.show.setupFileName, "TRIP.SCR");
  ASSERT_EQ(fromSetup.pictures.size(), 3u);
  // No title is passed: the title and the stored name have to come from the opened document for
  // the files to be equal.
  SaveSetupFile(fromSetup, scratch / "Again.exe", engine, scratch / "Setup.exe");
  EXPECT_EQ(ReadTestFile(scratch / "Again.exe"), ReadTestFile(scratch / "TripSetup.exe"));
}

TEST_F(ShowFileTest, TheCaptionStyleOpensAsWrittenAndANewShowHasPicpacksDefault) {
  // The four keys are colour, size, font and shadow. An empty one stands for a key that is not
  // set, as the font is here.
  EXPECT_EQ(ShowDocument{}.show.captionStyle, (CaptionStyleKeys{"clWhite", "24", "", "1"}));
  struct Case {
    std::vector<std::string> options;
    CaptionStyleKeys keys;
  };
  // Each case lists picpack's options and the keys the document must hold after opening. The
  // defaults must not creep in: the second case expects all four keys empty, the third the shadow
  // alone.
  const Case cases[] = {
      {{"--caption-color", "$0000FF", "--caption-size", "40", "--caption-font", "Courier New"},
       {"$0000FF", "40", "Courier New", "1"}},
      {{"--plain-captions"}, {}},  // an older show's plain captions stay plain
      {{"--plain-captions", "--caption-shadow"}, {"", "", "", "1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options = c.options;
    options.push_back(Path("Trip"));
    Build(options, "Styled.scr");
    ShowDocument doc = OpenShow(scratch / "Styled.scr");
    EXPECT_EQ(doc.show.captionStyle, c.keys) << c.options.front();
    SaveScreensaver(doc, scratch / "Again.scr", engine);
    EXPECT_EQ(ReadTestFile(scratch / "Again.scr"), ReadTestFile(scratch / "Styled.scr")) << c.options.front();
    // A change is written as the engine reads it.
    doc.show.captionStyle.size = "64";
    SaveScreensaver(doc, scratch / "Again.scr", engine);
    IniFile ini(ReadShow(scratch / "Again.scr").settings);
    EXPECT_EQ(ReadCaptionStyle(ini).size, std::optional<int>(64));
    EXPECT_EQ(ini.ReadString("GLOBALSET", "CAPTIONFONT", "<none>"), c.keys.font.empty() ? "<none>" : c.keys.font);
  }
}

TEST_F(ShowFileTest, ASetupFileCarriesTheShowUnderItsOwnName) {
  std::vector<uint8_t> installer(1000, 0x11);
  installer[0] = 'M';
  installer[1] = 'Z';
  WriteTestFile(scratch / "Setup.exe", installer);
  ShowDocument doc;
  InsertPictures(doc, 0, {Path("Trip")});
  SaveScreensaver(doc, scratch / "Trip.scr", engine);
  // 서울 (Seoul): the title shows it in UTF-8; the installer reads the name in its ANSI code page,
  // so the name is an ASCII one.
  const struct {
    const char* file;
    const char* title;
    const char* name;
  } cases[] = {{"Trip.exe", "Trip", "Trip.scr"},
               {"\xEC\x84\x9C\xEC\x9A\xB8.exe", "\xEF\xBB\xBF\xEC\x84\x9C\xEC\x9A\xB8", "Screensaver.scr"}};
  for (const auto& c : cases) {
    // Neither the document nor the call gives a title, so it is taken from the output's file name:
    // Trip.exe gives "Trip". The Korean title starts with the UTF-8 byte order mark, while the
    // ASCII one goes without.
    SaveSetupFile(doc, scratch / c.file, engine, scratch / "Setup.exe");
    const MemoryByteSource setup(ReadTestFile(scratch / c.file));
    EXPECT_EQ(ReadSetupBackdrop(setup).title, c.title);
    const SetupPayload payload = LocateSetupPayload(setup);
    EXPECT_EQ(payload.fileName, c.name);
    // The payload must be exactly what SaveScreensaver wrote for the same document, so both ways
    // of saving have to stay in step.
    EXPECT_EQ(setup.ReadBytesAt(payload.payloadOffset, payload.payloadLength), ReadTestFile(scratch / "Trip.scr"));
  }
}

TEST_F(ShowFileTest, ASetupFileInstallsTheScreensaverUnderTheShowsNameWithItsPictureLogo) {
  std::vector<uint8_t> installer(1000, 0x11);
  installer[0] = 'M';
  installer[1] = 'Z';
  WriteTestFile(scratch / "Setup.exe", installer);
  WriteTestFile(scratch / "logo.jpg", EncodeTestJpeg(MakePixels(90, 60, Quarters)));
  ShowDocument doc;
  InsertPictures(doc, 0, {Path("Trip")});
  doc.show.setupLogo.file = scratch / "logo.jpg";
  // The last argument overrides the name that would come from the output file: the title is
  // "Family", not "Family Setup", and the payload becomes Family.scr.
  SaveSetupFile(doc, scratch / "Family Setup.exe", engine, scratch / "Setup.exe", SaveControl(), "Family");
  const MemoryByteSource setup(ReadTestFile(scratch / "Family Setup.exe"));
  const SetupBackdrop backdrop = ReadSetupBackdrop(setup);
  EXPECT_EQ(backdrop.title, "Family");
  EXPECT_EQ(LocateSetupPayload(setup).fileName, "Family.scr");
  EXPECT_EQ(backdrop.logo, SetupLogoFromFile(scratch / "logo.jpg"));
  // The screensaver went into the Setup file only: nothing else is left beside it.
  EXPECT_EQ(Files(), (std::vector<std::string>{"Family Setup.exe", "PicShow.scr", "Setup.exe", "Trip", "logo.jpg"}));

  // picpack setup --logo stores the same logo.
  SaveScreensaver(doc, scratch / "Family.scr", engine);
  // Neither title nor name is set here, so the stored name follows from the payload's own file
  // name.
  SetupOptions options;
  options.setup = Path("Setup.exe");
  options.payload = Path("Family.scr");
  options.output = Path("FamilySetup.exe");
  options.logo = Path("logo.jpg");
  WriteSetup(options);
  const MemoryByteSource fromPicpack(ReadTestFile(scratch / "FamilySetup.exe"));
  EXPECT_EQ(ReadSetupBackdrop(fromPicpack).logo, backdrop.logo);
  EXPECT_EQ(LocateSetupPayload(fromPicpack).fileName, "Family.scr");
}

TEST_F(ShowFileTest, ThumbnailsShowPicturesTheWayTheShowWill) {
  // Stored on its side with EXIF orientation 6: the thumbnail is upright, as the saved show is.
  const RgbPixels upright = MakePixels(64, 48, Quarters);
  // The pixels are stored turned, so that a reader that applies orientation 6 gets the upright
  // picture back. One that ignores it would show a tall picture and the wrong colours at the
  // points below.
  WriteTestFile(scratch / "turned.jpg", EncodeTestJpeg(StoredForOrientation(upright, 6), 6));
  ShowDocument doc;
  InsertPictures(doc, 0, {Path("turned.jpg"), Path("Trip/sub/a.png")});
  const Bitmap24 thumbnail = MakeThumbnail(doc.pictures[0], 32, 32);
  // 64 x 48 fits a 32 x 32 thumbnail as 32 x 24, which leaves bars of (32 - 24) / 2 = 4 rows. Row
  // 1 lies in the upper bar, and the four quarters meet at row 16.
  ASSERT_EQ(thumbnail.width, 32);
  // 32 x 24 in the middle: black bars above and below, red top left, white bottom right.
  EXPECT_TRUE(Near(PixelAt(thumbnail, 16, 1), Rgb{0, 0, 0}, 8));
  EXPECT_TRUE(Near(PixelAt(thumbnail, 8, 10), Rgb{255, 0, 0}, 40));
  EXPECT_TRUE(Near(PixelAt(thumbnail, 24, 22), Rgb{255, 255, 255}, 40));
  // A PNG of grey 200 at alpha 200, flattened onto the black background: 200 x 200 / 255.
  EXPECT_TRUE(Near(PixelAt(MakeThumbnail(doc.pictures[1], 8, 8), 4, 4), Rgb{157, 157, 157}, 8));
}

TEST_F(ShowFileTest, EachPicturesSettingsAreWrittenAsTheEnginePlaysThem) {
  ShowDocument doc;
  // The two files come in twice, so settings have to belong to the entry in the show and not to
  // the file.
  InsertPictures(doc, 0, {Path("Trip/IMG_2.jpg"), Path("Trip/IMG_10.jpg"), Path("Trip/IMG_2.jpg"), Path("Trip/IMG_10.jpg")});
  const Placement placements[] = {Placement::Fit, Placement::Fill, Placement::Centred, Placement::Stretched};
  for (size_t i = 0; i < 4; ++i) {
    doc.pictures[i].placement = placements[i];
    doc.pictures[i].wait = WaitFromSeconds(int(i) * 5);  // 0, 5, 10, 15 s
    doc.pictures[i].effect = int(i) * 13;                 // random, 13, 26, 39
  }
  doc.pictures[2].caption = "third";
  SaveScreensaver(doc, scratch / "Show.scr", engine);

  const IniFile ini(ReadShow(scratch / "Show.scr").settings);
  const std::vector<std::string> playList = BuildPlayList(ini, ReadCount(ini));
  const std::vector<PictureScale> scales = BuildScaleList(ini, ReadCount(ini));
  ASSERT_EQ(playList.size(), 4u);
  // Centred and stretched share the scale BySize; the box width, 4 or 5, is what tells them apart
  // for the engine.
  EXPECT_EQ(scales, (std::vector<PictureScale>{PictureScale::Fit, PictureScale::Fill, PictureScale::BySize,
                                                PictureScale::BySize}));
  // 0, 5, 10 and 15 seconds become 0, 3, 5 and 8 steps of two seconds, so the odd times play a
  // second longer: 6000 and 16000 ms.
  const uint32_t intervals[] = {0, 6000, 10000, 16000};
  const uint8_t boxWidths[] = {4, 4, 4, 5};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(DisplayIntervalMs(playList[i]), intervals[i]) << i;
    // Entry 0 has the random effect, so the engine's choice need not equal the stored number.
    if (i > 0) {
      EXPECT_EQ(ChooseEffect(playList[i], [](uint32_t) { return 0u; }), i * 13) << i;
    }
    EXPECT_EQ(PlanSlideshowStep(playList[i], 64, 48, 1024, 768, [](uint32_t) { return 0u; }, scales[i]).boxWidth,
              boxWidths[i]) << i;
    EXPECT_EQ(BoxWidthOf(placements[i]), boxWidths[i]) << i;
  }
  const LocalCaption third = LocalCaptionOf(playList[2]);
  EXPECT_TRUE(third.shown);
  EXPECT_EQ(third.text, "third");
  EXPECT_FALSE(LocalCaptionOf(playList[1]).shown);
}

TEST_F(ShowFileTest, OpenedPicturesLargerThanTheFitBoxShrinkAndTheOthersAreCopied) {
  // Without a fit box the pictures go in at their own size, which leaves the shrinking to the save
  // after opening.
  Build({"--fit", "none", Path("Trip/IMG_2.jpg"), Path("Trip/IMG_10.jpg")}, "Big.scr");
  ShowDocument doc = OpenShow(scratch / "Big.scr");
  // 48 x 64 is taller than the box and shrinks to 36 x 48; 64 x 48 fits and is copied.
  doc.show.fitWidth = 64;
  doc.show.fitHeight = 48;
  SaveScreensaver(doc, scratch / "Small.scr", engine);
  const WrittenShow before = ReadShow(scratch / "Big.scr"), after = ReadShow(scratch / "Small.scr");
  ASSERT_EQ(after.jpegs.size(), 2u);
  const PictureSize first = ReadJpegSize(after.jpegs[0].data(), after.jpegs[0].size());
  EXPECT_EQ(first.width, 36);
  EXPECT_EQ(first.height, 48);
  // A picture that fits must keep its very bytes: encoding it again would cost quality for
  // nothing.
  EXPECT_EQ(after.jpegs[1], before.jpegs[1]);
}

TEST_F(ShowFileTest, TheScreensAShowPlaysOnAreReadBackAndWrittenAsTheyWere) {
  EXPECT_EQ(ShowDocument().show.monitors, MonitorMode::Each);  // a new show plays on every screen
  const std::pair<const char*, MonitorMode> cases[] = {
      {"each", MonitorMode::Each}, {"match", MonitorMode::Match}, {"primary", MonitorMode::Primary}};
  for (const auto& [option, mode] : cases) {
    Build({"--monitors", option, Path("Trip")}, "Screens.scr");
    const ShowDocument doc = OpenShow(scratch / "Screens.scr");
    EXPECT_EQ(doc.show.monitors, mode) << option;
    SaveScreensaver(doc, scratch / "Again.scr", engine);
    // Equal bytes also show that the save writes the setting in the same form as picpack does,
    // which the value read back cannot tell.
    EXPECT_EQ(ReadTestFile(scratch / "Again.scr"), ReadTestFile(scratch / "Screens.scr")) << option;
  }
}

TEST_F(ShowFileTest, MotionAndOrderAreReadBackAndWrittenAsTheyWere) {
  const ShowDocument fresh;  // a new show: still pictures in the play list's order
  EXPECT_EQ(fresh.show.motion, PictureMotion::None);
  EXPECT_EQ(fresh.show.order, PlayOrder::PlayList);
  struct Case {
    std::vector<std::string> options;
    PictureMotion motion;
    PlayOrder order;
  };
  const Case cases[] = {
      {{}, PictureMotion::None, PlayOrder::PlayList},
      {{"--motion", "kenburns", "--order", "shuffle"}, PictureMotion::KenBurns, PlayOrder::Shuffle},
      {{"--motion", "pan"}, PictureMotion::Pan, PlayOrder::PlayList},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options = c.options;
    options.push_back(Path("Trip"));
    Build(options, "Moving.scr");
    ShowDocument doc = OpenShow(scratch / "Moving.scr");
    const std::string what = c.options.empty() ? "default" : c.options[1];
    EXPECT_EQ(doc.show.motion, c.motion) << what;
    EXPECT_EQ(doc.show.order, c.order) << what;
    // A picture's motion is optional. No value means that it follows the show, which differs from
    // holding PictureMotion::None.
    for (const ShowPicture& picture : doc.pictures) EXPECT_FALSE(picture.motion) << what;
    SaveScreensaver(doc, scratch / "Again.scr", engine);
    EXPECT_EQ(ReadTestFile(scratch / "Again.scr"), ReadTestFile(scratch / "Moving.scr")) << what;

    // A picture's own motion, still among moving ones too, goes into its section; the show's
    // default and order as the engine reads them; and they open again as they were saved.
    doc.pictures[0].motion = PictureMotion::None;
    doc.pictures[2].motion = PictureMotion::Zoom;
    doc.show.motion = PictureMotion::KenBurns;
    doc.show.order = PlayOrder::PlayList;
    SaveScreensaver(doc, scratch / "Again.scr", engine);
    IniFile ini(ReadShow(scratch / "Again.scr").settings);
    // The 2 is the index of the last picture, not a count: three entries come back. The middle
    // picture has no motion of its own and gets the show's.
    EXPECT_EQ(BuildMotionList(ini, 2), (std::vector<PictureMotion>{PictureMotion::None, PictureMotion::KenBurns,
                                                                    PictureMotion::Zoom})) << what;
    // Sections count from 0, so Image1 is the second picture, the one without its own motion.
    EXPECT_EQ(ini.ReadString("Image1", "MOTION", "<none>"), "<none>") << what;
    // The play list's order is expressed by leaving the key out. In the shuffle case the opened
    // show had that order set, so the save must also drop it.
    EXPECT_EQ(ini.ReadString("GLOBALSET", "ORDER", "<none>"), "<none>") << what;
    const ShowDocument again = OpenShow(scratch / "Again.scr");
    EXPECT_EQ(again.pictures[0].motion, std::optional<PictureMotion>(PictureMotion::None)) << what;
    EXPECT_EQ(again.pictures[1].motion, std::nullopt) << what;
    EXPECT_EQ(again.pictures[2].motion, std::optional<PictureMotion>(PictureMotion::Zoom)) << what;
    EXPECT_EQ(again.show.motion, PictureMotion::KenBurns) << what;
  }
}

TEST_F(ShowFileTest, AShowSavedOverTheFileItWasOpenedFromKeepsItsPictures) {
  Build({Path("Trip")}, "Trip.scr");
  const WrittenShow before = ReadShow(scratch / "Trip.scr");
  ShowDocument doc = OpenShow(scratch / "Trip.scr");
  // The caption goes on the picture at index 1 before the move. Bringing the last picture to the
  // front shifts it to index 2, where the new file must have it.
  doc.pictures[1].caption = "changed";
  MovePictures(doc, {2}, 0);
  // The document's pictures are records inside the very file being replaced, so the save has to
  // read them before the old content is gone.
  SaveScreensaver(doc, scratch / "Trip.scr", engine);
  const WrittenShow after = ReadShow(scratch / "Trip.scr");
  EXPECT_EQ(after.jpegs, (std::vector<std::vector<uint8_t>>{before.jpegs[2], before.jpegs[0], before.jpegs[1]}));
  EXPECT_EQ(IniFile(after.settings).ReadString("Image2", "CAPTION", ""), "changed");
  EXPECT_EQ(OpenShow(scratch / "Trip.scr").pictures[2].caption, "changed");
}

TEST_F(ShowFileTest, ACancelledSaveLeavesTheOldFileAndNoOther) {
  WriteTestFile(scratch / "Show.scr", {'o', 'l', 'd'});
  ShowDocument doc;
  InsertPictures(doc, 0, {Path("Trip")});
  std::atomic<bool> cancel{false};
  std::vector<size_t> done;
  SaveControl control;
  control.cancel = &cancel;
  // One job makes the outcome certain: the first picture's progress call sets the flag, and no
  // second worker can report another picture. Progress numbers pictures from 1, hence the {1}
  // expected below.
  control.jobs = 1;
  control.progress = [&](size_t picture, size_t total) {
    done.push_back(picture);
    EXPECT_EQ(total, 3u);
    cancel = true;
  };
  EXPECT_THROW(SaveScreensaver(doc, scratch / "Show.scr", engine, control), SaveCancelled);
  EXPECT_EQ(done, (std::vector<size_t>{1}));
  // The flag is still set from the first save, so this one is cancelled as well. Setup.exe must
  // then be missing from the listing, as must any temporary file.
  EXPECT_THROW(SaveSetupFile(doc, scratch / "Setup.exe", engine, engine, control), SaveCancelled);
  EXPECT_EQ(ReadTestFile(scratch / "Show.scr"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(Files(), (std::vector<std::string>{"PicShow.scr", "Show.scr", "Trip"}));
}

TEST_F(ShowFileTest, ABrokenFileOpensAsFarAsItCanBeReadWithItsProblems) {
  Build({Path("Trip/IMG_2.jpg"), Path("Trip/IMG_10.jpg")}, "Show.scr");
  std::vector<uint8_t> bytes = ReadTestFile(scratch / "Show.scr");
  const WrittenShow show = ReadShow(scratch / "Show.scr");
  // The second picture's JPEG loses its start-of-image marker, the preview its bitmap mark.
  bytes[bytes.size() - show.jpegs[1].size()] = 0;
  // The preview's bitmap starts 4 bytes into the package; this overwrites the first letter of its
  // "BM".
  bytes[ScreensaverPackageOffset + 4] = 'X';
  WriteTestFile(scratch / "Broken.scr", bytes);
  ShowDocument doc = OpenShow(scratch / "Broken.scr");
  // One problem for the preview and one for the second picture. Damage is reported in the document
  // and does not throw, so the rest can still be used.
  EXPECT_EQ(doc.openProblems.size(), 2u);
  EXPECT_TRUE(doc.show.preview.Empty());  // made again from the first picture
  ASSERT_EQ(doc.pictures.size(), 2u);
  EXPECT_EQ(doc.pictures[0].problem, "");
  EXPECT_NE(doc.pictures[1].problem, "");
  // The readable picture saves; the other is left out.
  const SaveReport report = SaveScreensaver(doc, scratch / "Fixed.scr", engine);
  EXPECT_EQ(report.pictures, 1u);
  EXPECT_EQ(report.skipped, 1u);
  const WrittenShow fixed = ReadShow(scratch / "Fixed.scr");
  EXPECT_EQ(fixed.jpegs, std::vector<std::vector<uint8_t>>{show.jpegs[0]});
  // The save makes a new preview from the first picture, the same one the original build used, so
  // the two are equal.
  EXPECT_EQ(fixed.preview, show.preview);

  // Cut short inside the second record: the first picture opens, the cut is a problem.
  bytes.resize(bytes.size() - 10);
  WriteTestFile(scratch / "Cut.scr", bytes);
  doc = OpenShow(scratch / "Cut.scr");
  EXPECT_FALSE(doc.openProblems.empty());
  EXPECT_EQ(doc.pictures.size(), 1u);

  WriteTestFile(scratch / "tiny.scr", {'M', 'Z'});
  // With no package to find there is nothing to show, so here opening throws and does not return a
  // document with problems.
  EXPECT_THROW(OpenShow(scratch / "tiny.scr"), AppError);
}

}  // namespace
