// The version-resource reader: on a small executable image made byte by byte, on that
// image spoiled in every way the reader must notice, and on the programs of the build's dist/.
#include <package/PeVersion.h>

#include <base/ProductVersion.h>
#include <package/ScreensaverPackage.h>
#include <package/SetupPackage.h>

#include "PackageTestSupport.h"
#include "TestExecutable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Buffer = std::vector<uint8_t>;
using namespace test_exe;

// InternalName holds the engine's mark, which the mark test relies on. Comments mixes Latin,
// Korean and an emoji; U+1F600 lies beyond 16 bits and takes a surrogate pair in UTF-16, so the
// conversion of such pairs is tested too.
Buffer Executable() {
  return MakeTestExecutable({{u"FileDescription", u"PicShow screensaver"},
                             {u"ProductName", u"PicShow"},
                             {u"InternalName", u"PicShow"},
                             {u"Comments", u"Bildschirmschoner \u00FC \uD734\uAC00 \U0001F600"}});
}

std::optional<PeVersionStrings> Read(const Buffer& b) {
  return ReadPeVersionStrings(b.data(), b.size());
}

TEST(PeVersionTest, ReadsTheStringTableOfAHandMadeExecutable) {
  const Buffer exe = Executable();
  EXPECT_TRUE(IsX64PeFile(exe.data(), exe.size()));
  const auto strings = Read(exe);
  ASSERT_TRUE(strings);
  EXPECT_EQ(strings->table, "040904b0");
  EXPECT_EQ(strings->Value("FileDescription"), "PicShow screensaver");
  EXPECT_EQ(strings->Value("ProductName"), "PicShow");
  EXPECT_EQ(strings->Value("InternalName"), "PicShow");
  EXPECT_EQ(strings->Value("Comments"), "Bildschirmschoner \u00FC \uD734\uAC00 \U0001F600");
  // A key that is absent reads as empty text instead of failing. The count below shows that the
  // table holds just the four strings given.
  EXPECT_EQ(strings->Value("CompanyName"), "");
  EXPECT_EQ(strings->values.size(), 4u);
}

TEST(PeVersionTest, TheEngineMarkIsItsInternalName) {
  const Buffer engine = Executable();
  EXPECT_TRUE(HasEngineMark(engine.data(), engine.size()));
  // Same product name but another internal name, so the product name must not decide.
  const Buffer setup =
      MakeTestExecutable({{u"ProductName", u"PicShow"}, {u"InternalName", u"Setup"}});
  EXPECT_FALSE(HasEngineMark(setup.data(), setup.size()));
  // The product name alone, or the mark under another key, is not the engine.
  const Buffer other =
      MakeTestExecutable({{u"ProductName", u"PicShow"}, {u"FileDescription", u"PicShow"}});
  EXPECT_FALSE(HasEngineMark(other.data(), other.size()));
  Buffer notPe = engine;
  // The version strings are untouched here. Breaking the "MZ" signature alone has to be enough to
  // lose the mark.
  notPe[0] = 'Z';
  EXPECT_FALSE(HasEngineMark(notPe.data(), notPe.size()));
}

TEST(PeVersionTest, EveryShorterPrefixHasNoVersion) {
  const Buffer exe = Executable();
  // Goes up to a cut that lacks only the last byte, so even that must yield no version instead of
  // a partial one.
  for (size_t size = 0; size < exe.size(); ++size) {
    Buffer cut(exe.begin(), exe.begin() + static_cast<long>(size));
    EXPECT_FALSE(Read(cut)) << size;
  }
}

struct SpoilCase {
  const char* name;
  std::function<void(Buffer&)> spoil;
  // Separates damage to the headers, which makes the file no x64 program at all, from damage to
  // the resources, which leaves a valid program without a version.
  bool isPe;  // still a 64-bit x86 executable
};

