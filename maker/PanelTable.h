#pragma once
// The rows of PicShow Maker's right panel in one table: each row's label (with its access key),
// the kind of control it shows, its control id, how the control's value is read from the show
// and written back into it, and the name of that edit for Undo. The panel window makes, lays out,
// fills and applies its controls from this table alone. Portable (texts UTF-8), so the labels and
// the reading and writing are checked natively.
#include <builder/ShowDocument.h>

#include <string>
#include <vector>

namespace maker {

enum class RowKind {
  Heading,  // a line of text over a group of rows
  Text,     // a label and a text box
  Choice,   // a label and a drop-down list
  Button,   // a label and a button that opens a dialog or a menu
  Info,     // a label and a text that follows other settings
  Preview,  // the effect preview
  Play,     // the button that plays the preview
  Check,    // a check box (its label is its text); the value's index is 1 when ticked
  Sample,   // the sample of the captions' style
};

enum PanelId : int {
  IdCaption = 1000, IdWait, IdPlacement, IdEffect, IdBoxWidth, IdPreview, IdPlay,
  IdTopCaption, IdBackground, IdShrink, IdCodePage, IdMusic, IdSetupTitle, IdLogo,
  IdScreens,

  IdCaptionFont, IdCaptionSize, IdCaptionColor, IdCaptionShadow, IdCaptionSample,
  IdMotion, IdShowMotion, IdRandomOrder,
  LabelIdOffset = 100,  // a row's label has the row's id plus this
  MarkIdOffset = 200,   // the warning sign beside a caption's label, the row's id plus this
};

// A control's value: the text of a text box or button, the index of a list's choice (-1: none).
struct PanelValue {
  std::string text;
  int index = -1;
};

struct PanelRow {
  const char* label;  // a heading's text, or the label before the control (the Play button's text)
  RowKind kind;
  int id;            // 0 for a heading
  bool picture;      // the row shows the first selected picture's setting and changes every
                     // selected picture; otherwise the show's
  const char* action;  // the edit's name for the Edit menu ("Edit caption"); null: not edited here
  bool marked = false;  // a caption: marked when its characters do not fit the code page
  std::vector<std::string> (*choices)() = nullptr;  // a Choice row's items
  PanelValue (*read)(const ShowSettings&, const ShowPicture&) = nullptr;
  void (*write)(const PanelValue&, ShowSettings&, ShowPicture&) = nullptr;
};

// The panel's rows from top to bottom (the order of the Tab key too).
const std::vector<PanelRow>& PanelRows();
const PanelRow* FindRow(int id);

// The choices of the Shrink to and Code page lists, in their order.
struct ShrinkChoice {
  const char* text;
  int width, height;
};
const std::vector<ShrinkChoice>& ShrinkChoices();
struct CodePageChoice {
  int codePage;
  const char* text;
};
const std::vector<CodePageChoice>& CodePageChoices();
// The Caption size list's values (CAPTIONSIZE as written; the first, empty, is the plain size).
const std::vector<std::string>& CaptionSizeChoices();
// Whether a row sets the captions' style (its sample follows).
bool IsCaptionStyleRow(int id);


}  // namespace maker
