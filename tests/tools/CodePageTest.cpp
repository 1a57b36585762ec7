// Texts written into packages in the target Windows' ANSI code page.
#include "CodePage.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(CodePageTest, WritesTextsInTheTargetCodePage) {
  struct Case {
    const char* utf8;
    int codePage;
    std::string bytes;
  };
  const Case cases[] = {
      {"Holiday 2026", 1252, "Holiday 2026"},
      {"Caf\xC3\xA9 \xE2\x82\xAC", 1252, "Caf\xE9 \x80"},            // é, €
      {"\xED\x9C\xB4\xEA\xB0\x80 1", 949, "\xC8\xDE\xB0\xA1 1"},      // 휴가 1
      {"\xE8\xA8\xAD\xE5\xAE\x9A", 932, "\x90\xDD\x92\xE8"},          // 設定
      {"", 949, ""},
  };
  // Single-byte and double-byte results are both covered: in 1252 the euro sign becomes the one
  // byte 80, while in 949 and 932 a Korean or Japanese character becomes two bytes. ASCII keeps
  // its values, and empty text gives empty bytes.
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCodePage(c.utf8, c.codePage), c.bytes) << c.utf8;
}

TEST(CodePageTest, RefusesACharacterTheCodePageCannotHoldAndNamesIt) {
  try {
    Utf8ToCodePage("Trip \xED\x9C\xB4", 1252);  // 휴 has no place in code page 1252
    // FAIL() records the failure and leaves the test here, so a call that returns normally can't
    // pass unnoticed.
    FAIL() << "no refusal";
  } catch (const std::runtime_error& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("U+D734"), std::string::npos) << message;
    EXPECT_NE(message.find("1252"), std::string::npos) << message;
  }
  EXPECT_THROW(Utf8ToCodePage("bad \xFF utf-8", 1252), std::runtime_error);
  // Plain ASCII would fit any ANSI code page, so this refusal comes from the unknown number alone.
  EXPECT_THROW(Utf8ToCodePage("x", 99999), std::runtime_error);
}

}  // namespace
