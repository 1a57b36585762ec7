/*
 * Checks, from tables of inputs and results, how a raw command line becomes a run mode and a
 * parent window handle. SplitCommandLine cuts the text into arguments, and ParseCommandLine takes
 * the mode and handle from them; the number forms are also tested alone through ReadParentWindow.
 * RunState::Init takes the raw line and keeps its result for the whole process, so its test needs
 * a process in which Init has not run yet.
 */
#include <engine/PicInit.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

struct SplitCase {
  std::string raw;
  std::vector<std::string> expected;
};

// A quote switches grouping on or off without ending the argument, so a"b c"d becomes ab cd. An
// empty pair still makes an argument, and four quotes in a row are two empty groups in one
// argument, hence a single empty string.
TEST(SplitCommandLine, SeparatesAtControlCharactersAndGroupsQuotes) {
  const SplitCase cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"PicShow.scr", {"PicShow.scr"}},
      {"a b", {"a", "b"}},
      {"  a \t\r\n b  ", {"a", "b"}},
      {"a\x01" "b\x1f" "c", {"a", "b", "c"}},
      {std::string("a\0b", 3), {"a", "b"}},
      // 127 and bytes of the ANSI code page are above 32, so they stay inside the argument.
      {"a\x7f" "b", {"a\x7f" "b"}},
      {"\xb0\xa1 \xc7\xd1", {"\xb0\xa1", "\xc7\xd1"}},
      {"\"C:\\Program Files\\Pic Show.scr\" /s", {"C:\\Program Files\\Pic Show.scr", "/s"}},
      {"C:\\My Savers\\PicShow.scr /s", {"C:\\My", "Savers\\PicShow.scr", "/s"}},
      {"a\"b c\"d e", {"ab cd", "e"}},
      {"x \"tab\tinside\"", {"x", "tab\tinside"}},
      {"x \"never closed", {"x", "never closed"}},
      {"x \"\" y", {"x", "", "y"}},
      {"x \"\"", {"x", ""}},
      {"x \"\"\"\"", {"x", ""}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.raw), c.expected) << "raw: " << c.raw;
  }
}

struct ParentCase {
  std::string text;
  // Unreadable text also gives 0, so the result alone does not tell it from a written 0.
  int32_t expected;
};

// Hex digits are taken as a 32-bit pattern, so $80000000 is INT_MIN, while decimal 2147483648 is
// out of range and gives 0. Blanks may lead but not follow, and a leading tab is refused.
TEST(ReadParentWindow, AcceptsSignedDecimalAndDollarHexElseZero) {
  const ParentCase cases[] = {
      {"1234", 1234},
      {"  42", 42},
      {" -5", -5},
      {"+7", 7},
      {"-5", -5},
      {"007", 7},
      {"$1A", 26},
      {"$1a", 26},
      {"$0000000001", 1},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"$7FFFFFFF", INT_MAX},
      {"$80000000", INT_MIN},
      {"$FFFFFFFF", -1},
      // Out of range.
      {"2147483648", 0},
      {"-2147483649", 0},
      {"$100000000", 0},
      {"99999999999999999999999", 0},
      // Not a number.
      {"", 0},
      {"   ", 0},
      {"abc", 0},
      {"12x", 0},
      {"12 ", 0},
      {"\t12", 0},
      {"- 5", 0},
      {"+", 0},
      {"-", 0},
      {"$", 0},
      {"+$1A", 0},
      {"-$1A", 0},
      {"0x1A", 0},
      {"$1G", 0},
      {"1.5", 0},
  };
  for (const ParentCase& c : cases) {
    EXPECT_EQ(ReadParentWindow(c.text), c.expected) << "text: '" << c.text << "'";
  }
}

struct ModeCase {
  std::string arguments;  // what follows the program path
  RunMode mode;
  int32_t parentWindow;
};

