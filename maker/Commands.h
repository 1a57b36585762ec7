#pragma once
// PicShow Maker's commands in one table: each command's id, its menu text and its keyboard
// shortcut. The menus (with their shortcuts' names, "Ctrl+Shift+S") and the accelerator tables are
// both made from it, so a shortcut and the text naming it never disagree. Portable: texts are
// UTF-8, keys are the Windows virtual-key numbers spelt out here, so the table is checked natively.
#include <cstddef>
#include <string>
#include <vector>

namespace maker {

// Virtual-key numbers (the same values as Windows' VK_ constants; letters are their capitals).
enum Key : int {
  KeyNone = 0,
  KeyUp = 0x26,
  KeyDown = 0x28,
  KeyDelete = 0x2E,
  KeyF1 = 0x70,
  KeyF4 = 0x73,
  KeyF5 = 0x74,
  KeyF12 = 0x7B,
};

enum Modifier : unsigned { Plain = 0, Ctrl = 1, Shift = 2, Alt = 4 };

struct Shortcut {
  int key = KeyNone;  // KeyNone: the command has no shortcut
  unsigned modifiers = Plain;
  bool operator==(const Shortcut& other) const { return key == other.key && modifiers == other.modifiers; }
};

// Where a shortcut works: anywhere in the window, or only while the storyboard has the focus
// (its keys would otherwise take the keys of a text box or a list in the panel).
enum class Scope { Window, Storyboard };

enum CommandId : int {
  IdNone = 0,
  IdNew = 100, IdOpen, IdAddPictures, IdAddFolder, IdTryIt, IdSave, IdSaveAs, IdSaveSetup, IdExit,
  IdUndo, IdRedo, IdDelete, IdMoveUp, IdMoveDown, IdSortName, IdSortDate, IdSelectAll,
  IdGettingStarted, IdAbout,
  IdRecentFirst = 200,  // the recent shows, IdRecentFirst + 0 to RecentCount - 1
};

struct Command {
  int id;
  const char* text;  // the menu text, its access key after '&'
  Shortcut shortcut;
  Scope scope = Scope::Window;
};

// Every command that has a menu item or a shortcut.
const std::vector<Command>& Commands();
const Command* FindCommand(int id);

// The menu bar: each menu's title and its items' command ids in order (IdNone: a separator). The
// File menu's recent shows come before its last separator (see RecentFilesAt).
struct Menu {
  const char* title;
  std::vector<int> items;
};
const std::vector<Menu>& MenuBar();
// Where the recent shows go in the File menu: before this item (Exit's separator).
constexpr int RecentFilesBefore = IdExit;

// A shortcut as menus name it: "Ctrl+Shift+S", "F12", "Del", "Ctrl+Up"; empty for none.
std::string ShortcutText(const Shortcut& shortcut);
// A menu item's whole text: its own text, then a tab and its shortcut's name when it has one.
std::string MenuItemText(const char* text, const Shortcut& shortcut);

// The access key of a text: the letter after a single '&', in capitals ('&&' is a plain '&');
// 0 when it has none.
char AccessKey(const std::string& text);

// A number of pictures in words: "1 picture", "3 pictures".
std::string PictureCount(size_t count);
// The name of an edit of pictures for the Edit menu: "Delete 1 picture", "Add 3 pictures".
std::string PicturesAction(const char* verb, size_t count);

}  // namespace maker