// The cases follow the path to the strings: headers, sections, resource directories, data entry,
// version blocks. Resources are the third data directory, so a directory count of 2 leaves them
// out. In a directory entry the top bit marks a subdirectory: 0x48 lacks it and so names data,
// while 0x80000018 names the directory at offset 0x18, which leads the reader back to where it
// already is. A version block's length includes its 6-byte header, so a length of 4 is impossible.
const SpoilCase SpoilCases[] = {
    {"no MZ", [](Buffer& b) { b[0] = 'Z'; }, false},
    {"PE header past the end", [](Buffer& b) { StoreU32(b, 0x3C, 0xFFFFFFF0); }, false},
    {"no PE signature", [](Buffer& b) { b[Pe + 1] = 'X'; }, false},
    {"32-bit x86 machine", [](Buffer& b) { StoreU16(b, Pe + 4, 0x14C); }, false},
    {"32-bit optional header", [](Buffer& b) { StoreU16(b, Optional, 0x10B); }, false},
    {"optional header past the end", [](Buffer& b) { StoreU16(b, Pe + 20, 0xFFFF); }, false},
    {"section table past the end", [](Buffer& b) { StoreU16(b, Pe + 6, 0xFFFF); }, false},
    {"no resource directory", [](Buffer& b) { StoreU32(b, Optional + 108, 2); }, true},
    {"resources outside every section", [](Buffer& b) { StoreU32(b, Optional + 128, 0x5000); },
     true},
    {"resources larger than their section",
     [](Buffer& b) { StoreU32(b, Optional + 132, 0x7FFFFFFF); }, true},
    {"section's raw data past the end",
     [](Buffer& b) { StoreU32(b, SectionTable + 20, 0xFFFFFF00); }, true},
    {"no version type", [](Buffer& b) { StoreU32(b, TypeDir + 16, 3); }, true},
    {"version type names no directory", [](Buffer& b) { StoreU32(b, TypeDir + 20, 0x48); }, true},
    {"more directory entries than bytes", [](Buffer& b) { StoreU16(b, TypeDir + 14, 0xFFFF); },
     true},
    {"name directory past the resources", [](Buffer& b) { StoreU32(b, TypeDir + 20, 0x8000FFF0); },
     true},
    {"directory pointing at itself", [](Buffer& b) { StoreU32(b, NameDir + 20, 0x80000018); },
     true},
    {"data entry past the resources", [](Buffer& b) { StoreU32(b, LanguageDir + 20, 0x7FFFFFF0); },
     true},
    {"data outside every section", [](Buffer& b) { StoreU32(b, DataEntry, 0x90000000); }, true},
    {"data longer than the section", [](Buffer& b) { StoreU32(b, DataEntry + 4, 0xFFFFFFFF); },
     true},
    {"root block longer than the data", [](Buffer& b) { StoreU16(b, Version, 0xFFFF); }, true},
    {"root block shorter than its header", [](Buffer& b) { StoreU16(b, Version, 4); }, true},
    {"root key not VS_VERSION_INFO", [](Buffer& b) { b[Version + 6] = 'X'; }, true},
    {"string table longer than its parent",
     [](Buffer& b) { StoreU16(b, VersionBlockAt(b, u"StringFileInfo"), 0xFFFF); }, true},
    {"string table of length zero",
     [](Buffer& b) { StoreU16(b, VersionBlockAt(b, u"040904b0"), 0); }, true},
};

class PeVersionSpoilTest : public testing::TestWithParam<SpoilCase> {};

TEST_P(PeVersionSpoilTest, GivesNoVersion) {
  Buffer exe = Executable();
  GetParam().spoil(exe);
  // For the resource cases this proves that the headers survived, so the missing version below is
  // due to the spoiled field and not to a rejected file.
  EXPECT_EQ(IsX64PeFile(exe.data(), exe.size()), GetParam().isPe);
  EXPECT_FALSE(Read(exe));
}

// CaseName turns spaces and punctuation into underscores, so "no MZ" runs as no_MZ. Names must
// still differ after that, since gtest requires unique ones.
INSTANTIATE_TEST_SUITE_P(Cases, PeVersionSpoilTest, testing::ValuesIn(SpoilCases), CaseName());

