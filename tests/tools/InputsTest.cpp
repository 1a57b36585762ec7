// Which pictures a show gets from the files and folders given, and in which order.
#include "Inputs.h"
#include "PicpackTestSupport.h"

#include <base/AppError.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(InputsTest, NaturalOrderComparesNumbersByValue) {
  const char* sorted[] = {"IMG_0001", "IMG_2", "img_3", "IMG_10", "IMG_10a", "IMG_100",
                          "Photo 9", "photo 10", "z"};
  std::vector<std::string> names(std::begin(sorted), std::end(sorted));
  // Starting from the exact reverse puts each pair the wrong way round, so the comparison has to
  // do all the work, with the same input on each run.
  std::vector<std::string> shuffled(names.rbegin(), names.rend());
  std::sort(shuffled.begin(), shuffled.end(), [](const std::string& a, const std::string& b) {
    return NaturalLess(a, b);
  });
  EXPECT_EQ(shuffled, names);
  // std::sort needs a strict order: a name must not come before itself. Names that differ in
  // capitals alone still get a fixed order, as exactly one of the two comparisons below is true.
  EXPECT_FALSE(NaturalLess("a", "a"));
  EXPECT_TRUE(NaturalLess("A", "a") != NaturalLess("a", "A"));  // a strict order all the same
}

std::vector<std::string> Names(const std::vector<InputPicture>& pictures, const fs::path& base) {
  std::vector<std::string> names;
  for (const InputPicture& picture : pictures) {
    // Paths relative to the scratch folder, with forward slashes, let the expected lists be
    // written out although the folder's own path varies.
    names.push_back(picture.path.lexically_relative(base).generic_u8string());
  }
  return names;
}

TEST(InputsTest, AFolderGivesItsPicturesAndSubfoldersInNaturalOrder) {
  ScratchFolder scratch;
  // One byte is no picture, yet the files are collected below, so in these two orders the choice
  // rests on names and not on contents.
  const std::vector<uint8_t> bytes = {1};
  for (const char* name : {"Trip/IMG_10.jpg", "Trip/IMG_2.JPG", "Trip/IMG_1.png", "Trip/notes.txt",
                           "Trip/.hidden.jpg", "Trip/Day 10/b.jpeg", "Trip/Day 2/a.jpg",
                           "Trip/Day 2/Thumbs.db", "loose.gif"}) {
    WriteTestFile(scratch / name, bytes);
  }
  // Without sorting, the inputs keep the order given, so loose.gif leads. Within Trip the folder's
  // own pictures come first, then Day 2 before Day 10. The text file, the hidden file and
  // Thumbs.db are left out, and the capitals in .JPG don't matter.
  std::vector<InputPicture> pictures = CollectInputs(
      {(scratch / "loose.gif").u8string(), (scratch / "Trip").u8string()}, SortOrder::None);
  EXPECT_EQ(Names(pictures, scratch.Path()),
            (std::vector<std::string>{"loose.gif", "Trip/IMG_1.png", "Trip/IMG_2.JPG",
                                      "Trip/IMG_10.jpg", "Trip/Day 2/a.jpg", "Trip/Day 10/b.jpeg"}));

  // By name, the file names run a, b, IMG_1, IMG_2, IMG_10, loose across the folders, so the
  // subfolders' pictures now come before those directly in Trip.
  pictures = CollectInputs({(scratch / "Trip").u8string(), (scratch / "loose.gif").u8string()},
                           SortOrder::Name);
  EXPECT_EQ(Names(pictures, scratch.Path()),
            (std::vector<std::string>{"Trip/Day 2/a.jpg", "Trip/Day 10/b.jpeg", "Trip/IMG_1.png",
                                      "Trip/IMG_2.JPG", "Trip/IMG_10.jpg", "loose.gif"}));
}

TEST(InputsTest, DateOrderFollowsTheDateTakenThenTheName) {
  ScratchFolder scratch;
  RgbPixels pixels = MakePixels(16, 16, Quarters);
  WriteTestFile(scratch / "a.jpg", EncodeTestJpeg(pixels, 1, "2024:07:15 10:00:00"));
  WriteTestFile(scratch / "b.jpg", EncodeTestJpeg(pixels, 1, "2023:12:31 23:59:59"));
  WriteTestFile(scratch / "c10.jpg", EncodeTestJpeg(pixels));  // no date: after the dated ones
  WriteTestFile(scratch / "c9.jpg", EncodeTestJpeg(pixels));
  WriteTestFile(scratch / "d.jpg", EncodeTestJpeg(pixels, 1, "2024:07:15 09:00:00"));
  // b is from 2023; d and a share a day, so the time decides, 09:00 before 10:00. The two undated
  // files follow in natural order, c9 before c10, although c10 was written first.
  std::vector<InputPicture> pictures = CollectInputs({scratch.Path().u8string()}, SortOrder::Date);
  EXPECT_EQ(Names(pictures, scratch.Path()),
            (std::vector<std::string>{"b.jpg", "d.jpg", "a.jpg", "c9.jpg", "c10.jpg"}));
  // The EXIF date's colons become dashes and its time is dropped.
  EXPECT_EQ(pictures[0].day, "2023-12-31");
  // This date depends on when the test runs, so just the length of a YYYY-MM-DD text is checked.
  EXPECT_EQ(pictures[3].day.size(), 10u);  // the file's own date
}

TEST(InputsTest, MissingInputsAndEmptyFoldersFailNamingThem) {
  ScratchFolder scratch;
  fs::create_directories(scratch / "empty");
  for (const std::string& input : {(scratch / "nothere.jpg").u8string(), (scratch / "empty").u8string()}) {
    try {
      CollectInputs({input}, SortOrder::None);
      // ADD_FAILURE lets the loop go on, so the second input is tried even when the first was
      // wrongly accepted.
      ADD_FAILURE() << "no failure for " << input;
    } catch (const AppError& error) {
      EXPECT_NE(std::string(error.what()).find(input), std::string::npos) << error.what();
    }
  }
}

}  // namespace
