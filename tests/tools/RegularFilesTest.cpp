// picpack reads regular files only: a device, a FIFO, a folder or a link to one, given where a
// file is read, is refused at once by name. Each of these would make the old reader wait for a
// writer or read /dev/zero until memory ran out, so a hang here is the failure.
#include "Commands.h"
#include "PackageCommands.h"
#include "PicpackTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <functional>
#include <sstream>

namespace {

// Hands special files to picpack's commands and checks that each one fails with status 1 and names
// the path together with its reason. SetUp lays out a working engine and a folder of two good
// JPEGs, so that the special file is the one thing wrong with a command line. Specials pairs the
// paths with the wording expected, and two tests run through that list, for the build's options
// and for inspect, extract and rewrap. The other two put such entries inside a picture folder and
// give a settings file too large to load.
class RegularFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    engine = WriteTestEngine(scratch).u8string();
    WriteTestFile(scratch / "Show/a.jpg", EncodeTestJpeg(MakePixels(32, 24, Quarters)));
    WriteTestFile(scratch / "Show/b.jpg", EncodeTestJpeg(MakePixels(24, 32, Quarters)));
    // Nothing opens this pipe for writing, so a plain open for reading would block. A failed
    // ASSERT in SetUp also keeps the test body from running, so the tests never go on without the
    // pipe.
    ASSERT_EQ(mkfifo((scratch / "pipe.jpg").c_str(), 0600), 0);
    // A folder with a picture's extension: the name alone does not tell it from a file.
    fs::create_directories(scratch / "x.jpg");
    fs::create_directories(scratch / "Links");
    fs::create_symlink("/dev/zero", scratch / "Links/zero.jpg");
  }

  // Each special file, with the reason picpack gives for it.
  struct Special {
    std::string path;
    std::string reason;
  };
  // Made on demand because the paths lie in the scratch folder. The link must be reported as the
  // device it leads to, yet under the link's own path.
  std::vector<Special> Specials() const {
    return {{(scratch / "pipe.jpg").u8string(), "it is not a regular file (a FIFO)"},
            {"/dev/zero", "it is not a regular file (a device)"},
            {(scratch / "x.jpg").u8string(), "it is a folder"},
            {(scratch / "Links/zero.jpg").u8string(), "it is not a regular file (a device)"}};
  }

  ScratchFolder scratch;
  std::string engine;
};

TEST_F(RegularFilesTest, EveryFileOptionRefusesSpecialFilesByName) {
  const std::string output = (scratch / "Out.scr").u8string();
  const std::string show = (scratch / "Show").u8string();
  struct Option {
    const char* name;
    std::function<std::vector<std::string>(const std::string&)> args;
  };
  // Five places for a path, each tried with four special files: 20 builds. The lambdas hold
  // engine, output and show by reference, so they must not outlive this test.
  const Option options[] = {
      {"picture", [&](const std::string& p) { return std::vector<std::string>{"-e", engine, "-o", output, p}; }},
      {"--settings", [&](const std::string& p) {
         return std::vector<std::string>{"-e", engine, "-o", output, "--settings", p, show};
       }},
      {"--preview", [&](const std::string& p) {
         return std::vector<std::string>{"-e", engine, "-o", output, "--preview", p, show};
       }},
      {"--sound", [&](const std::string& p) {
         return std::vector<std::string>{"-e", engine, "-o", output, "--sound", p, show};
       }},
      {"-e", [&](const std::string& p) { return std::vector<std::string>{"-e", p, "-o", output, show}; }},
  };
  for (const Option& option : options) {
    for (const Special& special : Specials()) {
      SCOPED_TRACE(std::string(option.name) + " " + special.path);
      std::string err;
      EXPECT_EQ(RunBuild(option.args(special.path), &err), 1) << err;
      // A folder given as the pictures is a folder of pictures, and this one holds none.
      const bool folderOfPictures = std::string(option.name) == "picture" && special.reason == "it is a folder";
      // A folder among the pictures is legal input, so x.jpg fails there for being empty and not
      // for being a folder. The other 19 runs expect the path followed by its reason.
      const std::string expected = folderOfPictures ? "the folder " + special.path + " holds no pictures"
                                                    : special.path + ": " + special.reason;
      EXPECT_NE(err.find(expected), std::string::npos) << err;
      // One newline means one message: the refusal must not be followed by further errors.
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
      // The runs share this output path, so a file left by one would fail the checks of the later
      // ones too.
      EXPECT_FALSE(fs::exists(output));
    }
  }
}