// A C anywhere after the first character wins over P and A, so /pc 5 configures. P or A must stand
// alone there and needs a second argument: /p gives the saver, but /p abc stays a preview with
// handle 0.
TEST(ParseCommandLine, ChoosesRunModeAndReadsHandle) {
  const ModeCase cases[] = {
      {"", ModeNone, 0},
      {"  \t", ModeNone, 0},
      {"/c", ModeConfigure, 0},
      {"/C:1234", ModeConfigure, 0},
      {"/c 1234", ModeConfigure, 0},
      {"-C", ModeConfigure, 0},
      {"/screen", ModeConfigure, 0},
      {"/scr", ModeConfigure, 0},
      {"/pc 5", ModeConfigure, 0},
      {"/ac 5", ModeConfigure, 0},
      // The first character goes whatever it is, so a "c" there does not count.
      {"c", ModeSaver, 0},
      {"/s", ModeSaver, 0},
      {"/S", ModeSaver, 0},
      {"-s", ModeSaver, 0},
      {"s", ModeSaver, 0},
      {"/", ModeSaver, 0},
      {"\"\"", ModeSaver, 0},
      {"/p 1234", ModePreview, 1234},
      {"/P 1234", ModePreview, 1234},
      {"-p 1234", ModePreview, 1234},
      {"xp 9", ModePreview, 9},
      {"/p\t1234", ModePreview, 1234},
      {"/p \"1234\"", ModePreview, 1234},
      {"\"/p\" 77", ModePreview, 77},
      {"/p \" 12\"", ModePreview, 12},
      {"/p 1234 extra", ModePreview, 1234},
      {"/p", ModeSaver, 0},
      {"/P:1234", ModeSaver, 0},
      {"/p abc", ModePreview, 0},
      {"/p 12x", ModePreview, 0},
      {"/p \"\"", ModePreview, 0},
      {"/p $1A", ModePreview, 26},
      {"/p -5", ModePreview, -5},
      {"/a 1234", ModePassword, 1234},
      {"/A 1234", ModePassword, 1234},
      {"/a 0", ModePassword, 0},
      {"/a xyz", ModePassword, 0},
      {"/a", ModeSaver, 0},
      {"/x 99", ModeSaver, 0},
      {"/pp 99", ModeSaver, 0},
      // Only a to z are upper-cased: an accented letter is no "P".
      {"/\xf0 5", ModeSaver, 0},
  };
  for (const ModeCase& c : cases) {
    // The parser passes over the first argument as the program path. With nothing after it the
    // mode is ModeNone, whereas a quoted empty argument counts and gives ModeSaver.
    const CommandLine result = ParseCommandLine(SplitCommandLine("PicShow.scr " + c.arguments));
    EXPECT_EQ(result.mode, c.mode) << "arguments: " << c.arguments;
    EXPECT_EQ(result.parentWindow, c.parentWindow) << "arguments: " << c.arguments;
  }
}

TEST(ParseCommandLine, QuotedProgramPathWithBlanksIsOneArgument) {
  const CommandLine result =
      ParseCommandLine(SplitCommandLine("\"C:\\Program Files\\PicShow.scr\" /p 55"));
  EXPECT_EQ(result.mode, ModePreview);
  EXPECT_EQ(result.parentWindow, 55);
}

TEST(RunState, IsSetOnceAndKeptAfterwards) {
  EXPECT_EQ(RunState::RunMode(), ModeNone);
  EXPECT_EQ(RunState::ParentWindow(), 0);

  RunState::Init("PicShow.scr /p 77");
  EXPECT_EQ(RunState::RunMode(), ModePreview);
  EXPECT_EQ(RunState::ParentWindow(), 77);

  // The second Init asks for configure; the mode and handle of the first must survive it.
  RunState::Init("PicShow.scr /c");
  EXPECT_EQ(RunState::RunMode(), ModePreview);
  EXPECT_EQ(RunState::ParentWindow(), 77);
}

}  // namespace
