// picpack inspect, extract and rewrap on files picpack wrote, whole and broken.
#include "Commands.h"
#include "PackageCommands.h"
#include "PackageTestSupport.h"
#include "PicpackTestSupport.h"
#include "SetupCommand.h"
#include "TestExecutable.h"

#include <package/ScreensaverPackage.h>
#include <package/SetupPackage.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>

namespace {

// Reads four bytes in the machine's own order, which has to be little-endian to match the files'
// lengths: {3, 0, 0, 0} stands for 3 in a record below. memcpy copes with offsets that are not
// multiples of four. The caller makes sure that at + 4 stays within data.
uint32_t U32At(const std::vector<uint8_t>& data, size_t at) {
  uint32_t value;
  std::memcpy(&value, &data[at], 4);
  return value;
}
void PutU32At(std::vector<uint8_t>& data, size_t at, uint32_t value) { std::memcpy(&data[at], &value, 4); }

// File offsets of a screensaver's settings text and first record.
size_t SettingsAt(const std::vector<uint8_t>& data) {
  // The package opens with the preview's 4-byte length, then the preview, then 20 more bytes whose
  // last four hold the settings' length. With a preview of 38838 bytes the text starts at 526336 +
  // 24 + 38838 = 565198.
  return ScreensaverPackageOffset + 24 + U32At(data, ScreensaverPackageOffset);
}
// Follows the lengths as they stand in the file, so it must be called before a test alters one of
// them.
size_t RecordsAt(const std::vector<uint8_t>& data) {
  size_t settings = SettingsAt(data);
  uint32_t l2 = U32At(data, settings - 4);
  // After the text come 4 bytes, the sound's 4-byte length, the sound and 2 more bytes. With a
  // text of 100 bytes and a sound of 48 the first record lies 100 + 8 + 48 + 2 = 158 bytes after
  // the start of the settings.
  return settings + l2 + 8 + U32At(data, settings + l2 + 4) + 2;
}

// GoogleTest makes a new fixture for each test, so each starts with its own scratch folder holding
// a test engine, two small pictures and a sound. The pictures become play list entries 0 and 1, so
// COUNT=1 covers both, and what one test writes cannot disturb another.
class PackageCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    engine = WriteTestEngine(scratch).u8string();
    WriteTestFile(scratch / "Show/a.jpg", EncodeTestJpeg(MakePixels(64, 48, Quarters)));
    WriteTestFile(scratch / "Show/b.jpg", EncodeTestJpeg(MakePixels(32, 16, Quarters)));
    WriteTestFile(scratch / "sound.wav", SilentPcmWave(4));
  }
  // A show of the two pictures with these settings (INI text) and options.
  std::string Build(const std::string& name, const std::string& settings,
                    std::vector<std::string> options = {}) {
    const std::string output = (scratch / name).u8string();
    std::vector<std::string> args = {"-e", engine, "-o", output, "-q"};
    if (!settings.empty()) {
      // The bytes are written as they are, without conversion, which lets a test hand over
      // settings in code page 949.
      WriteTestFile(scratch / (name + ".ini"), std::vector<uint8_t>(settings.begin(), settings.end()));
      args.insert(args.end(), {"--settings", (scratch / (name + ".ini")).u8string()});
    }
    args.insert(args.end(), options.begin(), options.end());
    args.push_back((scratch / "Show").u8string());
    EXPECT_EQ(RunBuild(args), 0);
    return output;
  }
  int Inspect(const std::string& path, std::string& out) { return RunInspect(path, out); }

  // A small stand-in for Setup.exe; picpack setup pads it.
  std::string StandInInstaller() {
    std::vector<uint8_t> installer(1000, 0x11);
    installer[0] = 'M';
    installer[1] = 'Z';
    WriteTestFile(scratch / "Setup.exe", installer);
    return (scratch / "Setup.exe").u8string();
  }

  ScratchFolder scratch;
  std::string engine;
};

