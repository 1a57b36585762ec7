// The installer's temporary files are known by their name alone when an earlier run left one
// behind, so the rule must take every name it makes and nothing else.
#include "setup/TemporaryName.h"

#include <gtest/gtest.h>

// The numbers include both ends of the range, so 0 must be padded to eight digits. The length is
// 13 for the prefix, 8 for the digits and 4 for the suffix: 25.
TEST(SetupTemporaryName, MadeNamesAreKnownAgain) {
  for (uint32_t number : {0u, 1u, 0x89ABCDEFu, 0xFFFFFFFFu}) {
    const std::wstring name = SetupTemporaryName(number);
    EXPECT_TRUE(IsSetupTemporaryName(name));
    EXPECT_EQ(name.size(), 25u);
  }
  EXPECT_EQ(SetupTemporaryName(0x00C0FFEE), L"~PicShowSetup00C0FFEE.tmp");
}

struct ForeignName {
  const wchar_t* name;
  const char* why;
};

class ForeignTemporaryName : public testing::TestWithParam<ForeignName> {};

// The reason travels with the name and is printed on failure, telling which rule was loosened.
TEST_P(ForeignTemporaryName, IsNeverTakenForOurs) {
  EXPECT_FALSE(IsSetupTemporaryName(GetParam().name)) << GetParam().why;
}

// Many entries change one thing in a name that would otherwise pass, so each part of the rule is
// tested apart: digit count, digit case, prefix case, and that nothing follows the suffix.
INSTANTIATE_TEST_SUITE_P(
    Names, ForeignTemporaryName,
    testing::Values(ForeignName{L"scr1A2B.tmp", "the system's GetTempFileName pattern"},
                    ForeignName{L"~PicShowSetup.tmp", "no digits"},
                    ForeignName{L"~PicShowSetup0123456.tmp", "seven digits"},
                    ForeignName{L"~PicShowSetup012345678.tmp", "nine digits"},
                    ForeignName{L"~PicShowSetup0123abcd.tmp", "lower-case digits"},
                    ForeignName{L"~PicShowSetup0123ABCG.tmp", "not hexadecimal"},
                    ForeignName{L"~picshowsetup0123ABCD.tmp", "another case"},
                    ForeignName{L"~PicShowSetup0123ABCD.tmp.scr", "more after the suffix"},
                    ForeignName{L"~PicShowSetup0123ABCD.TMP", "another case of the suffix"},
                    ForeignName{L"~PICSHO~1.TMP", "a short name"},
                    ForeignName{L"", "empty"}));