TEST(PeVersionTest, ValuesEndAtTheirBlockEvenWithoutANul) {
  Buffer exe = Executable();
  // The last text's NUL becomes a letter: its value ends where its block ends.
  const size_t comments = VersionBlockAt(exe, u"Comments");
  // A block starts with its length, low byte first, so `end` is the position just past the block.
  const size_t end = comments + (exe[comments] | exe[comments + 1] << 8);
  // Characters are two bytes, low byte first. Changing the low byte of the final 00 00 gives 5A
  // 00, the letter Z, and leaves the block without a terminator.
  exe[end - 2] = 'Z';
  const auto strings = Read(exe);
  ASSERT_TRUE(strings);
  EXPECT_EQ(strings->Value("Comments"), "Bildschirmschoner \u00FC \uD734\uAC00 \U0001F600Z");
  // The neighbouring strings must not be affected by the missing terminator.
  EXPECT_EQ(strings->Value("ProductName"), "PicShow");
}

// The programs the build made, when there are any.
Buffer ReadDist(const char* name) {
  // A file that cannot be opened yields an empty buffer, which the test below takes to mean that
  // the program was not built.
  std::ifstream in(std::filesystem::path(PICSHOW_DIST_DIR) / name, std::ios::binary);
  return Buffer(std::istreambuf_iterator<char>(in), {});
}

TEST(PeVersionTest, EachDistProgramSaysWhatItIs) {
  struct Program {
    const char* file;
    const char* description;
    const char* internalName;
    const char* originalFilename;
  };
  const Program programs[] = {{"PicShow.scr", "PicShow screensaver", PICSHOW_ENGINE_INTERNAL_NAME,
                               PICSHOW_ENGINE_ORIGINAL_FILENAME},
                              {"Setup.exe", "PicShow Setup", "Setup", "Setup.exe"},
                              {"picpack.exe", "PicShow picture packer", "picpack", "picpack.exe"}};
  // Counts the programs present, so that a run without any is reported as skipped and not as
  // passed.
  int found = 0;
  for (const Program& program : programs) {
    const Buffer bytes = ReadDist(program.file);
    if (bytes.empty()) continue;
    ++found;
    SCOPED_TRACE(program.file);
    EXPECT_TRUE(IsX64PeFile(bytes.data(), bytes.size()));
    const auto strings = Read(bytes);
    // The lines below dereference `strings`, so a program without a version ends the whole test
    // here.
    ASSERT_TRUE(strings);
    EXPECT_EQ(strings->table, "040904b0");
    EXPECT_EQ(strings->Value("FileDescription"), program.description);
    EXPECT_EQ(strings->Value("ProductName"), "PicShow");
    EXPECT_EQ(strings->Value("FileVersion"), PICSHOW_VERSION_TEXT);
    EXPECT_EQ(strings->Value("ProductVersion"), PICSHOW_VERSION_TEXT);
    EXPECT_EQ(strings->Value("InternalName"), program.internalName);
    EXPECT_EQ(strings->Value("OriginalFilename"), program.originalFilename);
    // Only the engine carries the engine's mark.
    EXPECT_EQ(HasEngineMark(bytes.data(), bytes.size()),
              program.file == std::string("PicShow.scr"));
    // Value() gives empty text for a missing key, so only the count shows that the key is really
    // absent.
    EXPECT_EQ(strings->values.count("CompanyName"), 0u);
  }
  if (found == 0) GTEST_SKIP() << "no programs in " << PICSHOW_DIST_DIR;
  // The resources fit within the fixed sizes the packages are appended at.
  const Buffer engine = ReadDist("PicShow.scr"), setup = ReadDist("Setup.exe");
  // Each program is checked only if it exists, so a build of just one of them is still tested. The
  // size must match exactly: a package appended to a longer or shorter file would not start at its
  // fixed offset.
  if (!engine.empty()) {
    EXPECT_EQ(engine.size(), ScreensaverPackageOffset);
  }
  if (!setup.empty()) {
    EXPECT_EQ(setup.size(), SetupPackageOffset);
  }
}

}  // namespace