// The mixed form puts a header record and a bare one into the same file. The expected numbers can
// be worked out: two entries from COUNT 1, because COUNT is the last index; 48 sound bytes from a
// 44-byte WAVE header and 4 bytes of samples; 38838 preview bytes from 54 of bitmap headers and
// 101 rows of 128 x 3.
TEST_F(PackageCommandsTest, InspectShowsThePlayListAndRecordsOfAGoodFile) {
  std::string path = Build("Good.scr", "", {"--wait", "5", "--transition", "7,41", "--form", "mixed",
                                            "--local-caption", "#{n}", "--sound", (scratch / "sound.wav").u8string()});
  std::string out;
  EXPECT_EQ(Inspect(path, out), 0) << out;
  for (const char* expected : {"Play list: COUNT 1, 2 entries", "Sound: 48 bytes, RIFF WAVE",
                               "Preview: 38838 bytes, 128 x 101 pixels", "64 x 48", "32 x 16",
                               "header", "bare", "\"#2\"", "No problems"}) {
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
  }
  // picpack's default SCALE=fit, and a show of the SIZE rules alone.
  EXPECT_NE(out.find("Scale: 2 fit, 0 fill"), std::string::npos) << out;
  // out is used again, so the check for no Scale line relies on the new report replacing the
  // earlier text, which had one.
  EXPECT_EQ(Inspect(Build("Centred.scr", "", {"--size", "center"}), out), 0) << out;
  EXPECT_EQ(out.find("Scale:"), std::string::npos) << out;
}

