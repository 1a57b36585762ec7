// The background colour's name on PicShow Maker's button, from the value the settings keep.
#include <gtest/gtest.h>

#include <builder/ShowWriter.h>
#include <maker/ColorName.h>

namespace {

struct ColorNameCase {
  std::string value;
  std::string shown;
};

TEST(MakerColorName, SettingsValuesReadAsColourNames) {
  const ColorNameCase cases[] = {
      {"clBlack", "Black"},
      {"CLNAVY", "Navy"},                                     // names are read without regard to case
      {ColorText(0, 0, 0), "Black"},                          // the colour picker's black
      {ColorText(255, 255, 255), "White"},
      {ColorText(51, 102, 153), "RGB 51, 102, 153"},
      {"255", "Red"},                                         // a number the engine reads
      {"clBtnFace", "BtnFace (system colour)"},
      {"clNone", "None"},
      {"not a colour", "not a colour"},                       // shown as written
  };
  for (const ColorNameCase& c : cases) EXPECT_EQ(ReadableColorName(c.value), c.shown) << c.value;
}

}  // namespace
