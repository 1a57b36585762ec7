// The progress line of a long build.
#include "Progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Megabytes are units of 1,000,000 bytes, and 12 pictures in 4.0 seconds give 3.0 a second. Zero
// elapsed seconds must give 0.0, not a division by zero.
TEST(ProgressTest, TheLineCountsPicturesBytesAndRate) {
  EXPECT_EQ(Progress::Line(12, 40, 84'200'000, 4.0), "12/40 pictures, 84.2 MB written, 3.0 pictures/s");
  EXPECT_EQ(Progress::Line(0, 3, 0, 0.0), "0/3 pictures, 0.0 MB written, 0.0 pictures/s");
}

TEST(ProgressTest, RedrawsInPlaceAndEndsTheLineOnlyWhenShown) {
  std::ostringstream shown, quiet;
  {
    Progress progress(shown, true, 2);
    progress.Update(1, 1000);
    progress.Update(2, 2000);  // the last one is always drawn
  }
  // Read after the block has ended, so the text includes anything written on destruction.
  const std::string text = shown.str();
  EXPECT_EQ(text.front(), '\r');
  EXPECT_NE(text.find("\r2/2 pictures"), std::string::npos) << text;
  EXPECT_EQ(text.back(), '\n');
  {
    Progress progress(quiet, false, 2);
    progress.Update(2, 2000);
  }
  EXPECT_EQ(quiet.str(), "");
}

}  // namespace
