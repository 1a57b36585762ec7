// The setup package: what the backdrop and the installation read from a setup file, the
// builder's layout, and the rule for the file name taken from the package.
#include <package/SetupPackage.h>

#include "PackageTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Copies the characters one for one. No terminator is added, and NUL bytes already inside the
// string are kept.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A setup file: an installer of the fixed size, the package head and the payload.
std::vector<uint8_t> SetupFile(const SetupPackageContents& contents,
                               const std::vector<uint8_t>& payload) {
  // The installer part is filled with a non-zero byte, so a read that starts too early returns
  // bytes unlike any field written after it.
  std::vector<uint8_t> file(SetupPackageOffset, 0xCC);
  // The head stores the payload's length, so it must be built from the same payload that is
  // appended below; the functions that count back from the end of the file rely on that.
  std::vector<uint8_t> head = WriteSetupPackageHead(contents, payload.size());
  file.insert(file.end(), head.begin(), head.end());
  file.insert(file.end(), payload.begin(), payload.end());
  return file;
}

// Overwrites four bytes in place, low byte first: 2001 is 0x7D1 and is stored as D1 07 00 00. The
// file must already reach offset + 3, as nothing is grown here.
void PutU32(std::vector<uint8_t>& file, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) file[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The layout test below uses the lengths of these texts as literal offsets: the title has 12
// characters and the file name 11. Changing either text means changing those numbers.
const SetupPackageContents kHoliday{"Holiday 2026", Bytes("BM-logo-bytes"), "HOLIDAY.SCR"};
const std::vector<uint8_t> kPayload = Bytes("MZ engine and its package");

TEST(SetupPackageWriterTest, LaysTheFieldsBackToBack) {
  std::vector<uint8_t> file = SetupFile(kHoliday, kPayload);
  const size_t L = kHoliday.logo.size(), N = kPayload.size();
  // The 314 bytes are two 4-byte lengths, a 50-byte title and a 256-byte name. The check is an
  // ASSERT because the lines below index into the file and would run past the end of a shorter
  // one.
  ASSERT_EQ(file.size(), SetupPackageOffset + 314 + L + N);
  EXPECT_EQ(LoadU32(&file[SetupPackageOffset]), L);
  EXPECT_EQ(LoadU32(&file[SetupPackageOffset + 4]), N);
  // Title: text, NUL, spaces to 50 bytes.
  EXPECT_EQ(std::string(&file[SetupPackageOffset + 8], &file[SetupPackageOffset + 20]), "Holiday 2026");
  EXPECT_EQ(file[SetupPackageOffset + 20], 0);
  // 37 spaces are what is left of the 50 bytes after 12 characters and the NUL.
  EXPECT_EQ(std::string(&file[SetupPackageOffset + 21], &file[SetupPackageOffset + 58]),
            std::string(37, ' '));
  // The name field is reached the same from the front and from the end.
  const size_t nameFromFront = SetupPackageOffset + 58 + L;
  // With a 13-byte logo and a 25-byte payload the package is 352 bytes long. From the front the
  // name starts at 58 + 13 = 71, and from the end at 352 - 25 - 256 = 71.
  EXPECT_EQ(nameFromFront, file.size() - N - 256);
  EXPECT_EQ(std::string(&file[nameFromFront], &file[nameFromFront + 11]), "HOLIDAY.SCR");
  EXPECT_EQ(file[nameFromFront + 11], 0);
  EXPECT_EQ(file[nameFromFront + 12], ' ');
  EXPECT_EQ(file[nameFromFront + 255], ' ');
}

// 51 characters are one more than the title field holds. A 256-character name would fill its field
// exactly and leave no room for the NUL that LocateSetupPayload needs to find its end.
TEST(SetupPackageWriterTest, RefusesTextsTooLongForTheirFields) {
  SetupPackageContents longTitle = kHoliday;
  longTitle.title = std::string(51, 'T');
  EXPECT_THROW(WriteSetupPackageHead(longTitle, 10), AppError);
  SetupPackageContents longName = kHoliday;
  longName.fileName = std::string(256, 'N');
  EXPECT_THROW(WriteSetupPackageHead(longName, 10), AppError);
  // The payload length has four bytes in the head, so 2^32 is the first size that does not fit.
  // Only the number is passed, so no such payload has to exist.
  EXPECT_THROW(WriteSetupPackageHead(kHoliday, uint64_t{1} << 32), AppError);
}

struct TitleCase {
  const char* name;
  std::string field;  // the 50 bytes as stored
  std::string shown;
};

// Each field must come to exactly 50 bytes, for example 12 + 38 or 4 + 1 + 45. Literals with a NUL
// inside are given an explicit length, since otherwise the string would end at that NUL.
const TitleCase TitleCases[] = {
    {"fifty bytes without a NUL are shown whole", std::string(50, 'A'), std::string(50, 'A')},
    {"a NUL first gives an empty title", std::string("\0Hidden", 7) + std::string(43, ' '), ""},
    {"bytes after the NUL never show", std::string("Sea\0Garbage!", 12) + std::string(38, 'x'),
     "Sea"},
    {"Korean in code page 949", std::string("\xBC\xB3\xC4\xA1") + '\0' + std::string(45, ' '),
     "\xBC\xB3\xC4\xA1"},
};

class SetupTitleTest : public testing::TestWithParam<TitleCase> {};

TEST_P(SetupTitleTest, TitleIsTheBytesBeforeTheFirstNul) {
  std::vector<uint8_t> file = SetupFile(kHoliday, kPayload);
  // The raw field is laid over a finished file, because the writer would add its own NUL and
  // padding and could not produce these cases. The title starts 8 bytes into the package, after
  // the two lengths. The logo check below shows that the bytes behind the field are untouched.
  std::copy(GetParam().field.begin(), GetParam().field.end(), file.begin() + SetupPackageOffset + 8);
  SetupBackdrop backdrop = ReadSetupBackdrop(MemoryByteSource(file));
  EXPECT_EQ(backdrop.title, GetParam().shown);
  EXPECT_EQ(backdrop.logo, kHoliday.logo);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupTitleTest, testing::ValuesIn(TitleCases), CaseName());

struct MarkedTitleCase {
  const char* name;
  std::string field;  // the 50 bytes as stored
  bool utf8;
  std::string shown;  // the text, without the mark
};

// Defined before the table because objects in one source file are initialised in order, and the
// rows below build their strings from these two.
const std::string kMark = "\xEF\xBB\xBF";
const std::string kGa = "\xEA\xB0\x80";  // 가, three bytes in UTF-8

// The cut-off row is 3 bytes of mark, fifteen 3-byte characters and 2 bytes of a sixteenth: 3 + 45
// + 2 = 50. Those last two bytes are dropped, so fifteen characters are shown. The mark counts
// only when complete and at the very start; otherwise its bytes stay in the text and the title is
// not UTF-8.
const MarkedTitleCase MarkedTitleCases[] = {
    {"the mark makes the title UTF-8", kMark + "\xEC\x84\x9C\xEC\x9A\xB8 \xCE\xB1" + '\0' +
     std::string(37, ' '), true, "\xEC\x84\x9C\xEC\x9A\xB8 \xCE\xB1"},  // 서울 α
    {"without the mark the bytes are ANSI", std::string("Caf\xE9") + '\0' + std::string(45, ' '),
     false, "Caf\xE9"},
    {"the mark alone is an empty UTF-8 title", kMark + '\0' + std::string(46, ' '), true, ""},
    {"fifty bytes with the mark and no NUL", kMark + std::string(47, 'A'), true, std::string(47, 'A')},
    {"a character cut by the end of the field is left out",
     kMark + [] { std::string t; for (int i = 0; i < 15; ++i) t += kGa; return t; }() + "\xEA\xB0",
     true, [] { std::string t; for (int i = 0; i < 15; ++i) t += kGa; return t; }()},
    {"a mark cut short by a NUL is no mark", std::string("\xEF\xBB\0Hidden", 9) + std::string(41, ' '),
     false, "\xEF\xBB"},
    {"bytes after the NUL never show", kMark + "Sea" + '\0' + "\xEA\xB0\x80 more" + std::string(35, 'x'),
     true, "Sea"},
    {"a NUL before the mark gives an empty title", std::string(1, '\0') + kMark + std::string(46, 'x'),
     false, ""},
    {"a mark after the first byte is text", "A" + kMark + '\0' + std::string(45, ' '), false,
     "A" + kMark},
};

class SetupMarkedTitleTest : public testing::TestWithParam<MarkedTitleCase> {};

TEST_P(SetupMarkedTitleTest, TitleIsUtf8OnlyBehindTheMark) {
  // A field of another length would leave part of the old title behind or run over into the logo.
  ASSERT_EQ(GetParam().field.size(), SetupTitleFieldSize);
  std::vector<uint8_t> file = SetupFile(kHoliday, kPayload);
  std::copy(GetParam().field.begin(), GetParam().field.end(), file.begin() + SetupPackageOffset + 8);
  // Two steps: ReadSetupBackdrop stops at the first NUL and leaves the mark in place, then
  // DecodeSetupTitle looks for the mark and removes it. A NUL before the mark therefore leaves
  // nothing to decode.
  const SetupTitleText title = DecodeSetupTitle(ReadSetupBackdrop(MemoryByteSource(file)).title);
  EXPECT_EQ(title.utf8, GetParam().utf8);
  EXPECT_EQ(title.text, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupMarkedTitleTest, testing::ValuesIn(MarkedTitleCases), CaseName());

TEST(SetupBackdropTest, LogoLengthZeroGivesNoLogo) {
  SetupPackageContents noLogo = kHoliday;
  noLogo.logo.clear();
  SetupBackdrop backdrop = ReadSetupBackdrop(MemoryByteSource(SetupFile(noLogo, kPayload)));
  EXPECT_EQ(backdrop.title, "Holiday 2026");
  EXPECT_TRUE(backdrop.logo.empty());
}

TEST(SetupBackdropTest, ShortFilesFailWithStreamReadError) {
  // The logo length is set to the size of the whole file. As the logo starts well inside the file,
  // that many bytes cannot follow.
  std::vector<uint8_t> logoPastEnd = SetupFile(kHoliday, kPayload);
  PutU32(logoPastEnd, SetupPackageOffset, static_cast<uint32_t>(logoPastEnd.size()));
  // 30 bytes hold the two lengths and 22 bytes of the title. They are zeros, so the title would
  // already have ended, but the read still fails because the whole 50-byte field is required.
  std::vector<uint8_t> endsInTitle(SetupPackageOffset + 30, 0);
  std::vector<uint8_t> noPackage(SetupPackageOffset, 0);
  for (const auto& file : {logoPastEnd, endsInTitle, noPackage}) {
    ExpectAppError([&] { ReadSetupBackdrop(MemoryByteSource(file)); }, "Stream read error");
  }
}

// Only the payload length is taken from the front. The payload start is the file size minus that
// length, and the name field is the 256 bytes before it.
TEST(SetupPayloadTest, FindsNameAndPayloadFromTheEnd) {
  std::vector<uint8_t> file = SetupFile(kHoliday, kPayload);
  SetupPayload payload = LocateSetupPayload(MemoryByteSource(file));
  EXPECT_EQ(payload.fileName, "HOLIDAY.SCR");
  EXPECT_EQ(payload.payloadLength, kPayload.size());
  EXPECT_EQ(payload.payloadOffset, file.size() - kPayload.size());
}

// The logo length plays no part in finding the payload, so even 0xFFFFFFFF there changes neither
// the name nor the offset. ReadSetupBackdrop, in contrast, fails on a logo that runs past the end.
TEST(SetupPayloadTest, AWrongLogoLengthStillInstallsTheRightPayload) {
  std::vector<uint8_t> file = SetupFile(kHoliday, kPayload);
  PutU32(file, SetupPackageOffset, 0xFFFFFFFF);
  SetupPayload payload = LocateSetupPayload(MemoryByteSource(file));
  EXPECT_EQ(payload.fileName, "HOLIDAY.SCR");
  EXPECT_EQ(payload.payloadOffset, file.size() - kPayload.size());
}

TEST(SetupPayloadTest, BytesAppendedAfterThePayloadShiftWhatIsFound) {
  std::vector<uint8_t> file = SetupFile(kHoliday, kPayload);
  const std::string extra = "XYZ";
  file.insert(file.end(), extra.begin(), extra.end());
  SetupPayload payload = LocateSetupPayload(MemoryByteSource(file));
  // The name field now starts three bytes later: it loses "HOL" and the payload gains "XYZ".
  EXPECT_EQ(payload.fileName, "IDAY.SCR");
  EXPECT_EQ(payload.payloadOffset, file.size() - kPayload.size());
}

TEST(SetupPayloadTest, RefusesPayloadsThatCannotBeInstalled) {
  std::vector<uint8_t> empty = SetupFile(kHoliday, {});
  ExpectAppError([&] { LocateSetupPayload(MemoryByteSource(empty)); }, SetupNoPayloadError);

  std::vector<uint8_t> pastStart = SetupFile(kHoliday, kPayload);
  // A payload as long as the file would start at offset 0 and put the name field before the
  // beginning of the file.
  PutU32(pastStart, SetupPackageOffset + 4, static_cast<uint32_t>(pastStart.size()));
  ExpectAppError([&] { LocateSetupPayload(MemoryByteSource(pastStart)); }, "Stream read error");

  // Reaching back into the title would copy part of the installer itself.
  std::vector<uint8_t> intoTitle = SetupFile(kHoliday, kPayload);
  // Solving for the name position, this length puts it at SetupLogoOffset - 1, the last byte of
  // the title and so the nearest overlap there can be.
  PutU32(intoTitle, SetupPackageOffset + 4,
         static_cast<uint32_t>(intoTitle.size() - SetupLogoOffset - 256 + 1));
  ExpectAppError([&] { LocateSetupPayload(MemoryByteSource(intoTitle)); }, "Stream read error");

  std::vector<uint8_t> noPackage(SetupPackageOffset + 2, 0);
  ExpectAppError([&] { LocateSetupPayload(MemoryByteSource(noPackage)); }, "Stream read error");

  std::vector<uint8_t> noNul = SetupFile(kHoliday, kPayload);
  const size_t nameAt = noNul.size() - kPayload.size() - 256;
  // With no NUL in the 256 bytes the name has no end. This gets an error of its own, and the whole
  // field is not taken as a name.
  std::fill(noNul.begin() + nameAt, noNul.begin() + nameAt + 256, 'A');
  ExpectAppError([&] { LocateSetupPayload(MemoryByteSource(noNul)); }, SetupNoFileNameError);
}

// Setup files cut short or with lengths that do not match the file, and sound ones with harmless
// oddities. The fixture is large enough that each cut lands in the field it names.
struct DamageCase {
  // spoil changes a complete file in place, and incomplete is the verdict expected afterwards.
  const char* name;
  std::function<void(std::vector<uint8_t>&)> spoil;
  bool incomplete;
};

const SetupPackageContents kBigLogo{"Holiday 2026", std::vector<uint8_t>(600, 'L'), "HOLIDAY.SCR"};
const std::vector<uint8_t> kBigPayload(2000, 'P');
// These offsets repeat the sizes of the two constants above, a 600-byte logo and a 2000-byte
// payload. The ASSERT in the test stops it when they no longer agree.
constexpr size_t kNameAt = SetupLogoOffset + 600;
constexpr size_t kPayloadAt = kNameAt + 256;

void CutTo(std::vector<uint8_t>& file, size_t size) { file.resize(size); }

// Counted from the package start, the logo ends at 58 + 600 = 658, and the name counted back from
// the end starts at 658 as well. Losing one payload byte or claiming 2001 moves the name to 657,
// inside the logo, so the file is incomplete; a logo length of 601 overlaps in the same way. Ten
// bytes appended move it to 668, which leaves a gap and is accepted. The exception is a logo
// length of 0xFFFFFFFF: it alone does not make the file incomplete.
const DamageCase DamageCases[] = {
    {"whole", [](std::vector<uint8_t>&) {}, false},
    {"one payload byte missing", [](auto& f) { CutTo(f, f.size() - 1); }, true},
    {"cut in the middle of the payload", [](auto& f) { CutTo(f, kPayloadAt + 1000); }, true},
    {"cut right after the name field", [](auto& f) { CutTo(f, kPayloadAt); }, true},
    {"cut inside the name field", [](auto& f) { CutTo(f, kNameAt + 100); }, true},
    {"cut inside the logo", [](auto& f) { CutTo(f, SetupLogoOffset + 300); }, true},
    {"cut inside the title", [](auto& f) { CutTo(f, SetupPackageOffset + 20); }, true},
    {"cut inside the lengths", [](auto& f) { CutTo(f, SetupPackageOffset + 6); }, true},
    {"the installer alone", [](auto& f) { CutTo(f, SetupPackageOffset); }, true},
    {"payload length one more than the file holds",
     [](auto& f) { PutU32(f, SetupPackageOffset + 4, 2001); }, true},
    {"payload length past the start of the file",
     [](auto& f) { PutU32(f, SetupPackageOffset + 4, 0xFFFFFFFF); }, true},
    {"logo length longer than the logo",
     [](auto& f) { PutU32(f, SetupPackageOffset, 601); }, true},
    {"logo length past the end of the file",
     [](auto& f) { PutU32(f, SetupPackageOffset, 0xFFFFFFFF); }, false},
    {"logo length shorter than the logo", [](auto& f) { PutU32(f, SetupPackageOffset, 0); }, false},
    {"bytes appended behind the payload", [](auto& f) { f.insert(f.end(), 10, 'X'); }, false},
    {"no payload", [](auto& f) { CutTo(f, kPayloadAt); PutU32(f, SetupPackageOffset + 4, 0); },
     false},
};

class SetupDamageTest : public testing::TestWithParam<DamageCase> {};

TEST_P(SetupDamageTest, NameAndPayloadMustLieWhereTheLengthsPutThem) {
  std::vector<uint8_t> file = SetupFile(kBigLogo, kBigPayload);
  ASSERT_EQ(file.size(), kPayloadAt + kBigPayload.size());
  GetParam().spoil(file);
  EXPECT_EQ(SetupFileIsIncomplete(MemoryByteSource(file)), GetParam().incomplete);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupDamageTest, testing::ValuesIn(DamageCases), CaseName());

TEST(PlainFileNameTest, AcceptsPlainNames) {
  // Device names are matched against the whole part before the dot, so COM10, LPT without a digit,
  // NULL and con-fetti are ordinary names. So are COM with two superscript digits and LPT followed
  // by a fraction sign. Dots at the front or in the middle are allowed.
  const char* names[] = {"HOLIDAY.SCR", "Demo.SCR", "a", "my show.scr", "CONSOLE.SCR",
                         "COM10.SCR",   "LPT.SCR",  "NULL.scr", "x..scr", ".hidden.scr",
                         "휴가 사진.scr", "con-fetti.scr", "COM\xC2\xB9\xC2\xB9.scr", "LPT\xC2\xBC.scr"};
  for (const char* name : names) EXPECT_TRUE(IsPlainFileName(name)) << name;
}

TEST(PlainFileNameTest, RefusesNamesThatLeaveTheDirectoryOrNameADevice) {
  // A device name is refused in any case, with any extension and with blanks before the dot, as in
  // "CON .scr". A colon is refused anywhere, which covers both drive letters and named streams. A
  // dot or blank at the end is refused too.
  const char* names[] = {
      "",          "..\\evil.scr", "../evil.scr", "sub\\x.scr", "sub/x.scr", "C:\\x.scr",
      "C:x.scr",   "x.scr:stream", ".",         "..",         "x.scr.",    "x.scr ",
      "CON",       "con.scr",    "NUL.SCR",   "nul",        "AUX.txt",   "PRN",
      "COM1",      "com9.scr",   "LPT1.SCR",  "lpt0",       "CON .scr",  "CONIN$",
      "conout$.x", "a*b.scr",    "a?.scr",    "a\"b.scr",   "a<b.scr",   "a>b.scr",
      "a|b.scr",   "tab\t.scr",  "\\\\server\\share\\x.scr",
      // COM and LPT with a superscript digit (UTF-8 of U+00B9, U+00B2, U+00B3).
      "COM\xC2\xB9.scr", "com\xC2\xB2", "LPT\xC2\xB3.SCR", "lpt\xC2\xB9 .scr",
  };
  for (const char* name : names) EXPECT_FALSE(IsPlainFileName(name)) << name;
  // The package's name field has 256 bytes including the NUL, so a name of this length could not
  // come from one.
  EXPECT_FALSE(IsPlainFileName(std::string(256, 'a')));
}

// The backslash is added without looking at the directory: "C:\\" gives a doubled one, and an
// empty directory gives a path that starts with one. The last case runs the same template with
// wide strings.
TEST(InstallTargetPathTest, AlwaysInsertsOneBackslash) {
  EXPECT_EQ(InstallTargetPath<std::string>("C:\\WINDOWS", "Demo.SCR"), "C:\\WINDOWS\\Demo.SCR");
  EXPECT_EQ(InstallTargetPath<std::string>("C:\\", "Demo.SCR"), "C:\\\\Demo.SCR");
  EXPECT_EQ(InstallTargetPath<std::string>("", "Demo.SCR"), "\\Demo.SCR");
  EXPECT_EQ(InstallTargetPath<std::wstring>(L"C:\\windows", L"\uD734\uAC00.scr"),
            L"C:\\windows\\\uD734\uAC00.scr");
}

}  // namespace
