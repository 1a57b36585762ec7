/*
 * Holds the command table and the menu layout, and derives the display texts from them. The menu
 * bar refers to commands by id only, so an item's text and shortcut are found through FindCommand.
 * Both tables are built on first use and stay unchanged until the program ends, so references and
 * pointers into them remain valid.
 */
#include "maker/Commands.h"

#include <cctype>

namespace maker {

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {IdNew, "&New", {'N', Ctrl}},
      {IdOpen, "&Open\u2026", {'O', Ctrl}},
      {IdAddPictures, "Add &pictures\u2026", {'P', Ctrl}},
      {IdAddFolder, "Add &folder\u2026", {'F', Ctrl}},
      {IdTryIt, "&Try it", {KeyF5, Plain}},
      {IdSave, "&Save screensaver", {'S', Ctrl}},
      {IdSaveAs, "Save screensaver &as\u2026", {KeyF12, Plain}},
      {IdSaveSetup, "Save Set&up file\u2026", {'S', Ctrl | Shift}},
      {IdExit, "E&xit", {KeyF4, Alt}},
      {IdUndo, "&Undo", {'Z', Ctrl}},
      {IdRedo, "&Redo", {'Y', Ctrl}},
      {IdDelete, "&Delete", {KeyDelete, Plain}, Scope::Storyboard},
      {IdMoveUp, "Move u&p", {KeyUp, Ctrl}, Scope::Storyboard},
      {IdMoveDown, "Move do&wn", {KeyDown, Ctrl}, Scope::Storyboard},
      {IdSortName, "Sort by &name", {}},
      {IdSortDate, "Sort by da&te taken", {}},
      {IdSelectAll, "Select &all", {'A', Ctrl}, Scope::Storyboard},
      {IdGettingStarted, "&Getting started", {KeyF1, Plain}},
      {IdAbout, "&About PicShow Maker", {}},
  };
  return commands;
}

// Searches the table in order and gives null for an id without an entry, which includes the
// separator IdNone and the ids from IdRecentFirst on.
const Command* FindCommand(int id) {
  for (const Command& command : Commands()) {
    if (command.id == id) return &command;
  }
  return nullptr;
}

const std::vector<Menu>& MenuBar() {
  static const std::vector<Menu> bar = {
      {"&File",
       {IdNew, IdOpen, IdAddPictures, IdAddFolder, IdNone, IdTryIt, IdSave, IdSaveAs, IdSaveSetup, IdNone,
        IdExit}},
      {"&Edit",
       {IdUndo, IdRedo, IdNone, IdDelete, IdMoveUp, IdMoveDown, IdNone, IdSortName, IdSortDate, IdNone,
        IdSelectAll}},
      {"&Help", {IdGettingStarted, IdAbout}},
  };
  return bar;
}

std::string ShortcutText(const Shortcut& shortcut) {
  if (shortcut.key == KeyNone) return "";
  std::string text;
  // The modifiers are added in a fixed order, whatever order the table combines them in: 'S' with
  // Ctrl | Shift gives "Ctrl+Shift+S".
  if (shortcut.modifiers & Ctrl) text += "Ctrl+";
  if (shortcut.modifiers & Shift) text += "Shift+";
  if (shortcut.modifiers & Alt) text += "Alt+";
  const int key = shortcut.key;
  // Function keys are numbered consecutively from F1 to F24: KeyF12 is 0x7B, and 0x7B - 0x70 + 1 =
  // 12.
  if (key >= KeyF1 && key < KeyF1 + 24) return text + "F" + std::to_string(key - KeyF1 + 1);
  switch (key) {
    case KeyUp: return text + "Up";
    case KeyDown: return text + "Down";
    case KeyDelete: return text + "Del";
  }
  // What remains is taken as a letter, whose key number is its own capital character.
  return text + static_cast<char>(key);
}

std::string MenuItemText(const char* text, const Shortcut& shortcut) {
  const std::string keys = ShortcutText(shortcut);
  return keys.empty() ? std::string(text) : std::string(text) + "\t" + keys;
}

char AccessKey(const std::string& text) {
  // Adding to i rather than subtracting from size() keeps an empty text from wrapping around, and
  // a '&' at the very end is passed over.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      // Skips the second '&' of a pair, so that it is not taken for the start of an access key.
      ++i;
      continue;
    }
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes of UTF-8 text can have as plain char.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

std::string PictureCount(size_t count) { return std::to_string(count) + (count == 1 ? " picture" : " pictures"); }

std::string PicturesAction(const char* verb, size_t count) { return std::string(verb) + " " + PictureCount(count); }

}  // namespace maker
