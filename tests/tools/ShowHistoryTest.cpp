// Undo and redo over PicShow Maker's document: every kind of edit taken back and done again
// exactly, typing in one box as one step, the unsaved mark across undo and save, the depth.
#include "ShowHistory.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// Makes one picture per character, in order: "AB" gives A with /photos/A.jpg, then B with
// /photos/B.jpg. The other fields keep their defaults, so captions start empty.
ShowDocument Letters(const std::string& letters) {
  ShowDocument doc;
  for (char letter : letters) {
    ShowPicture picture;
    picture.name = std::string(1, letter);
    picture.source.file = fs::path("/photos") / (picture.name + ".jpg");
    doc.pictures.push_back(picture);
  }
  return doc;
}

// Everything a save writes or the window shows of the document, as one text to compare.
std::string Describe(const ShowState& state) {
  // Fields are joined with "|" and pictures closed with ";", in document order, so a move or a
  // sort shows up as a different order of names. A picture with no motion of its own prints
  // "show's", which keeps it apart from one set to the same motion as the show.
  std::string text;
  for (const ShowPicture& p : state.doc.pictures) {
    text += p.name + "|" + p.caption + "|" + std::to_string(p.wait) + "|" + std::to_string(int(p.placement)) + "|" +
            std::to_string(p.effect) + "|" + (p.motion ? MotionValue(*p.motion) : "show's") + ";";
  }
  const ShowSettings& s = state.doc.show;
  text += s.caption + "|" + s.background + "|" + std::to_string(s.fitWidth) + "|" + std::to_string(s.codePage) + "|" +
          s.music.file.string() + "|" + s.setupTitle + "|" + s.setupLogo.file.string() + "|" + MotionValue(s.motion) +
          "|" + std::to_string(int(s.order)) + "|sel";
  // The selection is part of the text, so an undo that brought back the pictures but not the
  // selected positions would fail the comparison. Positions 1 and 3 end the text with "sel 1 3".
  for (size_t i : state.selection) text += " " + std::to_string(i);
  return text;
}

// The name is given to Record and then expected back from UndoName and RedoName. The edit must
// change something Describe prints, or the test stops at its ASSERT_NE.
struct EditCase {
  const char* name;
  std::function<void(ShowState&)> edit;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EditCase. A failing case is then shown by its name.
void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class UndoEachEdit : public testing::TestWithParam<EditCase> {};

TEST_P(UndoEachEdit, TakesItBackExactlyAndDoesItAgain) {
  ShowHistory history;
  // Five pictures with B and D selected, positions 1 and 3 counted from zero.
  ShowState state{Letters("ABCDE"), {1, 3}};
  const std::string before = Describe(state);
  // Record comes before the edit: the state passed here is the one Undo has to give back.
  history.Record(state, GetParam().name);
  GetParam().edit(state);
  const std::string after = Describe(state);
  ASSERT_NE(before, after) << "the edit changed nothing";
  EXPECT_TRUE(history.Modified());
  EXPECT_EQ(history.UndoName(), GetParam().name);

  // Undo is handed the present state because Record never saw it; that is what Redo returns later.
  state = history.Undo(state);
  EXPECT_EQ(Describe(state), before);
  // MarkSaved was never called, so a new history counts its starting state as saved.
  EXPECT_FALSE(history.Modified());
  EXPECT_EQ(history.RedoName(), GetParam().name);
  state = history.Redo(state);
  EXPECT_EQ(Describe(state), after);
  EXPECT_TRUE(history.Modified());
}

INSTANTIATE_TEST_SUITE_P(ShowHistory, UndoEachEdit, testing::Values(
    EditCase{"Add 1 picture", [](ShowState& s) { s.doc.pictures.push_back(Letters("F").pictures[0]); }},
    EditCase{"Delete 2 pictures", [](ShowState& s) { RemovePictures(s.doc, s.selection), s.selection.clear(); }},
    EditCase{"Move", [](ShowState& s) { s.selection = MovePictures(s.doc, s.selection, 0); }},
    EditCase{"Move up", [](ShowState& s) { s.selection = NudgePictures(s.doc, s.selection, -1); }},
    EditCase{"Sort by name", [](ShowState& s) {
      // Letters already come in file name order, so without this change the sort would move
      // nothing and the case would fail as an edit without effect.
      s.doc.pictures[0].source.file = "/photos/Z.jpg";  // A's file is now named last
      SortPictures(s.doc, SortOrder::Name);
    }},
    EditCase{"Caption", [](ShowState& s) { ChangePictures(s.doc, s.selection, [](ShowPicture& p) { p.caption = "Seoul"; }); }},
    EditCase{"Display time", [](ShowState& s) { ChangePictures(s.doc, s.selection, [](ShowPicture& p) { p.wait = 9; }); }},
    EditCase{"Placement", [](ShowState& s) { ChangePictures(s.doc, s.selection, [](ShowPicture& p) { p.placement = Placement::Fill; }); }},
    EditCase{"Effect", [](ShowState& s) { ChangePictures(s.doc, s.selection, [](ShowPicture& p) { p.effect = 22; }); }},
    EditCase{"Motion", [](ShowState& s) {
      ChangePictures(s.doc, s.selection, [](ShowPicture& p) { p.motion = PictureMotion::None; });
    }},
    EditCase{"Default motion", [](ShowState& s) { s.doc.show.motion = PictureMotion::Pan; }},
    EditCase{"Random order", [](ShowState& s) { s.doc.show.order = PlayOrder::Shuffle; }},
    EditCase{"Top caption", [](ShowState& s) { s.doc.show.caption = "Family"; }},
    EditCase{"Background", [](ShowState& s) { s.doc.show.background = "$00336699"; }},
    EditCase{"Shrink to", [](ShowState& s) { s.doc.show.fitWidth = 1920; }},
    EditCase{"Code page", [](ShowState& s) { s.doc.show.codePage = 949; }},
    EditCase{"Music", [](ShowState& s) { s.doc.show.music = FilePart{"/music/song.mp3"}; }},
    EditCase{"Setup title", [](ShowState& s) { s.doc.show.setupTitle = "Family 2026"; }},
    EditCase{"Setup logo", [](ShowState& s) { s.doc.show.setupLogo = FilePart{"/photos/logo.png"}; }}));

TEST(ShowHistory, TypingInOneBoxIsOneStepUntilTheMergeEnds) {
  ShowHistory history;
  ShowState state{Letters("AB"), {0}};
  for (const char* text : {"S", "Se", "Seo", "Seoul"}) {
    // The third argument is the merge key. The first call keeps the empty caption; the next three
    // carry the same key and add no step.
    history.Record(state, "Caption", "caption 0");
    state.doc.pictures[0].caption = text;
  }
  history.EndMerge();  // the box lost the focus
  // Same key as before, but EndMerge came between, so this starts a second step, holding "Seoul".
  history.Record(state, "Caption", "caption 0");
  state.doc.pictures[0].caption = "Seoul!";
  history.Record(state, "Top caption", "top caption");
  state.doc.show.caption = "Trip";

  state = history.Undo(state);
  EXPECT_EQ(state.doc.show.caption, "");
  state = history.Undo(state);
  EXPECT_EQ(state.doc.pictures[0].caption, "Seoul");
  state = history.Undo(state);
  // One undo goes from "Seoul" straight to the empty caption, past "Seo", "Se" and "S".
  EXPECT_EQ(state.doc.pictures[0].caption, "");
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.Modified());
}