// The report must tell what takes effect, not just what a key holds: a value that is no colour, or
// a size outside 8 to 200, is printed with the note that it counts as if it were not there.
TEST_F(PackageCommandsTest, InspectShowsTheCaptionStyleAsTheEngineReadsIt) {
  struct Case {
    std::string settings;  // empty: picpack's own
    std::vector<std::string> options;
    const char* line;  // "": no such line
  };
  // head ends inside [GLOBALSET], so keys appended to it land in that section. COUNT=0 puts the
  // first of the two pictures alone in the play list.
  const std::string head = "[HEADER]\r\nCOUNT=0\r\n[GLOBALSET]\r\n";
  const Case cases[] = {
      {"", {}, "Caption style: colour clWhite ($00FFFFFF), 24 px, shadow\n"},
      {"", {"--plain-captions"}, ""},
      {"", {"--caption-color", "clNavy", "--caption-font", "Tahoma", "--no-caption-shadow"},
       "Caption style: colour clNavy ($00800000), 24 px, font Tahoma\n"},
      {head + "CAPTIONSIZE=300\r\nCAPTIONCOLOR=#FFF\r\nCAPTIONSHADOW=0\r\n", {},
       "Caption style: colour #FFF (not a colour: as without it), size 300 (not 8 to 200: as without it), "
       "no shadow\n"},
      {head, {}, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(Inspect(Build("Styled.scr", c.settings, c.options), out), 0) << out;
    if (*c.line) {
      EXPECT_NE(out.find(c.line), std::string::npos) << c.line << "\n" << out;
    } else {
      EXPECT_EQ(out.find("Caption style"), std::string::npos) << out;
    }
  }
}

// Six spaces before Motion mark a picture's own line, without them the show's is meant. A line
// break at the end of an expected text makes sure that no note follows the name.
TEST_F(PackageCommandsTest, InspectNamesTheMotionAndOrderAsTheEngineReadsThem) {
  struct Case {
    std::string settings;
    std::vector<const char*> lines;  // each in the report
    std::vector<const char*> absent;
  };
  const std::string head = "[HEADER]\r\nCOUNT=1\r\n[GLOBALSET]\r\n";
  const Case cases[] = {
      {head, {}, {"Motion:", "Order:"}},
      {head + "MOTION=KenBurns\r\nORDER=Shuffle\r\n[Image1]\r\nMOTION=pan\r\n",
       {"Motion: Ken Burns\n", "Order: random\n", "\"\"\n      Motion: Pan\n"}, {"Motion: None"}},
      {head + "MOTION=spin\r\nORDER=list\r\n[Image0]\r\nMOTION=none\r\n[Image1]\r\nMOTION=wobble\r\n",
       {"Motion: spin (not none, zoom, pan or kenburns: as without it)\n",
        "Order: list (not shuffle: as without it)\n", "      Motion: None\n",
        "      Motion: wobble (not none, zoom, pan or kenburns: still)\n"},
       {"Order: random"}},
      // A picture's own key, empty, keeps it still whatever the show's says.
      {head + "MOTION=zoom\r\n[Image0]\r\nMOTION=\r\n", {"Motion: Zoom\n", "      Motion:  (not none"}, {}},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(Inspect(Build("Moving.scr", c.settings), out), 0) << out;
    for (const char* line : c.lines) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    for (const char* line : c.absent) EXPECT_EQ(out.find(line), std::string::npos) << line << "\n" << out;
  }
}

// The report must say where the trouble lies (settings, preview, pictures or one picture's index)
// and quote the message for it, and the exit code must be 1.
TEST_F(PackageCommandsTest, InspectNamesWhatTheEngineWouldMeetInBrokenFiles) {
  const std::string image = "[Image0]\r\nWAIT=01\r\n[Image1]\r\nWAIT=01\r\n";
  // COUNT is the last index, so COUNT=1 fits the two records, COUNT=2 asks for a picture 2 that
  // has no record, and COUNT=-1 leaves not even an entry 0.
  const std::string good = "[HEADER]\r\nCOUNT=1\r\n" + image;
  struct Case {
    const char* name;
    std::string settings;
    std::function<void(std::vector<uint8_t>&)> change;
    const char* message;
  };
  const Case cases[] = {
      {"BadColour", "[HEADER]\r\nCOUNT=1\r\n[GLOBALSET]\r\nBACKGROUNDCOLOR=notacolour\r\n" + image,
       nullptr, "settings: \"'notacolour' is not a valid integer value\""},
      {"BadWait", "[HEADER]\r\nCOUNT=1\r\n[Image0]\r\nWAIT=xx\r\n", nullptr,
       "picture 0: \"'xx' is not a valid integer value\""},
      {"CountPastRecords", "[HEADER]\r\nCOUNT=2\r\n" + image, nullptr, "picture 2: \"Stream read error\""},
      {"NegativeCount", "[HEADER]\r\nCOUNT=-1\r\n", nullptr, "picture 0: \"List index out of bounds (0)\""},
      {"RecordPastEnd", good, [](std::vector<uint8_t>& d) { PutU32At(d, RecordsAt(d), 0x7FFFFFF0); },
       "picture 0: \"Stream read error\""},
      {"NotAJpeg", good, [](std::vector<uint8_t>& d) {
         // The record's length and the 12 bytes after it are left alone, so the walk from record
         // to record still adds up and the failure comes from the picture's data.
         size_t at = RecordsAt(d);
         std::memset(&d[at + 4 + 12], 0x41, 64);
       }, "picture 0: \"unrecognized JPEG stream\""},
      {"BadPreview", good, [](std::vector<uint8_t>& d) { d[ScreensaverPackageOffset + 4] = 'X'; },
       "preview: \"Bitmap image is not valid\""},
      {"CutInSettings", good, [](std::vector<uint8_t>& d) { d.resize(SettingsAt(d) + 5); },
       "settings text: \"Stream read error\""},
      {"NegativeSound", good, [](std::vector<uint8_t>& d) {
         size_t settings = SettingsAt(d);
         PutU32At(d, settings + U32At(d, settings - 4) + 4, 0xFFFFFFFF);
       }, "pictures: \"Stream read error\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Build(std::string(c.name) + ".scr", c.settings);
    if (c.change) {
      std::vector<uint8_t> data = ReadTestFile(path);
      c.change(data);
      WriteTestFile(path, data);
    }
    std::string out;
    EXPECT_EQ(Inspect(path, out), 1) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

// Takes a show apart and builds it again from the parts. Whole files are compared, so engine,
// preview, settings, sound and records must all come back byte for byte.
TEST_F(PackageCommandsTest, ExtractThenBuildGivesTheSamePackage) {
  for (const char* form : {"header", "bare"}) {
    SCOPED_TRACE(form);
    std::string original = Build(std::string(form) + ".scr", "", {"--form", form, "--caption", "Trip",
                                 "--sound", (scratch / "sound.wav").u8string()});
    fs::path dir = scratch / (std::string(form) + "-parts");
    std::ostringstream out, err;
    ASSERT_EQ(RunExtractCommand({original, dir.u8string()}, out, err), 0) << err.str();
    EXPECT_TRUE(fs::exists(dir / "sound.wav"));
    std::string rebuilt = (scratch / (std::string(form) + "-again.scr")).u8string();
    ASSERT_EQ(RunBuild({"-e", engine, "-o", rebuilt, "-q", "--settings", (dir / "settings.ini").u8string(),
                        "--preview", (dir / "preview.bmp").u8string(), "--sound",
                        (dir / "sound.wav").u8string(), "--form", form, (dir / "pictures").u8string()}), 0);
    EXPECT_EQ(ReadTestFile(rebuilt), ReadTestFile(original));
  }
}

// A refused program must be named by its path in the message, the reason must fit the case, and no
// output file may be left behind.
TEST_F(PackageCommandsTest, OnlyThePicShowEngineIsTakenAsTheEngine) {
  const std::vector<uint8_t> engineBytes = ReadTestFile(engine);
  // Takes the bytes by value, so engineBytes stays whole for the next case. A smaller size cuts
  // the end off, a larger one pads with zeros.
  auto withSize = [](std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size, 0);
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> program;
    const char* message;
  };
  // The last two cases start from the test engine itself, so the size alone is at fault: 526336 -
  // 512 = 525824 bytes, and 526336 + 1. other.exe has the right size, so there the version
  // resource must give it away.
  const Case cases[] = {
      {"passwd", {'r', 'o', 'o', 't', ':', 'x', ':', '0', '\n'}, "not a 64-bit Windows program"},
      {"Setup.exe",
       withSize(MakeTestExecutable({{u"FileDescription", u"PicShow Setup"}, {u"InternalName", u"Setup"}}),
                SetupPackageOffset),
       "it is \"PicShow Setup\", not the PicShow engine"},
      {"other.exe", withSize(MakeTestExecutable({{u"ProductName", u"Other"}}), ScreensaverPackageOffset),
       "does not name it the PicShow engine"},
      {"short.scr", withSize(engineBytes, ScreensaverPackageOffset - 512), "exactly 526336 bytes"},
      {"long.scr", withSize(engineBytes, ScreensaverPackageOffset + 1), "exactly 526336 bytes"},
  };
  const std::string pictures = (scratch / "Show").u8string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path program = scratch / c.name;
    WriteTestFile(program, c.program);
    std::string err;
    EXPECT_EQ(RunBuild({"-e", program.u8string(), "-o", (scratch / "x.scr").u8string(), pictures}, &err), 1);
    EXPECT_NE(err.find(program.u8string() + " cannot be the engine: "), std::string::npos) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(scratch / "x.scr"));

    // A screensaver file whose engine was swapped is a problem for inspect.
    if (c.program.size() == ScreensaverPackageOffset) {
      std::vector<uint8_t> swapped = ReadTestFile(Build("Swapped.scr", ""));
      std::copy(c.program.begin(), c.program.end(), swapped.begin());
      WriteTestFile(scratch / "Swapped.scr", swapped);
      std::string out;
      EXPECT_EQ(Inspect((scratch / "Swapped.scr").u8string(), out), 1) << out;
      EXPECT_NE(out.find("engine: \"the program before the package is not the PicShow engine: "),
                std::string::npos) << out;
    }
  }
}

TEST_F(PackageCommandsTest, RewrapPutsTheSamePackageBehindTheNewEngine) {
  std::string old = Build("Old.scr", "");
  // Another build of the engine: a program of the engine's size with its mark.
  std::vector<uint8_t> newEngine = MakeTestExecutable(
      {{u"FileDescription", u"PicShow screensaver, a later build"}, {u"InternalName", u"PicShow"}});
  newEngine.resize(ScreensaverPackageOffset, 0x55);
  WriteTestFile(scratch / "New/PicShow.scr", newEngine);
  std::string rewrapped = (scratch / "Rewrapped.scr").u8string();
  std::ostringstream out, err;
  ASSERT_EQ(RunRewrapCommand({old, "-o", rewrapped, "-e", (scratch / "New/PicShow.scr").u8string()}, out, err), 0)
      << err.str();
  std::vector<uint8_t> before = ReadTestFile(old), after = ReadTestFile(rewrapped);
  // Has to stop the test on failure, because the std::equal calls below take no end for after and
  // would read past a shorter file.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(std::equal(newEngine.begin(), newEngine.end(), after.begin()));
  EXPECT_TRUE(std::equal(before.begin() + ScreensaverPackageOffset, before.end(), after.begin() + ScreensaverPackageOffset));

  // Inside a setup file: the payload's engine is replaced, the rest stays.
  std::vector<uint8_t> installer(1000, 0x11);
  installer[0] = 'M';
  installer[1] = 'Z';
  WriteTestFile(scratch / "Setup.exe", installer);
  std::string setup = (scratch / "OldSetup.exe").u8string();
  std::vector<std::string> setupArgs = {"setup", "--setup", (scratch / "Setup.exe").u8string(),
                                        "--payload", old, "-o", setup};
  std::vector<char*> argv;
  for (std::string& arg : setupArgs) argv.push_back(arg.data());
  ASSERT_EQ(RunSetupCommand(static_cast<int>(argv.size()), argv.data()), 0);
  std::string newSetup = (scratch / "NewSetup.exe").u8string();
  ASSERT_EQ(RunRewrapCommand({setup, "-o", newSetup, "-e", (scratch / "New/PicShow.scr").u8string(),
                              "--setup", (scratch / "Setup.exe").u8string()}, out, err), 0) << err.str();
  std::vector<uint8_t> setupBytes = ReadTestFile(newSetup);
  ASSERT_EQ(setupBytes.size(), ReadTestFile(setup).size());
  // The payload is the end of the setup file, so its last after.size() bytes must equal the
  // screensaver that was rewrapped on its own.
  EXPECT_TRUE(std::equal(after.begin(), after.end(), setupBytes.end() - static_cast<long>(after.size())));
  std::string report;
  EXPECT_EQ(Inspect(newSetup, report), 0) << report;
  EXPECT_NE(report.find("File name: \"Old.scr\""), std::string::npos) << report;
}

// picpack setup with these options; the exit code, with what it printed to standard error.
int RunSetup(const std::string& installer, const std::string& payload, const std::string& output,
             const std::vector<std::string>& options, std::string* err) {
  std::vector<std::string> args = {"setup", "--setup", installer, "--payload", payload, "-o", output};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  // The command is given no stream for its messages, so GoogleTest's capture collects what goes to
  // stderr. One capture must end before the next begins, so nothing may return between here and
  // the call that fetches the text.
  testing::internal::CaptureStderr();
  const int code = RunSetupCommand(static_cast<int>(argv.size()), argv.data());
  *err = testing::internal::GetCapturedStderr();
  return code;
}

// A plain inspect reads a picture's headers; --decode goes through its pixels too. The file is
// made so that the two disagree: exit code 0 and a size without the option, 1 and a message with
// it.
TEST_F(PackageCommandsTest, InspectDecodesPicturesOnlyWhenAsked) {
  // Picture 0's quantization tables turned into comments: its headers read, its pixels do not.
  std::vector<uint8_t> data = ReadTestFile(Build("NoTables.scr", ""));
  const size_t record = RecordsAt(data);
  const uint8_t marker[] = {0xFF, 0xDB};
  const auto tables = std::search(data.begin() + static_cast<long>(record), data.end(),
                                  std::begin(marker), std::end(marker));
  ASSERT_NE(tables, data.end());
  // Changing FF DB to FF FE leaves each segment's length valid, so a header reader skips it and
  // still finds 64 x 48. The loop ends with record 0 (its 4-byte length plus that many bytes), so
  // picture 1 keeps its tables. Compressed JPEG data cannot contain FF DB, since an FF there is
  // followed by 00 or a restart marker.
  for (auto at = tables; at < data.begin() + static_cast<long>(record + 4 + U32At(data, record)); ++at) {
    if (at[0] == 0xFF && at[1] == 0xDB) at[1] = 0xFE;
  }
  const std::string path = (scratch / "NoTables.scr").u8string();
  WriteTestFile(path, data);
  std::string out;
  EXPECT_EQ(Inspect(path, out), 0) << out;
  EXPECT_NE(out.find("64 x 48"), std::string::npos) << out;
  std::ostringstream decoded, err;
  EXPECT_EQ(RunInspectCommand({"--decode", path}, decoded, err), 1) << decoded.str();
  EXPECT_NE(decoded.str().find("picture 0: \"unrecognized JPEG stream\""), std::string::npos)
      << decoded.str();
}

// The cut takes bytes from the payload, which ends the file, so the installer in front stays whole
// while the recorded lengths no longer match the file.
TEST_F(PackageCommandsTest, InspectCallsASetupFileCutShortDamaged) {
  const std::string setup = (scratch / "CutSetup.exe").u8string();
  std::string err, out;
  // The installer as built: known by its version resource even when the lengths do not add up.
  std::vector<uint8_t> installer = MakeTestExecutable({{u"InternalName", u"Setup"}});
  WriteTestFile(scratch / "Setup.exe", installer);
  ASSERT_EQ(RunSetup((scratch / "Setup.exe").u8string(), Build("Show.scr", ""), setup, {}, &err), 0) << err;
  std::vector<uint8_t> bytes = ReadTestFile(setup);
  bytes.resize(bytes.size() - 1000);  // a download that stopped early
  WriteTestFile(setup, bytes);
  EXPECT_EQ(Inspect(setup, out), 1) << out;
  EXPECT_NE(out.find("damaged or incomplete"), std::string::npos) << out;
}

// Title and name follow different rules. A title outside ASCII becomes UTF-8 behind a 3-byte mark,
// or plain bytes of the code page when --codepage is given; a name outside ASCII is refused unless
// --codepage says how to write it.
TEST_F(PackageCommandsTest, SetupWritesAUtf8TitleWithItsMarkAndKeepsTheNameReadableByTheInstaller) {
  const std::string payload = Build("Show.scr", "");
  std::string ga15;  // 가 fifteen times: 45 bytes in UTF-8
  for (int i = 0; i < 15; ++i) ga15 += "\xEA\xB0\x80";
  const std::string mark = "\xEF\xBB\xBF";

  struct Case {
    std::vector<std::string> options;
    const char* failure;  // part of the message when the setup is refused
    std::string field;    // else the title bytes before the NUL
    std::string name;     // and the file name bytes
  };
  // The limit of 50 bytes includes the mark: 3 + 45 + 2 = 50 is accepted with ab at the end, 3 +
  // 45 + 3 = 51 is refused with abc.
  const Case cases[] = {
      {{"--title", "\xEC\x84\x9C\xEC\x9A\xB8 \xCE\xB1"}, nullptr,
       mark + "\xEC\x84\x9C\xEC\x9A\xB8 \xCE\xB1", "Show.scr"},  // 서울 α
      {{"--title", "Holiday 2026"}, nullptr, "Holiday 2026", "Show.scr"},  // ASCII needs no mark
      {{"--title", ga15 + "ab"}, nullptr, mark + ga15 + "ab", "Show.scr"},  // exactly 50 bytes
      {{"--title", ga15 + "abc"}, "with its UTF-8 mark; at most 50 fit", "", ""},
      {{"--title", "\xEC\x84\x9C\xEC\x9A\xB8", "--codepage", "949"}, nullptr, "\xBC\xAD\xBF\xEF",
       "Show.scr"},
      {{"--name", "\xED\x9C\xB4\xEA\xB0\x80.SCR"}, "is not plain ASCII", "", ""},
      {{"--name", "Caf\xC3\xA9.SCR"}, "is not plain ASCII", "", ""},
      {{"--name", "\xED\x9C\xB4\xEA\xB0\x80.SCR", "--codepage", "949"}, nullptr, "Show",
       "\xC8\xDE\xB0\xA1.SCR"},  // 휴가 in code page 949
  };
  for (const Case& c : cases) {
    const std::string output = (scratch / "ShowSetup.exe").u8string();
    // The cases share one output path, so a file left by an earlier success would spoil the check
    // that a refused setup writes nothing.
    fs::remove(output);
    std::string err;
    const int code = RunSetup(StandInInstaller(), payload, output, c.options, &err);
    const std::string label = c.options[0] + " " + c.options[1];
    if (c.failure) {
      EXPECT_EQ(code, 1) << label;
      EXPECT_NE(err.find(c.failure), std::string::npos) << label << ": " << err;
      EXPECT_FALSE(fs::exists(output)) << label;
      continue;
    }
    ASSERT_EQ(code, 0) << label << ": " << err;
    MemoryByteSource file(ReadTestFile(output));
    EXPECT_EQ(ReadSetupBackdrop(file).title, c.field) << label;
    EXPECT_EQ(LocateSetupPayload(file).fileName, c.name) << label;
  }
}

// Follows texts through three ways of learning their code page: the CODEPAGE key picpack writes,
// the mark in front of a setup title, and --codepage for a show without the key.
TEST_F(PackageCommandsTest, InspectShowsTextsInTheCodePageTheFileNames) {
  // 서울 α in UTF-8, the default, and as a setup title with its mark.
  const std::string utf8 = "\xEC\x84\x9C\xEC\x9A\xB8 \xCE\xB1";
  const std::string path = Build("Utf8.scr", "", {"--caption", utf8, "--local-caption", utf8});
  std::string out;
  EXPECT_EQ(Inspect(path, out), 0) << out;
  for (const std::string& expected : {std::string("Code page: 65001 (CODEPAGE)"), "Caption: " + utf8,
                                      "\"" + utf8 + "\"", std::string("CODEPAGE=65001")}) {
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
  }

  const std::string setup = (scratch / "Utf8Setup.exe").u8string();
  std::string err;
  ASSERT_EQ(RunSetup(StandInInstaller(), path, setup, {"--title", utf8}, &err), 0) << err;
  EXPECT_EQ(Inspect(setup, out), 0) << out;
  // The 12 bytes are 3 of the mark and 9 of text: two letters of 3 bytes, a space and a letter of
  // 2.
  EXPECT_NE(out.find("Title: \"" + utf8 + "\" (12 bytes, UTF-8)"), std::string::npos) << out;
  EXPECT_NE(out.find("Caption: " + utf8), std::string::npos) << out;

  // Without the key the texts are the system's ANSI code page's, which --codepage stands for; a
  // key that names no code page is said so.
  const std::string cp949 = Build("Cp949.scr", "[HEADER]\r\nCOUNT=1\r\n[GLOBALSET]\r\nCAPTION=\xBC\xAD\xBF\xEF\r\n");
  std::ostringstream text, errors;
  EXPECT_EQ(RunInspectCommand({"--codepage", "949", cp949}, text, errors), 0);
  EXPECT_NE(text.str().find("Caption: \xEC\x84\x9C\xEC\x9A\xB8"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("the system's ANSI code page (texts shown in 949"), std::string::npos) << text.str();
  const std::string unknown = Build("Unknown.scr", "[HEADER]\r\nCOUNT=1\r\nCODEPAGE=UTF8\r\n");
  // A CODEPAGE value that names no code page is mentioned but does not count as a problem, so the
  // exit code stays 0.
  EXPECT_EQ(Inspect(unknown, out), 0) << out;
  EXPECT_NE(out.find("CODEPAGE=UTF8 names no code page"), std::string::npos) << out;
}

TEST_F(PackageCommandsTest, FilesThatAreNoPackageAreRefused) {
  WriteTestFile(scratch / "small.bin", std::vector<uint8_t>(1000, 1));
  std::string out;
  EXPECT_EQ(Inspect((scratch / "small.bin").u8string(), out), 1);
  EXPECT_NE(out.find("neither a screensaver nor a setup file"), std::string::npos) << out;
  std::ostringstream text, err;
  EXPECT_EQ(RunRewrapCommand({(scratch / "small.bin").u8string(), "-o", (scratch / "x.scr").u8string(),
                              "-e", engine}, text, err), 1);
  EXPECT_FALSE(fs::exists(scratch / "x.scr"));
  EXPECT_EQ(RunInspectCommand({}, text, err), 2);
}

// The files extract wrote into a folder, by name.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().u8string());
  // A directory is listed in no fixed order, so the names are sorted before a test compares them.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(PackageCommandsTest, InspectOfAnEngineFollowedByGigabytesOfZerosWalksOnlyAFewRecords) {
  // The stream is 3 GB of records of 4 bytes each; the show reaches one of them.
  SparseSource file(ReadTestFile(engine), uint64_t{3} << 30);
  std::ostringstream out;
  EXPECT_EQ(InspectFile(file, "Zeros.scr", 1252, out), 1);
  EXPECT_NE(out.str().find("65 records, "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("the rest is never shown and was not walked"), std::string::npos) << out.str();
  // 2 MiB leaves room for the engine's 526336 bytes and the few records walked, yet is far below
  // the 3 GiB of the stream.
  EXPECT_LT(file.bytesRead, uint64_t{2} << 20);
}

// Extract goes by the play list, not by what the stream holds. With COUNT=9 there are ten entries:
// 0 and 1 are the real pictures, 2 to 9 fall on records of length 0 and are left out. Leaving
// records out is no failure, so the exit code is 0.
TEST_F(PackageCommandsTest, ExtractWritesOnlyTheJpegRecordsThePlayListReaches) {
  // Every case ends in 256 KB of zero bytes, which read as records of length 0.
  const std::vector<uint8_t> zeros(256 * 1024, 0);
  struct Case {
    const char* name;
    const char* count;                // COUNT the file is given
    // Raw bytes that begin with their own length: {3, 0, 0, 0} and then abc. Picture 2 is then
    // this record, and picture 3 the first of the zeros.
    std::vector<uint8_t> record;      // a record after the ones picpack wrote, before the zeros
    std::vector<std::string> listed;  // what extract names as left out
  };
  const Case cases[] = {
      {"Zeros", "COUNT=1", {}, {"the records after the first 2 (COUNT + 1) are never shown"}},
      {"CountIntoZeros", "COUNT=9", {},
       {"picture 2: empty, not written", "picture 9: empty, not written", "after the first 10"}},
      {"NotAJpeg", "COUNT=3", {3, 0, 0, 0, 'a', 'b', 'c'},
       {"picture 2: not a JPEG, not written", "picture 3: empty, not written"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Build(std::string(c.name) + ".scr", "[HEADER]\r\nCOUNT=1\r\n");
    std::vector<uint8_t> data = ReadTestFile(path);
    const std::string before = "COUNT=1";
    // Searching from the settings text onward keeps a chance match in the engine or the preview
    // from being changed instead.
    auto at = std::search(data.begin() + SettingsAt(data), data.end(), before.begin(), before.end());
    ASSERT_NE(at, data.end());
    std::copy(c.count, c.count + before.size(), at);  // the same length: no offset moves
    data.insert(data.end(), c.record.begin(), c.record.end());
    data.insert(data.end(), zeros.begin(), zeros.end());
    WriteTestFile(path, data);

    const fs::path dir = scratch / (std::string(c.name) + "-parts");
    std::ostringstream out, err;
    ASSERT_EQ(RunExtractCommand({path, dir.u8string()}, out, err), 0) << err.str();
    EXPECT_EQ(NamesIn(dir / "pictures"), (std::vector<std::string>{"0001.jpg", "0002.jpg"}));
    for (const std::string& listed : c.listed) {
      EXPECT_NE(out.str().find(listed), std::string::npos) << listed << "\n" << out.str();
    }
  }
}

// Extract writes settings.ini, preview.bmp and the folder pictures itself, so a payload with one
// of those names has to land in the payload folder. The payload is compared with the file that
// went in, and the settings and preview with what ReadShow found in it, so neither may overwrite
// the other.
TEST_F(PackageCommandsTest, ASetupPayloadNamedLikeExtractsOwnFilesKeepsItsOwnPlace) {
  const std::string payload = Build("Show.scr", "");
  const WrittenShow show = ReadShow(payload);
  for (const char* name : {"settings.ini", "pictures", "preview.bmp"}) {
    SCOPED_TRACE(name);
    const std::string setup = (scratch / "ShowSetup.exe").u8string();
    std::string setupErr;
    ASSERT_EQ(RunSetup(StandInInstaller(), payload, setup, {"--name", name}, &setupErr), 0) << setupErr;
    const fs::path dir = scratch / (std::string("parts-") + name);
    std::ostringstream out, err;
    ASSERT_EQ(RunExtractCommand({setup, dir.u8string()}, out, err), 0) << err.str();
    EXPECT_EQ(ReadTestFile(dir / "payload" / name), ReadTestFile(payload));
    const std::vector<uint8_t> settings = ReadTestFile(dir / "settings.ini");
    EXPECT_EQ(std::string(settings.begin(), settings.end()), show.settings);
    EXPECT_EQ(ReadTestFile(dir / "preview.bmp"), show.preview);
    EXPECT_EQ(NamesIn(dir / "pictures"), (std::vector<std::string>{"0001.jpg", "0002.jpg"}));
  }
}

}  // namespace
