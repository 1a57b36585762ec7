// picpack build from end to end: what lands in the screensaver file, and what never does.
#include "Commands.h"
#include "PicpackTestSupport.h"

#include <base/AppError.h>
#include <package/JpegDecoder.h>
#include <package/Settings.h>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Gives each test a fresh scratch folder with an engine and a Trip folder of two identical photos.
// The names are chosen so that number order (IMG_2, IMG_10) differs from plain text order, where
// IMG_10 would come first.
class BuildTest : public testing::Test {
 protected:
  void SetUp() override {
    engine = WriteTestEngine(scratch).u8string();
    photo = EncodeTestJpeg(MakePixels(64, 48, Quarters), 1, "2024:07:15 10:00:00");
    WriteTestFile(scratch / "Trip/IMG_10.jpg", photo);
    WriteTestFile(scratch / "Trip/IMG_2.jpg", photo);
  }
  std::string Out(const std::string& name) const { return (scratch / name).u8string(); }
  // Lists one level only, folders included, so Trip appears as a name. Sorting is needed because
  // directory iteration has no promised order.
  std::vector<std::string> FilesIn(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchFolder scratch;
  std::string engine;
  std::vector<uint8_t> photo;
};

TEST_F(BuildTest, AFolderBecomesAShowWithItsPicturesByteForByte) {
  ASSERT_EQ(RunBuild({"-e", engine, "-q", "--local-caption", "{n}: {name} {date}",
                      (scratch / "Trip").u8string()}), 0);
  // Without --output, a single folder gives <folder>.scr beside it.
  WrittenShow show = ReadShow(scratch / "Trip.scr");
  ASSERT_EQ(show.jpegs.size(), 2u);
  EXPECT_EQ(show.jpegs[0], photo);
  EXPECT_EQ(show.jpegs[1], photo);
  IniFile ini(show.settings);
  // Two pictures give a count of 1: it matches the index in the last section, Image1, not the
  // number of pictures.
  EXPECT_EQ(ReadCount(ini), 1);
  EXPECT_EQ(ini.ReadString("Image0", "NAME", ""), "IMG_2");
  // The section index starts at 0 but {n} starts at 1, so the second picture, Image1, is captioned
  // 2. Its date comes from the photo made in SetUp, with the time dropped.
  EXPECT_EQ(ini.ReadString("Image1", "CAPTION", ""), "2: IMG_10 2024-07-15");
  // Each picture adds 16 bytes to its own size. Once both are taken away, what remains must be the
  // fixed part plus the preview and the settings, so stray bytes anywhere in the file would show
  // here.
  EXPECT_EQ(ReadTestFile(scratch / "Trip.scr").size() - show.jpegs.size() * (photo.size() + 16),
            526336 + 34 + show.preview.size() + show.settings.size());
}

TEST_F(BuildTest, TextsAreWrittenInTheCodePageAndARefusedCharacterWritesNothing) {
  const std::string output = Out("Seoul.scr");
  // 서울 (Seoul) in code page 949 is B C0 AD BF EF.
  ASSERT_EQ(RunBuild({"-e", engine, "-o", output, "-q", "--codepage", "949", "--caption",
                      "\xEC\x84\x9C\xEC\x9A\xB8", (scratch / "Trip").u8string()}), 0);
  EXPECT_EQ(ReadGlobalCaption(IniFile(ReadShow(output).settings)), "\xBC\xAD\xBF\xEF");

  // The snowman, U+2603, has no place in code page 1252. The build must name the character and
  // fail with 1 rather than substitute something, and the output must not exist afterwards.
  std::string err;
  const std::string refused = Out("Snow.scr");
  EXPECT_EQ(RunBuild({"-e", engine, "-o", refused, "--codepage", "1252", "--caption", "Snow \xE2\x98\x83",
                      (scratch / "Trip").u8string()}, &err), 1);
  EXPECT_NE(err.find("U+2603"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(refused));
}

TEST_F(BuildTest, TheSettingsNameTheirCodePageUtf8ByDefaultAndACopiedTextStaysAsItIs) {
  // 서울 · Σεούλ: Korean, Greek and Latin in one caption, which only UTF-8 holds.
  const std::string mixed = "\xEC\x84\x9C\xEC\x9A\xB8 \xC2\xB7 \xCE\xA3\xCE\xB5\xCE\xBF\xCF\x8D\xCE\xBB";
  ASSERT_EQ(RunBuild({"-e", engine, "-o", Out("Utf8.scr"), "-q", "--caption", mixed,
                      "--local-caption", "{name} \xCE\xB1", (scratch / "Trip").u8string()}), 0);
  IniFile utf8(ReadShow(scratch / "Utf8.scr").settings);
  EXPECT_EQ(utf8.ReadString("HEADER", "CODEPAGE", ""), "65001");
  EXPECT_EQ(ReadGlobalCaption(utf8), mixed);
  EXPECT_EQ(utf8.ReadString("Image0", "CAPTION", ""), "IMG_2 \xCE\xB1");

  ASSERT_EQ(RunBuild({"-e", engine, "-o", Out("Cp949.scr"), "-q", "--codepage", "949", "--caption",
                      "\xEC\x84\x9C\xEC\x9A\xB8", (scratch / "Trip").u8string()}), 0);
  IniFile cp949(ReadShow(scratch / "Cp949.scr").settings);
  EXPECT_EQ(cp949.ReadString("HEADER", "CODEPAGE", ""), "949");
  EXPECT_EQ(ReadGlobalCaption(cp949), "\xBC\xAD\xBF\xEF");

  // This settings file names no code page. Comparing the whole text shows that none is added, even
  // with --codepage given, and that its code page 949 bytes are not converted again.
  const std::string given = "[HEADER]\r\nCOUNT=1\r\n[GLOBALSET]\r\nCAPTION=\xBC\xAD\xBF\xEF\r\n";
  WriteTestFile(scratch / "given.ini", std::vector<uint8_t>(given.begin(), given.end()));
  ASSERT_EQ(RunBuild({"-e", engine, "-o", Out("Given.scr"), "-q", "--codepage", "949", "--settings",
                      (scratch / "given.ini").u8string(), (scratch / "Trip").u8string()}), 0);
  EXPECT_EQ(ReadShow(scratch / "Given.scr").settings, given);
}

TEST_F(BuildTest, CaptionsStayOnTheirLineAndTemplatesFillInOnce) {
  // A line break would start a new settings line, e.g. a second COUNT.
  std::string err;
  EXPECT_EQ(RunBuild({"-e", engine, "-o", Out("Break.scr"), "--caption", "x\r\n[HEADER]\r\nCOUNT=9",
                      (scratch / "Trip").u8string()}, &err), 1);
  EXPECT_NE(err.find("line break"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(scratch / "Break.scr"));

  // The file name itself holds placeholders. If the filled-in caption were scanned again, the {n}
  // that came from the name would turn into 1 and the result would start with "1: 1 and".
  WriteTestFile(scratch / "Odd/{n} and {date}.jpg", photo);
  ASSERT_EQ(RunBuild({"-e", engine, "-o", Out("Odd.scr"), "-q", "--local-caption", "{n}: {name}",
                      (scratch / "Odd").u8string()}), 0);
  EXPECT_EQ(IniFile(ReadShow(scratch / "Odd.scr").settings).ReadString("Image0", "CAPTION", ""),
            "1: {n} and {date}");
}

TEST_F(BuildTest, AShowTooLargeForThePackageIsRefusedAndTheOldFileStays) {
  const std::string output = Out("Big.scr");
  WriteTestFile(output, {'o', 'l', 'd'});
  // Calls BuildScreensaver directly so that the test can pass small limits; a show past the real
  // ones is not needed.
  BuildOptions options = ParseBuildArguments({"-e", engine, "-o", output, "-q", (scratch / "Trip").u8string()});
  std::ostringstream log;
  PackageLimits limits;
  limits.pictureStreamBytes = photo.size();  // one picture fits, two do not
  try {
    BuildScreensaver(options, log, limits);
    FAIL() << "no refusal";
  } catch (const AppError& error) {
    const std::string message = error.what();
    // Two pictures of 16 extra bytes each need 2 * size + 32 bytes. The limit is one picture's
    // size, so the excess is size + 32.
    EXPECT_NE(message.find(std::to_string(photo.size() + 32) + " bytes more than"), std::string::npos)
        << message;
  }
  // Starts again from the default limits, so only the picture count can cause this refusal: one is
  // allowed and Trip holds two.
  limits = PackageLimits();
  limits.pictures = 1;
  EXPECT_THROW(BuildScreensaver(options, log, limits), AppError);
  EXPECT_EQ(ReadTestFile(output), (std::vector<uint8_t>{'o', 'l', 'd'}));
  // No temporary file is left behind.
  EXPECT_EQ(FilesIn(scratch.Path()), (std::vector<std::string>{"Big.scr", "PicShow.scr", "Trip"}));
}

TEST_F(BuildTest, BadPicturesStopTheBuildOrAreLeftOutWithSkipBad) {
  WriteTestFile(scratch / "Trip/IMG_5.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16});  // cut short
  WriteTestFile(scratch / "Trip/IMG_6.png", {'n', 'o', 't', ' ', 'p', 'n', 'g'});
  const std::string output = Out("Bad.scr");
  std::string err;
  EXPECT_EQ(RunBuild({"-e", engine, "-o", output, (scratch / "Trip").u8string()}, &err), 1);
  EXPECT_NE(err.find("IMG_5.jpg"), std::string::npos) << err;
  // One line must do for the whole refusal, although two pictures are bad.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_FALSE(fs::exists(output));

  // The same input now succeeds, but both left-out files must still be named to the user. The two
  // good photos remain, so the count is again 1.
  EXPECT_EQ(RunBuild({"-e", engine, "-o", output, "--skip-bad", (scratch / "Trip").u8string()}, &err), 0);
  EXPECT_NE(err.find("IMG_5.jpg"), std::string::npos) << err;
  EXPECT_NE(err.find("IMG_6.png"), std::string::npos) << err;
  WrittenShow show = ReadShow(output);
  EXPECT_EQ(show.jpegs.size(), 2u);
  EXPECT_EQ(ReadCount(IniFile(show.settings)), 1);
}

TEST_F(BuildTest, SizeChoosesScaleOrTheSizeRulesAndFitsToA4kScreenByDefault) {
  struct Case {
    std::vector<std::string> size;  // the --size option, or nothing for the default
    std::string expectedSize, expectedScale;
  };
  // An empty expected scale means that no SCALE key is written. Fit and fill keep SIZE at 1 and
  // add a scale, center and 1 give SIZE 1 alone, and stretch and 0 give SIZE 0. The default equals
  // fit.
  const Case cases[] = {
      {{}, "1", "fit"},
      {{"--size", "fill"}, "1", "fill"},
      {{"--size", "fit"}, "1", "fit"},
      {{"--size", "center"}, "1", ""},
      {{"--size", "stretch"}, "0", ""},
      {{"--size", "0"}, "0", ""},
      {{"--size", "1"}, "1", ""},
  };
  // Wider than 3840: the default fit box shrinks it; --fit none keeps it.
  WriteTestFile(scratch / "Wide/wide.jpg", EncodeTestJpeg(MakePixels(3900, 16, Quarters)));
  for (const Case& c : cases) {
    // Each round writes to the same output, so from the second on a build also has to replace an
    // existing file.
    std::vector<std::string> args = {"-e", engine, "-o", Out("Wide.scr"), "-q"};
    args.insert(args.end(), c.size.begin(), c.size.end());
    args.push_back((scratch / "Wide").u8string());
    ASSERT_EQ(RunBuild(args), 0);
    WrittenShow show = ReadShow(scratch / "Wide.scr");
    IniFile ini(show.settings);
    const std::string what = c.size.empty() ? "default" : c.size.back();
    EXPECT_EQ(ini.ReadString("GLOBALSET", "SCALE", "<none>"),
              c.expectedScale.empty() ? "<none>" : c.expectedScale) << what;
    EXPECT_EQ(ini.ReadString("Image0", "SIZE", ""), c.expectedSize) << what;
    EXPECT_EQ(DecodeJpeg(show.jpegs[0].data(), show.jpegs[0].size()).width, 3840) << what;
  }
  ASSERT_EQ(RunBuild({"-e", engine, "-o", Out("Wide.scr"), "-q", "--fit", "none",
                      (scratch / "Wide").u8string()}), 0);
  WrittenShow whole = ReadShow(scratch / "Wide.scr");
  EXPECT_EQ(whole.jpegs[0], ReadTestFile(scratch / "Wide/wide.jpg"));
  // The picture does not exist, and a missing input would exit with 1. Getting 2 shows that the
  // option value is checked first.
  EXPECT_EQ(RunBuild({"-e", engine, "-o", Out("x.scr"), "--size", "big", "a.jpg"}), 2);
}

TEST_F(BuildTest, CaptionStyleIsWhite24PixelsWithAShadowUnlessTheOptionsSayOtherwise) {
  struct Case {
    std::vector<std::string> options;
    const char *color, *size, *font, *shadow;  // as written; "<none>": no such key
  };
  // Each default is replaced on its own: a new colour leaves the size at 24. --plain-captions
  // drops all the defaults, and options given with it bring back only their own keys, so size 8
  // with a shadow still has no colour. The sizes 8 and 200 are the accepted ends of the range.
  const Case cases[] = {
      {{}, "clWhite", "24", "<none>", "1"},
      {{"--caption-color", "clYellow", "--caption-size", "40", "--caption-font", "Tahoma"}, "clYellow", "40", "Tahoma", "1"},
      {{"--caption-color", "$0000FF", "--no-caption-shadow"}, "$0000FF", "24", "<none>", "<none>"},
      {{"--plain-captions"}, "<none>", "<none>", "<none>", "<none>"},
      {{"--plain-captions", "--caption-shadow", "--caption-size", "8"}, "<none>", "8", "<none>", "1"},
      {{"--caption-size", "200", "--caption-font", "\xEB\xA7\x91\xEC\x9D\x80 \xEA\xB3\xA0\xEB\x94\x95"},
       "clWhite", "200", "\xEB\xA7\x91\xEC\x9D\x80 \xEA\xB3\xA0\xEB\x94\x95", "1"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-e", engine, "-o", Out("Styled.scr"), "-q"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back((scratch / "Trip").u8string());
    ASSERT_EQ(RunBuild(args), 0);
    IniFile ini(ReadShow(scratch / "Styled.scr").settings);
    const std::string what = c.options.empty() ? "default" : c.options.front();
    EXPECT_EQ(ini.ReadString("GLOBALSET", "CAPTIONCOLOR", "<none>"), c.color) << what;
    EXPECT_EQ(ini.ReadString("GLOBALSET", "CAPTIONSIZE", "<none>"), c.size) << what;
    EXPECT_EQ(ini.ReadString("GLOBALSET", "CAPTIONFONT", "<none>"), c.font) << what;
    EXPECT_EQ(ini.ReadString("GLOBALSET", "CAPTIONSHADOW", "<none>"), c.shadow) << what;
  }
  // The engine reads what picpack writes by default as the style it means.
  ASSERT_EQ(RunBuild({"-e", engine, "-o", Out("Styled.scr"), "-q", (scratch / "Trip").u8string()}), 0);
  // Reads the settings back through the package's own reader, so that the text clWhite is proved
  // to mean 0xFFFFFF and not merely to be present.
  const CaptionStyle style = ReadCaptionStyle(IniFile(ReadShow(scratch / "Styled.scr").settings));
  EXPECT_EQ(style.color, std::optional<ColorValue>(0xFFFFFF));
  EXPECT_EQ(style.size, std::optional<int>(24));
  EXPECT_TRUE(style.shadow);
  // A face in the code page of the texts; a bad value is refused before any work.
  ASSERT_EQ(RunBuild({"-e", engine, "-o", Out("Styled.scr"), "-q", "--codepage", "949", "--caption-font",
                      "\xEB\xA7\x91\xEC\x9D\x80", (scratch / "Trip").u8string()}), 0);
  EXPECT_EQ(IniFile(ReadShow(scratch / "Styled.scr").settings).ReadString("GLOBALSET", "CAPTIONFONT", ""),
            "\xB8\xBC\xC0\xBA");
  // 7 and 201 lie just outside the size range. The colours are refused for their form: a name
  // needs its cl prefix, and hexadecimal digits follow a $, not a #. An empty face is refused too.
  // Each message must name the option at fault.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--caption-size", "7"}, {"--caption-size", "201"}, {"--caption-size", "big"},
           {"--caption-color", "white"}, {"--caption-color", "#FFFFFF"}, {"--caption-font", ""}}) {
    std::string err;
    std::vector<std::string> args = {"-e", engine, "-o", Out("Bad.scr"), bad[0], bad[1], (scratch / "Trip").u8string()};
    EXPECT_EQ(RunBuild(args, &err), 2) << bad[0] << " " << bad[1];
    EXPECT_NE(err.find(bad[0]), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(scratch / "Bad.scr"));
  }
}

TEST_F(BuildTest, EveryBadInputIsNamedAtOnceBeforeAnyPictureIsMade) {
  WriteTestFile(scratch / "Trip/IMG_5.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16});  // cut short
  WriteTestFile(scratch / "Trip/IMG_6.png", {'n', 'o', 't', ' ', 'p', 'n', 'g'});
  WriteTestFile(scratch / "Trip/IMG_7.gif", {});
  std::string err;
  EXPECT_EQ(RunBuild({"-e", engine, "-o", Out("Bad.scr"), (scratch / "Trip").u8string()}, &err), 1);
  // All three bad files and their total must appear in one run, so the user need not repair one,
  // build again and meet the next. The empty GIF counts as bad like the others.
  for (const char* name : {"IMG_5.jpg", "IMG_6.png", "IMG_7.gif", "3 pictures"}) {
    EXPECT_NE(err.find(name), std::string::npos) << name << " in " << err;
  }
  // Only what SetUp made is left: neither an output nor a temporary file was started.
  EXPECT_EQ(FilesIn(scratch.Path()), (std::vector<std::string>{"PicShow.scr", "Trip"}));

  // A folder alone, as when it is dropped onto picpack, leaves bad files out; any option asks
  // for the strict rule again.
  const std::string folder = (scratch / "Trip").u8string();
  // Leniency depends on the whole argument list being one folder. Adding -q, or naming a single
  // picture instead, keeps the strict rule.
  EXPECT_TRUE(ParseBuildArguments({folder}).skipBad);
  EXPECT_FALSE(ParseBuildArguments({"-q", folder}).skipBad);
  EXPECT_FALSE(ParseBuildArguments({(scratch / "Trip/IMG_2.jpg").u8string()}).skipBad);
}

TEST_F(BuildTest, MessagesNameWhatTheUserGaveNotPicpacksOwnFiles) {
  std::string err;
  const std::string missing = (scratch / "Holiday").u8string();
  EXPECT_EQ(RunBuild({"-e", engine, missing}, &err), 1);
  EXPECT_NE(err.find(missing + ": no such file or folder"), std::string::npos) << err;
  // No output was given, so its name would be derived from the missing folder. The message must
  // blame that folder and not send the user to an option they never used.
  EXPECT_EQ(err.find("--output"), std::string::npos) << err;

  const std::string target = (scratch / "Gone/Holiday.scr").u8string();
  EXPECT_EQ(RunBuild({"-e", engine, "-o", target, (scratch / "Trip").u8string()}, &err), 1);
  EXPECT_NE(err.find("Holiday.scr cannot be saved: the folder " + (scratch / "Gone").u8string() + " does not exist"),
            std::string::npos) << err;
  // The message must speak of the target the user typed, not of a working file of picpack's own.
  EXPECT_EQ(err.find(".picpack-"), std::string::npos) << err;
}

TEST_F(BuildTest, MonitorsWritesEachOrMatchAndInspectNamesIt) {
  struct Case {
    std::vector<std::string> monitors;  // the --monitors option, or nothing for the default
    std::string expectedKey, expectedScreens;
  };
  // Primary is written as no key at all, and inspect reads the missing key as primary only. The
  // default therefore has to write "each" explicitly.
  const Case cases[] = {
      {{}, "each", "Screens: every screen\n"},
      {{"--monitors", "match"}, "match", "Screens: every screen, matched to its shape\n"},
      {{"--monitors", "primary"}, "<none>", "Screens: primary only\n"},
  };
  WriteTestFile(scratch / "Two/a.jpg", EncodeTestJpeg(MakePixels(32, 16, Quarters)));
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-e", engine, "-o", Out("Two.scr"), "-q"};
    args.insert(args.end(), c.monitors.begin(), c.monitors.end());
    args.push_back((scratch / "Two").u8string());
    ASSERT_EQ(RunBuild(args), 0);
    const std::string what = c.monitors.empty() ? "default" : c.monitors.back();
    EXPECT_EQ(IniFile(ReadShow(scratch / "Two.scr").settings).ReadString("GLOBALSET", "MONITORS", "<none>"),
              c.expectedKey) << what;
    std::string report;
    RunInspect(Out("Two.scr"), report);
    EXPECT_NE(report.find(c.expectedScreens), std::string::npos) << what << "\n" << report;
  }
  EXPECT_EQ(RunBuild({"-e", engine, "-o", Out("x.scr"), "--monitors", "all", "a.jpg"}), 2);
}

TEST_F(BuildTest, MotionAndOrderWriteTheirKeysOnlyWhenAskedAndInspectNamesThem) {
  struct Case {
    std::vector<std::string> options;
    const char *motion, *order;  // as written; "<none>": no such key
    const char *motionLine, *orderLine;  // inspect's lines; "": none
  };
  // The options work in either order. In the last row each option is given twice and the later
  // value wins, so pan and shuffle leave no key behind.
  const Case cases[] = {
      {{}, "<none>", "<none>", "", ""},
      {{"--motion", "kenburns"}, "kenburns", "<none>", "Motion: Ken Burns\n", ""},
      {{"--motion", "zoom", "--order", "shuffle"}, "zoom", "shuffle", "Motion: Zoom\n", "Order: random\n"},
      {{"--order", "shuffle", "--motion", "pan"}, "pan", "shuffle", "Motion: Pan\n", "Order: random\n"},
      {{"--motion", "pan", "--motion", "none", "--order", "shuffle", "--order", "list"}, "<none>", "<none>", "", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-e", engine, "-o", Out("Moving.scr"), "-q"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back((scratch / "Trip").u8string());
    std::string err;
    ASSERT_EQ(RunBuild(args, &err), 0) << err;
    const std::string what = c.options.empty() ? "default" : c.options[1];
    IniFile ini(ReadShow(scratch / "Moving.scr").settings);
    EXPECT_EQ(ini.ReadString("GLOBALSET", "MOTION", "<none>"), c.motion) << what;
    EXPECT_EQ(ini.ReadString("GLOBALSET", "ORDER", "<none>"), c.order) << what;
    std::string report;
    RunInspect(Out("Moving.scr"), report);
    // Checks both directions at once. With an expected line, the report must contain it; with an
    // empty one, the label alone, such as "Motion:", must not appear anywhere.
    for (const auto& [line, key] : {std::pair{c.motionLine, "Motion:"}, std::pair{c.orderLine, "Order:"}}) {
      EXPECT_EQ(report.find(*line ? line : key) != std::string::npos, *line != 0) << what << "\n" << report;
    }
  }
  // Still pictures in the play list's order, asked for or not, are the show picpack always wrote.
  ASSERT_EQ(RunBuild({"-e", engine, "-o", Out("Asked.scr"), "-q", "--motion", "none", "--order", "list",
                      (scratch / "Trip").u8string()}), 0);
  ASSERT_EQ(RunBuild({"-e", engine, "-o", Out("Plain.scr"), "-q", (scratch / "Trip").u8string()}), 0);
  // Compares the whole files, so spelling out the defaults must not change a single byte.
  EXPECT_EQ(ReadTestFile(scratch / "Asked.scr"), ReadTestFile(scratch / "Plain.scr"));
  // Values must match exactly, including case. "random" is the word inspect prints, while the
  // option calls the same order shuffle, so it is refused here.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--motion", "kenburn"}, {"--motion", "Zoom"}, {"--motion", ""}, {"--order", "random"}, {"--order", ""}}) {
    std::string err;
    EXPECT_EQ(RunBuild({"-e", engine, "-o", Out("Bad.scr"), bad[0], bad[1], (scratch / "Trip").u8string()}, &err), 2)
        << bad[0] << " " << bad[1];
    EXPECT_NE(err.find(bad[0] + " must be"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(scratch / "Bad.scr"));
  }
}

TEST_F(BuildTest, UsageErrorsExitWith2) {
  // None of the named pictures exist, yet a missing file would give 1, so a 2 shows that the
  // arguments were refused before any file was looked for. Two pictures need --output because
  // there is no single folder to name the show after.
  const std::vector<std::vector<std::string>> cases = {
      {"-e", engine, "-o", Out("x.scr")},                                  // no pictures
      {"-e", engine, "-o", Out("x.scr"), "--fit", "big", "a.jpg"},
      {"-e", engine, "-o", Out("x.scr"), "--sort", "size", "a.jpg"},
      {"-e", engine, "-o", Out("x.scr"), "--quality", "101", "a.jpg"},
      {"-e", engine, "--bogus", "a.jpg"},
      {"-e", engine, "a.jpg", "b.jpg"},                                     // no output
  };
  // The last argument but one labels a failure; for most rows it is the option or value at fault,
  // such as 101.
  for (const auto& args : cases) EXPECT_EQ(RunBuild(args), 2) << args[args.size() - 2];
}

}  // namespace