TEST(ShowHistory, TheUnsavedMarkFollowsTheSavedStateThroughUndoAndRedo) {
  ShowHistory history;
  ShowState state{Letters("ABC"), {}};
  history.Record(state, "Delete 1 picture");
  RemovePictures(state.doc, {0});
  // The saved point now lies one step after the start, so undoing moves away from it and redoing
  // returns to it.
  history.MarkSaved();
  EXPECT_FALSE(history.Modified());
  state = history.Undo(state);
  EXPECT_TRUE(history.Modified()) << "the file holds two pictures, the window three";
  state = history.Redo(state);
  EXPECT_FALSE(history.Modified());
  // Typing after a save starts a new step even in the same box, so the saved state stays one.
  history.Record(state, "Caption", "caption 0");
  state.doc.pictures[0].caption = "x";
  history.MarkSaved();
  history.Record(state, "Caption", "caption 0");
  state.doc.pictures[0].caption = "xy";
  state = history.Undo(state);
  EXPECT_EQ(state.doc.pictures[0].caption, "x");
  EXPECT_FALSE(history.Modified());
  // A new edit after an undo drops what could have been redone.
  history.Record(state, "Top caption");
  state.doc.show.caption = "Trip";
  EXPECT_FALSE(history.CanRedo());
  history.Clear();
  EXPECT_FALSE(history.CanUndo());
  // Clear also takes the present state as the saved one, although "Trip" was set after the last
  // MarkSaved.
  EXPECT_FALSE(history.Modified());
}

TEST(ShowHistory, KeepsTheNewestStepsUpToItsDepth) {
  ShowHistory history(100);
  ShowState state{Letters("A"), {}};
  for (int i = 1; i <= 150; ++i) {
    // Step i holds the caption from before edit i, so step 51 holds "50". With a depth of 100,
    // steps 51 to 150 remain.
    history.Record(state, "Caption " + std::to_string(i));
    state.doc.pictures[0].caption = std::to_string(i);
  }
  int undone = 0;
  while (history.CanUndo()) state = history.Undo(state), ++undone;
  EXPECT_EQ(undone, 100);
  EXPECT_EQ(state.doc.pictures[0].caption, "50");
  // The state that counted as saved was dropped with the oldest steps, so undoing all that is left
  // still ends in a modified document.
  EXPECT_TRUE(history.Modified());
}

}  // namespace
