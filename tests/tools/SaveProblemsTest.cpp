// What stops a save, decided from the document before anything is asked or written.
#include "SaveProblems.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// Makes a document of `count` pictures named IMG_1, IMG_2 and so on, with no problem set on them;
// 0 gives an empty show. The files under /photos are not created, since the checks work from the
// document alone.
ShowDocument Pictures(size_t count) {
  ShowDocument doc;
  for (size_t i = 0; i < count; ++i) {
    ShowPicture p;
    p.name = "IMG_" + std::to_string(i + 1);
    p.source.file = fs::path("/photos") / (p.name + ".jpg");
    doc.pictures.push_back(p);
  }
  return doc;
}

struct ProblemCase {
  const char* what;
  size_t pictures;
  std::function<void(ShowDocument&)> change;
  const char* says;  // a part of the message; empty: the show can be saved
};
void PrintTo(const ProblemCase& c, std::ostream* out) { *out << c.what; }

class SaveProblemsTest : public testing::TestWithParam<ProblemCase> {};

TEST_P(SaveProblemsTest, NamesWhatStopsTheSave) {
  const ProblemCase& c = GetParam();
  ShowDocument doc = Pictures(c.pictures);
  c.change(doc);
  const std::string problem = SaveProblems(doc);
  // An empty text is found in any string, so the find below would accept every message. A show
  // that can be saved is compared with the empty string instead.
  if (std::string(c.says).empty()) {
    EXPECT_EQ(problem, "");
  } else {
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    // isupper is undefined for negative values, which a plain char can have for a byte of UTF-8,
    // hence the cast.
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(problem[0]))) << problem;
  }
}

const auto Nothing = [](ShowDocument&) {};
const auto Korean = "\xEC\x82\xAC\xEC\xA7\x84";  // 사진

// 32769 is one picture over the limit of 32768. The caption message puts each character that
// cannot be written in curly quotes of its own, and a picture's place counts from 1, so
// pictures[1] is picture 2. The last case sets no code page: it passes because a new document's
// default can hold Korean.
INSTANTIATE_TEST_SUITE_P(Save, SaveProblemsTest, testing::Values(
    ProblemCase{"a show that can be saved", 3, Nothing, ""},
    ProblemCase{"no pictures", 0, Nothing, "no pictures yet"},
    ProblemCase{"none readable", 2, [](ShowDocument& d) { for (auto& p : d.pictures) p.problem = "it is empty"; },
                "None of the show's pictures can be read"},
    ProblemCase{"some unreadable: they are left out, no stop", 2,
                [](ShowDocument& d) { d.pictures[0].problem = "it is empty"; }, ""},
    ProblemCase{"more pictures than a show holds", 32769, Nothing, "32768"},
    ProblemCase{"a top caption the code page cannot hold", 1,
                [](ShowDocument& d) { d.show.caption = Korean, d.show.codePage = 1252; },
                "The top caption: \xE2\x80\x9C\xEC\x82\xAC\xE2\x80\x9D, \xE2\x80\x9C\xEC\xA7\x84\xE2\x80\x9D cannot be "
                "written in code page 1252"},
    ProblemCase{"a picture's caption, named by its place and name", 3,
                [](ShowDocument& d) { d.pictures[1].caption = Korean, d.show.codePage = 1252; },
                "The caption of picture 2 (IMG_2)"},
    ProblemCase{"the caption of a picture left out is never written", 2,
                [](ShowDocument& d) {
                  d.pictures[1].caption = Korean, d.pictures[1].problem = "it is empty", d.show.codePage = 1252;
                },
                ""},
    ProblemCase{"UTF-8 holds every caption", 1, [](ShowDocument& d) { d.show.caption = Korean; }, ""}));

TEST(SaveProblems, CountsThePicturesASaveLeavesOut) {
  ShowDocument doc = Pictures(4);
  doc.pictures[1].problem = doc.pictures[3].problem = "it is empty";
  EXPECT_EQ(PicturesLeftOut(doc), 2u);
}

}  // namespace
