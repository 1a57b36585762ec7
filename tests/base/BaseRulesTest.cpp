/*
 * Checks the rules for window titles, error texts and centring by comparing literal inputs with
 * literal results. Most tests loop over a table, so a new case is one more row. The checks are
 * non-fatal and print the row's input, so one failing row neither hides nor blurs the others.
 */
#include <base/Centring.h>
#include <base/ErrorText.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct TitleCase {
  std::string path;
  std::string expected;
};

TEST(ApplicationTitle, FileNameWithoutExtensionRestInLowerCase) {
  // Only the last dot after the last separator starts the extension, so MY.SAVER.SCR keeps its
  // inner dot and the dot in Savers.d cuts nothing. The first character keeps its case. In this
  // narrow form a later non-ASCII letter keeps its case too.
  const TitleCase cases[] = {
      {"C:\\WINDOWS\\PICSHOW.SCR", "Picshow"},
      {"C:\\WINDOWS\\PicShow.scr", "Picshow"},
      {"C:\\Savers\\picShow.scr", "picshow"},
      {"C:\\Savers\\MY.SAVER.SCR", "My.saver"},
      {"C:\\Savers.d\\SETUP", "Setup"},
      {"D:/tools/SETUP.EXE", "Setup"},
      {"SETUP.EXE", "Setup"},
      {"C:\\WINDOWS\\.SCR", ""},
      {"", ""},
      // Digits and punctuation stay; a multi-byte first character is kept whole.
      {"C:\\X\\1ABC_DEF.SCR", "1abc_def"},
      {"C:\\X\\\xc3\x89T\xc3\x89.SCR", "\xc3\x89t\xc3\x89"},
  };
  for (const TitleCase& c : cases) EXPECT_EQ(ApplicationTitle(c.path), c.expected) << c.path;
}

TEST(ApplicationTitle, WideFormLowersLettersOfOtherAlphabets) {
  EXPECT_EQ(ApplicationTitle(std::wstring(L"C:\\WINDOWS\\PICSHOW.SCR")), L"Picshow");
  // U+00D7, the multiplication sign, sits among the Latin capitals but has no lower case; adding
  // 0x20 as for its neighbours would turn it into a division sign.
  EXPECT_EQ(ApplicationTitle(std::wstring(L"C:\\X\\\u00C9T\u00C9\u00D7.SCR")), L"\u00C9t\u00E9\u00D7");
  // The two Cyrillic letters lie at different distances from their small forms, 0x20 and 0x50, so
  // one fixed offset cannot serve both.
  EXPECT_EQ(ApplicationTitle(std::wstring(L"C:\\X\\\u0416\u0416\u0401.SCR")), L"\u0416\u0436\u0451");
  EXPECT_EQ(ApplicationTitle(std::wstring(L"C:\\X\\\u03A3\u03A3.SCR")), L"\u03A3\u03C3");
  EXPECT_EQ(ApplicationTitle(std::wstring(L"C:\\X\\\uD55C\uAE00.SCR")), L"\uD55C\uAE00");
}

struct TextCase {
  std::string message;
  std::string expected;
};

TEST(ErrorBoxText, AppendsPeriodAfterCharactersSortingAfterIt) {
  // The last character decides: '/' (0x2F) sorts just after '.' (0x2E) and gets a period, '-'
  // (0x2D) just before it and gets none. The Korean text ends in byte 0x9C, which has to count as
  // unsigned to sort after the period.
  const TextCase cases[] = {
      {"Stream read error", "Stream read error."},
      {"'ab' is not a valid integer value", "'ab' is not a valid integer value."},
      {"Cannot open file C:\\X\\", "Cannot open file C:\\X\\."},
      {"Done.", "Done."},
      {"List index out of bounds (0)", "List index out of bounds (0)"},
      {"Really?", "Really?."},
      {"dash-", "dash-"},
      {"slash/", "slash/."},
      {"digit 0", "digit 0."},
      {"not a valid integer value''", "not a valid integer value''"},
      {"\xed\x95\x9c", "\xed\x95\x9c."},
      {"", ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.expected) << c.message;
}

struct CentreCase {
  int32_t x, y, width, height;
  Position expected;
};

TEST(CenterOnPoint, SubtractsTruncatedHalves) {
  // Half of 219 is cut to 109, so 400 - 109 = 291, the same left edge as for width 218.
  const CentreCase cases[] = {
      {400, 300, 219, 121, {291, 240}},
      {400, 300, 218, 120, {291, 240}},
      {0, 0, 219, 121, {-109, -60}},
      {10, 10, 0, 0, {10, 10}},
      {10, 10, 1, 1, {10, 10}},
  };
  for (const CentreCase& c : cases) {
    const Position p = CenterOnPoint(c.x, c.y, c.width, c.height);
    EXPECT_EQ(p.left, c.expected.left) << c.width << "x" << c.height << " at " << c.x << "," << c.y;
    EXPECT_EQ(p.top, c.expected.top) << c.width << "x" << c.height << " at " << c.x << "," << c.y;
  }
}

TEST(HalfSize, TruncatesTowardsZero) {
  // The negative odd size tells division from an arithmetic shift, which would give -2 for -3.
  const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 0}, {219, 109}, {121, 60}, {-3, -1}, {-4, -2}};
  for (const auto& [size, half] : cases) EXPECT_EQ(HalfSize(size), half) << size;
}

TEST(CenterInArea, MatchesPictureCentring) {
  // Area and picture are halved separately: 512 - 166 = 346, where halving the difference, 691 /
  // 2, would give 345.
  const Position p = CenterInArea(1024, 768, 333, 201);
  EXPECT_EQ(p.left, 346);
  EXPECT_EQ(p.top, 284);
  const Position big = CenterInArea(1023, 767, 2001, 1001);
  EXPECT_EQ(big.left, 511 - 1000);
  EXPECT_EQ(big.top, 383 - 500);
}

}  // namespace
