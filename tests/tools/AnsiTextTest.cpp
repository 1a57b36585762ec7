// Package texts shown on a UTF-8 terminal by picpack inspect.
#include "AnsiText.h"

#include <gtest/gtest.h>

namespace {

TEST(AnsiTextTest, ShowsCodePageBytesAsUtf8AndUnmappedBytesEscaped) {
  EXPECT_EQ(CodePageToUtf8("\xBC\xAD\xBF\xEF 1", 949), "\xEC\x84\x9C\xEC\x9A\xB8 1");  // 서울 1
  EXPECT_EQ(CodePageToUtf8("Caf\xE9", 1252), "Caf\xC3\xA9");
  EXPECT_EQ(CodePageToUtf8("a\x81z", 1252), "a\\x81z");  // 0x81 has no character in 1252
  EXPECT_EQ(CodePageToUtf8("x\xFF", 99999), "x\\xFF");    // unknown code page
  EXPECT_EQ(CodePageToUtf8("", 949), "");
}

}  // namespace