TEST_F(RegularFilesTest, InspectExtractAndRewrapRefuseSpecialFilesByName) {
  for (const Special& special : Specials()) {
    SCOPED_TRACE(special.path);
    const std::string expected = "cannot read " + special.path + ": " + special.reason;
    std::string report;
    EXPECT_EQ(RunInspect(special.path, report), 1);
    EXPECT_NE(report.find(expected), std::string::npos) << report;

    std::ostringstream out, err;
    const fs::path parts = scratch / "Parts";
    EXPECT_EQ(RunExtractCommand({special.path, parts.u8string()}, out, err), 1);
    EXPECT_NE(err.str().find(expected), std::string::npos) << err.str();
    // The refusal has to come before the target folder is created.
    EXPECT_FALSE(fs::exists(parts));

    std::ostringstream rewrapOut, rewrapErr;
    EXPECT_EQ(RunRewrapCommand({special.path, "-o", (scratch / "New.scr").u8string(), "-e", engine},
                               rewrapOut, rewrapErr), 1);
    EXPECT_NE(rewrapErr.str().find(expected), std::string::npos) << rewrapErr.str();
  }
}

TEST_F(RegularFilesTest, SpecialEntriesOfAFolderStopTheBuildOrAreSkippedWithSkipBad) {
  fs::create_symlink("/dev/zero", scratch / "Show/c.jpg");
  ASSERT_EQ(mkfifo((scratch / "Show/d.jpg").c_str(), 0600), 0);
  const std::string output = (scratch / "Out.scr").u8string();
  const std::string show = (scratch / "Show").u8string();
  const std::string link = (scratch / "Show/c.jpg").u8string(), fifo = (scratch / "Show/d.jpg").u8string();
  std::string err;
  EXPECT_EQ(RunBuild({"-e", engine, "-o", output, show}, &err), 1);
  // The one failed build must name both entries, so it may not stop at the first bad one.
  EXPECT_NE(err.find(link + ": it is not a regular file (a device)"), std::string::npos) << err;
  EXPECT_NE(err.find(fifo + ": it is not a regular file (a FIFO)"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(output));

  ASSERT_EQ(RunBuild({"-e", engine, "-o", output, "--skip-bad", show}, &err), 0) << err;
  EXPECT_NE(err.find(link), std::string::npos) << err;
  EXPECT_NE(err.find(fifo), std::string::npos) << err;
  EXPECT_EQ(ReadShow(output).jpegs.size(), 2u);
}

TEST_F(RegularFilesTest, AFileLargerThanAPackageHoldsIsRefusedBeforeItIsRead) {
  // Sparse: it takes no room on the disk, but reading it would take 3 GB of memory.
  const fs::path huge = scratch / "huge.ini";
  WriteTestFile(huge, {});
  // 3 << 30 is 3221225472, too large for a 32-bit int, hence the uint64_t. The message checked
  // below must quote the same number.
  fs::resize_file(huge, uint64_t{3} << 30);
  std::string err;
  EXPECT_EQ(RunBuild({"-e", engine, "-o", (scratch / "Out.scr").u8string(), "--settings", huge.u8string(),
                      (scratch / "Show").u8string()}, &err), 1);
  EXPECT_NE(err.find(huge.u8string() + ": it is 3221225472 bytes, more than a package can hold"),
            std::string::npos) << err;
}

}  // namespace
