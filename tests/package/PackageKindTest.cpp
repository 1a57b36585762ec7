// Telling a screensaver or a setup file from anything else, from a bounded number of bytes.
#include <package/PackageKind.h>

#include <base/AppError.h>
#include <base/Bitmap24.h>
#include <base/ProductVersion.h>
#include <package/PackageWriter.h>
#include <package/ScreensaverPackage.h>
#include <package/SetupPackage.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "PackageTestSupport.h"
#include "TestExecutable.h"

namespace {

constexpr uint64_t GiB = uint64_t{1} << 30;

// Also cuts when `size` is smaller than the content, which is how the cases with a shortened show
// or setup are made.
std::vector<uint8_t> Padded(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size, 0);
  return bytes;
}

std::vector<uint8_t> Engine() {
  // The padding brings the program to the fixed offset where a screensaver's package starts.
  return Padded(MakeTestExecutable({{u"InternalName", u"" PICSHOW_ENGINE_INTERNAL_NAME}}), ScreensaverPackageOffset);
}
std::vector<uint8_t> Installer() {
  return Padded(MakeTestExecutable({{u"InternalName", u"" PICSHOW_SETUP_INTERNAL_NAME}}), SetupPackageOffset);
}

// A show of two small records behind `program`.
std::vector<uint8_t> Show(std::vector<uint8_t> program) {
  PackageContents contents;
  contents.previewBitmap = EncodeBmp24(Bitmap24(4, 3));
  contents.settingsText = "[HEADER]\r\nCOUNT=1\r\n";
  contents.pictures = {std::vector<uint8_t>(40, 0xAB), std::vector<uint8_t>(70, 0xCD)};
  return WriteScreensaverFile(std::move(program), contents);
}

// The layout is the program up to SetupPackageOffset, then the head, then the whole screensaver.
// The head is written first and is given the screensaver's size in advance.
std::vector<uint8_t> SetupOf(std::vector<uint8_t> installer, const std::vector<uint8_t>& saver) {
  SetupPackageContents contents;
  contents.title = "Family";
  contents.logo = EncodeBmp24(Bitmap24(2, 2));
  contents.fileName = "Family.scr";
  const std::vector<uint8_t> head = WriteSetupPackageHead(contents, saver.size());
  // Lets a two-byte program such as "MZ" stand in front of the package at the right offset.
  installer.resize(SetupPackageOffset, 0);
  installer.insert(installer.end(), head.begin(), head.end());
  installer.insert(installer.end(), saver.begin(), saver.end());
  return installer;
}

// Writes the lowest byte first: 0xFFFFFF00 becomes 00 FF FF FF.
void PutU32(std::vector<uint8_t>& bytes, uint64_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

struct Case {
  const char* name;
  std::function<std::vector<uint8_t>()> head;
  uint64_t size;  // 0: the head's own size
  std::optional<PackageFileKind> kind;  // none: refused
  const char* refusal;
};

class PackageKindTest : public testing::TestWithParam<Case> {};

TEST_P(PackageKindTest, KnowsTheFileOrRefusesItReadingOnlyItsHead) {
  const Case& c = GetParam();
  std::vector<uint8_t> head = c.head();
  // Must be read before `head` is moved into the source. When the case gives a larger size,
  // SparseSource reads everything past the head as zeros, so a 3 GiB file costs no memory.
  const uint64_t size = c.size ? c.size : head.size();
  SparseSource file(std::move(head), size);
  if (c.kind) {
    EXPECT_EQ(KindOfPackageFile(file, "F.scr"), *c.kind);
  } else {
    try {
      KindOfPackageFile(file, "F.scr");
      ADD_FAILURE() << "taken as a package";
    } catch (const AppError& error) {
      // rfind with position 0 matches only at the start of the text, so this checks the prefix.
      // The case's own reason may then appear anywhere in the message.
      EXPECT_EQ(std::string(error.what()).rfind("F.scr is neither a screensaver nor a setup file: ", 0), 0u)
          << error.what();
      EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
    }
  }
  // The programs' heads and a few fields, whatever the file's size.
  EXPECT_LE(file.bytesRead, uint64_t{ScreensaverPackageOffset + SetupPackageOffset + 4096});
}

const char* const NoShow = "holds no show where a screensaver keeps one";

INSTANTIATE_TEST_SUITE_P(
    Files, PackageKindTest,
    testing::Values(
        Case{"TenMegabytesOfZeros", [] { return std::vector<uint8_t>(); }, 10'000'000, std::nullopt, NoShow},
        Case{"ThreeGigabytesOfNothing", [] { return std::vector<uint8_t>(); }, 3 * GiB, std::nullopt, NoShow},
        Case{"ShortFile", [] { return std::vector<uint8_t>(1000, 1); }, 0, std::nullopt, "1000 bytes, shorter"},
        Case{"Show", [] { return Show(Engine()); }, 0, PackageFileKind::Screensaver, ""},
        Case{"ShowBehindAnotherProgram", [] { return Show({'M', 'Z'}); }, 0, PackageFileKind::Screensaver, ""},
        Case{"ShowCutShort", [] { return Padded(Show(Engine()), ScreensaverPackageOffset + 30); }, 0,
             PackageFileKind::Screensaver, ""},
        Case{"EngineFollowedByGigabytesOfZeros", [] { return Engine(); }, 3 * GiB, PackageFileKind::Screensaver, ""},
        Case{"PreviewLengthPastTheEnd",
             [] {
               // The program is a bare "MZ" on purpose. An engine is accepted even with only zeros
               // behind it, so with Engine() in front the damaged package would not decide the
               // outcome.
               std::vector<uint8_t> show = Show({'M', 'Z'});
               // The package begins with the preview's length, and this value is close to 4 GiB,
               // far past the end of the small file.
               PutU32(show, ScreensaverPackageOffset, 0xFFFFFF00);
               return show;
             },
             0, std::nullopt, NoShow},
        Case{"SettingsLengthPastTheEnd",
             [] {
               std::vector<uint8_t> show = Show({'M', 'Z'});
               // The preview's size has to be taken from the intact show, because it determines
               // where the settings length lies: 20 bytes plus the preview after the package
               // start.
               const uint64_t preview = LocatePreviewBitmap(MemoryByteSource(show)).size;
               PutU32(show, ScreensaverPackageOffset + 20 + preview, 0x7FFFFFFF);
               return show;
             },
             0, std::nullopt, NoShow},
        Case{"ShowsSizedZerosWithoutItsMarker",
             [] {
               std::vector<uint8_t> show = Show({});
               // Keeps the file's size and clears the whole package, so a file that is merely long
               // enough is not taken for a show.
               std::fill(show.begin() + ScreensaverPackageOffset, show.end(), 0);
               return show;
             },
             0, std::nullopt, NoShow},
        Case{"SetupFile", [] { return SetupOf(Installer(), Show(Engine())); }, 0, PackageFileKind::Setup, ""},
        Case{"SetupBehindAnotherProgram", [] { return SetupOf({'M', 'Z'}, Show(Engine())); }, 0,
             PackageFileKind::Setup, ""},
        Case{"SetupCutShort", [] { return Padded(SetupOf(Installer(), Show(Engine())), SetupPackageOffset + 100); },
             0, PackageFileKind::Setup, ""},
        Case{"SetupGrownToGigabytes", [] { return SetupOf(Installer(), Show(Engine())); }, 3 * GiB,
             PackageFileKind::Setup, ""}),
    CaseName());

}  // namespace
