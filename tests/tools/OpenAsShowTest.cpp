// A file handed to PicShow Maker (on its command line, dropped) is opened as a show only when its
// content is a screensaver or a Setup file, whatever its name.
#include "PicpackTestSupport.h"
#include "Commands.h"
#include "ShowDocument.h"

#include <gtest/gtest.h>

namespace {

TEST(OpenAsShowTest, ShowsAreKnownByTheirContentNotTheirName) {
  ScratchFolder scratch;
  const std::string engine = WriteTestEngine(scratch).u8string();
  WriteTestFile(scratch / "Trip/a.jpg", EncodeTestJpeg(MakePixels(64, 48, Quarters)));
  const fs::path show = scratch / "Trip.scr";
  ASSERT_EQ(RunBuild({"-e", engine, "-o", show.u8string(), "-q", (scratch / "Trip").u8string()}), 0);
  std::vector<uint8_t> installer(1000, 0x11);
  installer[0] = 'M', installer[1] = 'Z';
  WriteTestFile(scratch / "Setup.exe", installer);
  // The first string stands where a command line has the command's name. argv below points into
  // these strings, so the vector must not change until the command returns.
  std::vector<std::string> setup = {"setup", "--setup", (scratch / "Setup.exe").u8string(), "--payload",
                                    show.u8string(), "-o", (scratch / "Trip Setup.exe").u8string()};
  std::vector<char*> argv;
  for (std::string& arg : setup) argv.push_back(arg.data());
  ASSERT_EQ(RunSetupCommand(static_cast<int>(argv.size()), argv.data()), 0);
  fs::copy_file(show, scratch / "renamed.jpg");
  // 1 MiB is 1048576 bytes, more than the 526336 of an engine, so this program is long enough to
  // have bytes where a package would start.
  std::vector<uint8_t> program(1 << 20, 0);
  program[0] = 'M', program[1] = 'Z';
  WriteTestFile(scratch / "Other.exe", program);
  WriteTestFile(scratch / "zeros.scr", std::vector<uint8_t>(1 << 20, 0));

  struct Case {
    const char* name;
    bool show;
  };
  // Name and content are pulled apart: renamed.jpg holds a show's bytes and counts, zeros.scr has
  // a show's ending and does not. Trip is a folder and missing.scr does not exist; both must
  // simply give false.
  const Case cases[] = {{"Trip.scr", true},   {"Trip Setup.exe", true}, {"renamed.jpg", true},
                        {"Trip/a.jpg", false}, {"Trip", false},           {"Other.exe", false},
                        {"zeros.scr", false},  {"missing.scr", false}};
  for (const Case& c : cases) EXPECT_EQ(IsShowFile(scratch / c.name), c.show) << c.name;
}

}  // namespace
