// PicShow Maker's command table, menus and panel: shortcuts and access keys that do not clash,
// the shortcuts' names in the menus, the recent shows' list, and the panel's rows reading and
// writing the show.
#include <gtest/gtest.h>

#include <maker/Commands.h>
#include <maker/PanelTable.h>
#include <maker/RecentFiles.h>
#include <package/Settings.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>

namespace {
using namespace maker;

// Fails naming each access key that two of the texts share, and each text without one.
void ExpectUniqueAccessKeys(const std::vector<std::string>& texts, const std::string& where) {
  // Maps each key to the text that took it first, so that a clash can name both texts.
  std::map<char, std::string> taken;
  for (const std::string& text : texts) {
    const char key = AccessKey(text);
    EXPECT_NE(key, 0) << where << ": \"" << text << "\" has no access key";
    // Without this, two texts lacking a key would also be reported as sharing one, since both give
    // 0.
    if (!key) continue;
    // emplace leaves an existing entry alone, so on a clash `found` points at the earlier text.
    const auto [found, added] = taken.emplace(key, text);
    EXPECT_TRUE(added) << where << ": \"" << text << "\" and \"" << found->second << "\" share Alt+" << key;
  }
}

TEST(MakerCommands, EveryShortcutIsUnique) {
  // Key and modifiers count together: Ctrl+S and Ctrl+Shift+S are two different shortcuts.
  std::set<std::pair<int, unsigned>> seen;
  for (const Command& command : Commands()) {
    if (command.shortcut.key == KeyNone) continue;
    EXPECT_TRUE(seen.emplace(command.shortcut.key, command.shortcut.modifiers).second)
        << command.text << " takes " << ShortcutText(command.shortcut) << " a second time";
  }
}

TEST(MakerCommands, EachMenuAndTheMenuBarHaveUniqueAccessKeys) {
  std::vector<std::string> titles;
  for (const Menu& menu : MenuBar()) {
    titles.push_back(menu.title);
    std::vector<std::string> texts;
    for (int id : menu.items) {
      // IdNone stands for no command, so it has no text to check.
      if (id == IdNone) continue;
      const Command* command = FindCommand(id);
      // An ASSERT, because the pointer is used on the next line and an EXPECT would go on into a
      // null one.
      ASSERT_NE(command, nullptr) << menu.title << " names command " << id;
      texts.push_back(command->text);
    }
    // Keys need to differ within one menu, not between menus; the titles are compared among
    // themselves after the loop.
    ExpectUniqueAccessKeys(texts, menu.title);
  }
  ExpectUniqueAccessKeys(titles, "the menu bar");
}

TEST(MakerCommands, ThePanelsAccessKeysLeaveTheMenuBarsAlone) {
  // Alt+letter in the window reaches a panel control or a menu; none may do both.
  std::vector<std::string> texts;
  for (const Menu& menu : MenuBar()) texts.push_back(menu.title);
  for (const PanelRow& row : PanelRows()) {
    // These kinds of row are left out because the check also fails a text without an access key,
    // which they may lack. A row of any other kind must have a key.
    if (row.kind != RowKind::Heading && row.kind != RowKind::Info && row.kind != RowKind::Preview &&
        row.kind != RowKind::Sample) {
      texts.push_back(row.label);
    }
  }
  ExpectUniqueAccessKeys(texts, "the panel and the menu bar");
}

TEST(MakerCommands, EveryCommandIsInAMenu) {
  std::set<int> inMenus;
  // Gathers the ids of all menus in one set, so a command may stand in several menus. The opposite
  // direction, that a menu's ids name real commands, is checked by the access key test above.
  for (const Menu& menu : MenuBar()) inMenus.insert(menu.items.begin(), menu.items.end());
  for (const Command& command : Commands()) EXPECT_TRUE(inMenus.count(command.id)) << command.text;
}

TEST(MakerCommands, MenusNameShortcutsAsWindowsProgramsDo) {
  const std::pair<Shortcut, const char*> cases[] = {
      {{'S', Ctrl | Shift}, "Ctrl+Shift+S"}, {{KeyF12, Plain}, "F12"}, {{KeyF1, Plain}, "F1"},
      {{KeyDelete, Plain}, "Del"},           {{KeyUp, Ctrl}, "Ctrl+Up"}, {{KeyF4, Alt}, "Alt+F4"},
      {{}, ""},
  };
  for (const auto& [shortcut, text] : cases) EXPECT_EQ(ShortcutText(shortcut), text);
  // A tab parts the text from its shortcut, which Windows menus draw in a column of its own. With
  // no shortcut there is no tab either.
  EXPECT_EQ(MenuItemText("&Open\u2026", {'O', Ctrl}), "&Open\u2026\tCtrl+O");
  EXPECT_EQ(MenuItemText("Sort by &name", {}), "Sort by &name");
}

TEST(MakerCommands, AccessKeyIsTheLetterAfterASingleAmpersand) {
  // The key comes back as a capital whatever the text has, so "&Save" and "&send" count as the
  // same key.
  EXPECT_EQ(AccessKey("Save Set&up file"), 'U');
  // A doubled ampersand is a literal one, and both its characters have to be skipped: otherwise
  // the second would make a key of what follows.
  EXPECT_EQ(AccessKey("Tom && &Jerry"), 'J');
  EXPECT_EQ(AccessKey("Tom && Jerry"), 0);
  EXPECT_EQ(AccessKey("Box width:"), 0);
}

TEST(MakerCommands, EditsOfPicturesAreNamedWithTheirCount) {
  EXPECT_EQ(PicturesAction("Delete", 1), "Delete 1 picture");
  EXPECT_EQ(PicturesAction("Add", 49), "Add 49 pictures");
  EXPECT_EQ(PictureCount(0), "0 pictures");
}

TEST(MakerRecentFiles, TheNewestComesFirstOnceAndEightStay) {
  std::vector<std::wstring> recent;
  for (int n = 0; n < 10; ++n) recent = WithRecent(recent, L"C:\\shows\\" + std::to_wstring(n) + L".scr");
  // An ASSERT, since front() and back() on an empty list are undefined. Of 0 to 9 the last eight
  // stay, 9 down to 2; 0 and 1 have dropped off the end.
  ASSERT_EQ(recent.size(), RecentCount);
  EXPECT_EQ(recent.front(), L"C:\\shows\\9.scr");
  EXPECT_EQ(recent.back(), L"C:\\shows\\2.scr");
  // The same file again, in other capitals, moves to the top instead of coming twice.
  recent = WithRecent(recent, L"c:\\SHOWS\\5.scr");
  EXPECT_EQ(recent.size(), RecentCount);
  EXPECT_EQ(recent.front(), L"c:\\SHOWS\\5.scr");
  // The old spelling is gone and the new one kept. As one entry replaced another, nothing was
  // pushed out and 2.scr is still last.
  EXPECT_EQ(std::count(recent.begin(), recent.end(), L"C:\\shows\\5.scr"), 0);
  EXPECT_EQ(recent.back(), L"C:\\shows\\2.scr");
}

TEST(MakerRecentFiles, MenuTextsAreNumberedFileNames) {
  // The position counts from 0 and the number shown from 1. The ampersand makes the digit the
  // access key, so one in the file name must be doubled to show as itself.
  EXPECT_EQ(RecentMenuText(0, L"C:\\shows\\Family.scr"), L"&1 Family.scr");
  EXPECT_EQ(RecentMenuText(7, L"D:\\Tom & Jerry.scr"), L"&8 Tom && Jerry.scr");
}

TEST(MakerPanel, RowsWriteWhatTheyReadBack) {
  ShowSettings show;
  ShowPicture picture;
  struct Case {
    int id;
    // Text rows use `text` with index -1; rows with a list use the index and leave the text empty.
    PanelValue value;
  };
  const Case cases[] = {
      {IdCaption, {"Beach day", -1}}, {IdWait, {"", 7}},       {IdPlacement, {"", 2}},
      {IdEffect, {"", 41}},           {IdTopCaption, {"Family", -1}}, {IdShrink, {"", 3}},
      {IdCodePage, {"", 8}},          {IdSetupTitle, {"Our summer", -1}},
      {IdScreens, {"", 2}},
      {IdMotion, {"", 4}},            {IdShowMotion, {"", 2}},       {IdRandomOrder, {"", 1}},
  };
  // All cases write into the same show and picture, so the checks after the loop see the values
  // together, and a row that overwrote another's field would show there.
  for (const Case& c : cases) {
    const PanelRow* row = FindRow(c.id);
    ASSERT_NE(row, nullptr) << c.id;
    // `write` can be null, so it is checked before the call.
    ASSERT_NE(row->write, nullptr) << row->label;
    row->write(c.value, show, picture);
    const PanelValue read = row->read(show, picture);
    EXPECT_EQ(read.text, c.value.text) << row->label;
    EXPECT_EQ(read.index, c.value.index) << row->label;
    if (row->choices) {
      // The cast turns -1 into a huge number, so a row with a list also fails here if its case has
      // no real index.
      EXPECT_LT(static_cast<size_t>(c.value.index), row->choices().size()) << row->label;
    }
  }
  // Reading back what was written would also pass if both directions used the same wrong table, so
  // these lines pin the stored values: the list's third placement is Centred, its ninth code page
  // is 949.
  EXPECT_EQ(picture.placement, Placement::Centred);
  EXPECT_EQ(show.fitWidth, 0);
  EXPECT_EQ(show.codePage, 949);
  EXPECT_EQ(show.monitors, MonitorMode::Match);
  EXPECT_EQ(picture.motion, std::optional<PictureMotion>(PictureMotion::KenBurns));
  EXPECT_EQ(show.motion, PictureMotion::Pan);
  EXPECT_EQ(show.order, PlayOrder::Shuffle);
  // No case wrote a box width, so the row shows the one that comes with the Centred placement
  // written above.
  EXPECT_EQ(FindRow(IdBoxWidth)->read(show, picture).text, "4 (follows the placement)");
}

TEST(MakerPanel, CaptionStyleRowsWriteTheKeysAsTheEngineReadsThem) {
  ShowSettings show;
  ShowPicture picture;
  EXPECT_EQ(FindRow(IdCaptionColor)->read(show, picture).text, "White\u2026");
  // The row reads as a position in the list, so the size is looked up there; at() throws if the
  // row gives -1.
  EXPECT_EQ(CaptionSizeChoices().at(static_cast<size_t>(FindRow(IdCaptionSize)->read(show, picture).index)), "24");
  EXPECT_EQ(FindRow(IdCaptionShadow)->read(show, picture).index, 1);
  FindRow(IdCaptionShadow)->write(PanelValue{"", 0}, show, picture);
  FindRow(IdCaptionSize)->write(PanelValue{"", 0}, show, picture);
  FindRow(IdCaptionFont)->write(PanelValue{"Verdana", -1}, show, picture);
  // The keys stand in the order colour, size, font, shadow. Index 0 emptied the size and the
  // shadow, while the colour, not written here, keeps the new show's white.
  EXPECT_EQ(show.captionStyle, (CaptionStyleKeys{"clWhite", "", "Verdana", ""}));
  EXPECT_EQ(FindRow(IdCaptionShadow)->read(show, picture).index, 0);
  EXPECT_EQ(FindRow(IdCaptionSize)->read(show, picture).index, 0);
  EXPECT_EQ(FindRow(IdCaptionFont)->read(show, picture).text, "Verdana");
  // An opened show's plain captions and a size the list does not offer.
  show.captionStyle = CaptionStyleKeys{"", "37", "", ""};
  EXPECT_EQ(FindRow(IdCaptionColor)->read(show, picture).text, "Standard\u2026");
  EXPECT_EQ(FindRow(IdCaptionSize)->read(show, picture).index, -1);
  // Every size offered is one the engine takes.
  for (const std::string& size : CaptionSizeChoices()) {
    // The empty entry, first in the list, stands for no size key at all, so there is nothing to
    // parse.
    if (!size.empty()) {
      EXPECT_TRUE(ParseCaptionSize(size)) << size;
    }
  }
  for (int id : {IdCaptionFont, IdCaptionSize, IdCaptionColor, IdCaptionShadow}) EXPECT_TRUE(IsCaptionStyleRow(id));
  EXPECT_FALSE(IsCaptionStyleRow(IdCaptionSample));
}

TEST(MakerPanel, MotionRowsOfferTheShowsDefaultAndEveryMoveTheEngineKnows) {
  // Each choice of a picture's list, the MOTION its section gets, and the show's list.
  struct Case {
    const char* text;
    const char* key;  // "<none>": the picture follows the show's
  };
  const Case cases[] = {{"Show's default", "<none>"}, {"None", "none"}, {"Zoom", "zoom"}, {"Pan", "pan"},
                        {"Ken Burns", "kenburns"}};
  const PanelRow* row = FindRow(IdMotion);
  ASSERT_EQ(row->choices().size(), std::size(cases));
  ShowSettings show;
  ShowPicture picture;
  EXPECT_EQ(row->read(show, picture).index, 0);  // a new picture moves as the show does
  // Runs backwards so that index 0 is written last, over a picture that has a motion: it must
  // clear it. Going forwards, the motion would still be unset at that point and the check would
  // prove nothing.
  for (int i = static_cast<int>(std::size(cases)) - 1; i >= 0; --i) {
    const Case& c = cases[i];
    EXPECT_EQ(row->choices()[static_cast<size_t>(i)], c.text);
    row->write(PanelValue{"", i}, show, picture);
    EXPECT_EQ(picture.motion ? MotionValue(*picture.motion) : "<none>", std::string(c.key)) << c.text;
    EXPECT_EQ(ParseMotion(c.key), picture.motion.value_or(PictureMotion::None)) << c.text;
    if (i > 0) {
      // The show's list has no "Show's default", so its entries stand one place earlier: Zoom is 2
      // in the picture's list and 1 in the show's.
      EXPECT_EQ(FindRow(IdShowMotion)->choices()[static_cast<size_t>(i - 1)], c.text);
    }
  }
  EXPECT_EQ(FindRow(IdShowMotion)->choices().size(), std::size(cases) - 1);
  EXPECT_EQ(FindRow(IdShowMotion)->read(show, picture).index, 0);  // a new show's pictures stand still
  EXPECT_EQ(FindRow(IdRandomOrder)->read(show, picture).index, 0);
  // Shuffle goes in first, because a new show already reads as 0 and writing 0 alone would change
  // nothing.
  FindRow(IdRandomOrder)->write(PanelValue{"", 1}, show, picture);
  FindRow(IdRandomOrder)->write(PanelValue{"", 0}, show, picture);
  EXPECT_EQ(show.order, PlayOrder::PlayList);
}

TEST(MakerPanel, ButtonsNameTheFileTheShowCarries) {
  ShowSettings show;
  const ShowPicture none;
  EXPECT_EQ(FindRow(IdMusic)->read(show, none).text, "None\u2026");
  show.music = FilePart{fs::path("/music/Waves.mp3")};
  // The button shows the file's name without its folder; the ellipsis is there with or without a
  // file.
  EXPECT_EQ(FindRow(IdMusic)->read(show, none).text, "Waves.mp3\u2026");
  EXPECT_EQ(FindRow(IdBackground)->read(show, none).text, "Black\u2026");
}

TEST(MakerPanel, AListShowsNoChoiceForAValueItDoesNotOffer) {
  ShowSettings show;
  // Neither value is in its list. Index -1 selects nothing, where any other index would show the
  // user a setting the show doesn't have.
  show.fitWidth = 1234;
  show.codePage = 437;
  EXPECT_EQ(FindRow(IdShrink)->read(show, ShowPicture{}).index, -1);
  EXPECT_EQ(FindRow(IdCodePage)->read(show, ShowPicture{}).index, -1);
}

}  // namespace

namespace {

TEST(MakerPanel, UnwritableCaptionCharactersAreNamedOnce) {
  // The first character comes twice but is named once, and the names follow the order of first
  // appearance. The space between them can be written and isn't listed.
  EXPECT_EQ(UnwritableText("\uc0ac\uc9c4 \uc0ac", 1252),
            "\u201C\uc0ac\u201D, \u201C\uc9c4\u201D cannot be written in code page 1252");
  // 65001 is UTF-8, which can hold both characters, so there is nothing to report and the text is
  // empty.
  EXPECT_EQ(UnwritableText("\uc0ac\uc9c4", 65001), "");
  EXPECT_EQ(UnwritableText("Caf\u00e9", 1252), "");
}

}  // namespace
