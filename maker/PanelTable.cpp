/*
 * Describes an editing panel as a table in which each row with a setting has a small function that
 * reads it into a PanelValue, and most of those also have one that writes it back. For a list, the
 * value is the position of the chosen item, so the item texts, the read function and the write
 * function must agree on one order. Some lists use the setting's own number as that position;
 * others look the setting up in a shared table of choices, which also supplies the texts. The
 * tables are built on first use and then kept, so references and row pointers handed out stay
 * valid.
 */
#include "maker/PanelTable.h"

#include <effects/FxNames.h>
#include <package/Settings.h>

#include <algorithm>

#include "maker/ColorName.h"

namespace maker {
namespace {

// The list position is cast to Placement and back without a lookup, so these texts must stand in
// the order of that enum's values.
const char* const kPlacements[] = {"Fit", "Fill", "Centred", "Stretched"};

// The position is the picture's wait value itself, with no lookup between them. Position 0 must
// therefore stay the "Until the show ends" item, and the loop includes MaxWait, which gives
// MaxWait + 1 items.
std::vector<std::string> WaitChoices() {
  std::vector<std::string> items;
  for (int units = 0; units <= MaxWait; ++units) {
    items.push_back(units == 0 ? std::string("Until the show ends")
                               : std::to_string(SecondsFromWait(units)) + " seconds");
  }
  return items;
}

std::vector<std::string> PlacementChoices() { return {std::begin(kPlacements), std::end(kPlacements)}; }

// The position is the effect's number: "Random" takes 0, so effect 5 stands at position 5 and its
// text starts with "5".
std::vector<std::string> EffectChoices() {
  std::vector<std::string> items{"Random"};
  for (int n = 1; n <= LastEffect; ++n) items.push_back(std::to_string(n) + " \u2014 " + FxEffectName(n));
  return items;
}

// Keeps the order of ShrinkChoices, because the row's read and write functions use the position as
// an index into that same table.
std::vector<std::string> ShrinkTexts() {
  std::vector<std::string> items;
  for (const ShrinkChoice& s : ShrinkChoices()) items.push_back(s.text);
  return items;
}

// One text for each entry of CodePageChoices in the same order, so a position found in one is
// valid in the other.
std::vector<std::string> CodePageTexts() {
  std::vector<std::string> items;
  for (const CodePageChoice& c : CodePageChoices()) items.push_back(c.text);
  return items;
}

// The Screens list, in the order of MonitorMode.
std::vector<std::string> ScreenTexts() {
  std::vector<std::string> items;
  // Positions are cast straight to MonitorMode, so a mode added to the enum needs its place here
  // too, or its position would name no item.
  for (MonitorMode mode : {MonitorMode::Primary, MonitorMode::Each, MonitorMode::Match}) {
    items.push_back(ScreensText(mode));
  }
  return items;
}

// The show's Motion list, in the order of PictureMotion; a picture's list starts with the show's.
std::vector<std::string> MotionTexts() {
  std::vector<std::string> items;
  // Writing looks the position up in kPictureMotions while reading casts the motion to its number,
  // so both agree only while the array follows the enum's values from 0.
  for (PictureMotion motion : kPictureMotions) items.push_back(MotionText(motion));
  return items;
}

// The extra first item stands for a picture without a motion of its own and moves each motion one
// place down. The picture's Motion row adds and subtracts that 1.
std::vector<std::string> PictureMotionTexts() {
  std::vector<std::string> items = MotionTexts();
  items.insert(items.begin(), "Show's default");
  return items;
}

// The empty size, which stands for the plain one, gets a readable text here. The order stays that
// of CaptionSizeChoices, which the row searches.
std::vector<std::string> CaptionSizeTexts() {
  std::vector<std::string> items;
  for (const std::string& size : CaptionSizeChoices()) {
    items.push_back(size.empty() ? "Standard (13 pixels)" : size + " pixels");
  }
  return items;
}

// For text boxes, buttons and info rows; the index stays -1, as no list item is meant.
PanelValue Text(std::string text) { return PanelValue{std::move(text), -1}; }
PanelValue Index(int index) { return PanelValue{"", index}; }

// A file the show carries, as its button names it: the file's name, or what stands in for none;
// a part of an opened show by the show's file ("Music from Family.scr").
PanelValue FileButton(const FilePart& file, const char* none, const char* part = "") {
  if (file.Empty()) return Text(std::string(none) + "\u2026");
  const std::string name = PathToUtf8(file.file.filename());
  // A file that is used whole shows its bare name; only a part cut from a show file gets the
  // prefix, since the name is then the show's.
  return Text((file.whole ? name : part + name) + "\u2026");
}

// The music's button: what it is and how long it plays ("Music from Family.scr \u2014 MP3, 0:24").
// Reading the sound takes a moment, so the last answer is kept until the music changes.
PanelValue MusicButton(const ShowSettings& show) {
  // The empty starting values already fit a show without music, so the first call for such a show
  // needs no reading.
  static FilePart known;
  static std::string summary;
  const FilePart& music = show.music;
  // The path alone is not enough: two pieces of music inside the same show file differ only in
  // offset or length.
  if (music.file != known.file || music.whole != known.whole || music.offset != known.offset ||
      music.length != known.length) {
    known = music;
    summary = music.Empty() ? "" : MusicSummary(show);
  }
  PanelValue value = FileButton(music, "None", "Music from ");
  // The ellipsis that FileButton puts last takes three bytes in UTF-8, hence the 3. With no music
  // the summary is empty and the button stays at "None" and its ellipsis.
  if (!summary.empty()) value.text.insert(value.text.size() - 3, " \u2014 " + summary);  // before the "…"
  return value;
}

}  // namespace

// Width and height 0 stand for keeping the original size. Reordering the entries is harmless to a
// show, which stores the two numbers and not the position.
const std::vector<ShrinkChoice>& ShrinkChoices() {
  static const std::vector<ShrinkChoice> choices = {{"3840 \u00d7 2160 (4K)", 3840, 2160},
                                                    {"2560 \u00d7 1440", 2560, 1440},
                                                    {"1920 \u00d7 1080", 1920, 1080},
                                                    {"Keep original size", 0, 0}};
  return choices;
}

const std::vector<CodePageChoice>& CodePageChoices() {
  static const std::vector<CodePageChoice> choices = {
      {65001, "UTF-8 (any script)"}, {1252, "1252 Western European"}, {1250, "1250 Central European"},
      {1251, "1251 Cyrillic"},       {1253, "1253 Greek"},            {1254, "1254 Turkish"},
      {932, "932 Japanese"},         {936, "936 Chinese (Simplified)"}, {949, "949 Korean"},
      {950, "950 Chinese (Traditional)"}};
  return choices;
}

// The sizes are strings because the caption style holds its size as text, and they are compared as
// text.
const std::vector<std::string>& CaptionSizeChoices() {
  static const std::vector<std::string> sizes = {"", "16", "20", "24", "28", "32", "40", "48", "64", "80", "100"};
  return sizes;
}

// Relies on the font, size, colour and shadow ids being consecutive in PanelId, 1015 to 1018. The
// sample's id, 1019, comes right after and is left out; an id inserted between them would count as
// a style row.
bool IsCaptionStyleRow(int id) { return id >= IdCaptionFont && id <= IdCaptionShadow; }

const std::vector<PanelRow>& PanelRows() {
  using S = ShowSettings;
  using P = ShowPicture;
  // Each entry follows the field order of PanelRow, and fields left off the end keep their
  // defaults. A row without a write function, such as a button, is only displayed through this
  // table. The lambdas must capture nothing, as they are stored as plain function pointers.
  static const std::vector<PanelRow> rows = {
      {"Picture", RowKind::Heading, 0, true, nullptr},
      {"&Caption:", RowKind::Text, IdCaption, true, "Edit caption", true, nullptr,
       [](const S&, const P& p) { return Text(p.caption); },
       [](const PanelValue& v, S&, P& p) { p.caption = v.text; }},
      {"&Display time:", RowKind::Choice, IdWait, true, "Change display time", false, WaitChoices,
       [](const S&, const P& p) { return Index(p.wait); },
       [](const PanelValue& v, S&, P& p) { p.wait = v.index; }},
      {"Pl&acement:", RowKind::Choice, IdPlacement, true, "Change placement", false, PlacementChoices,
       [](const S&, const P& p) { return Index(static_cast<int>(p.placement)); },
       [](const PanelValue& v, S&, P& p) { p.placement = static_cast<Placement>(v.index); }},
      {"Effec&t:", RowKind::Choice, IdEffect, true, "Change effect", false, EffectChoices,
       [](const S&, const P& p) { return Index(p.effect); },
       [](const PanelValue& v, S&, P& p) { p.effect = v.index; }},
      // The engine plays an effect with the box width its placement gives; no setting chooses it.
      {"Box width:", RowKind::Info, IdBoxWidth, true, nullptr, false, nullptr,
       [](const S&, const P& p) { return Text(std::to_string(BoxWidthOf(p.placement)) + " (follows the placement)"); }},
      {"", RowKind::Preview, IdPreview, true, nullptr},
      {"&Play", RowKind::Play, IdPlay, true, nullptr},
      // After the preview, so that the rows above keep their places.
      {"Mot&ion:", RowKind::Choice, IdMotion, true, "Change motion", false, PictureMotionTexts,
       [](const S&, const P& p) { return Index(p.motion ? 1 + static_cast<int>(*p.motion) : 0); },
       [](const PanelValue& v, S&, P& p) {
         // Cleared first, so that position 0 leaves the picture following the show's motion.
         p.motion.reset();
         // Undoes the shift made by the extra first item: position 3 takes kPictureMotions[2],
         // which reads back as 1 + 2 = 3.
         if (v.index > 0) p.motion = kPictureMotions[v.index - 1];
       }},
      {"Show", RowKind::Heading, 0, false, nullptr},
      {"T&op caption:", RowKind::Text, IdTopCaption, false, "Edit top caption", true, nullptr,
       [](const S& s, const P&) { return Text(s.caption); },
       [](const PanelValue& v, S& s, P&) { s.caption = v.text; }},
      {"&Background:", RowKind::Button, IdBackground, false, "Change background", false, nullptr,
       [](const S& s, const P&) { return Text(ReadableColorName(s.background) + "\u2026"); }},
      {"Caption fo&nt:", RowKind::Text, IdCaptionFont, false, "Change caption font", false, nullptr,
       [](const S& s, const P&) { return Text(s.captionStyle.font); },
       [](const PanelValue& v, S& s, P&) { s.captionStyle.font = v.text; }},
      {"Caption si&ze:", RowKind::Choice, IdCaptionSize, false, "Change caption size", false, CaptionSizeTexts,
       [](const S& s, const P&) {
         const auto& sizes = CaptionSizeChoices();
         // An exact text match: "20" gives position 2, while a size outside the list, such as
         // "18", gives -1 and no choice is shown.
         const auto found = std::find(sizes.begin(), sizes.end(), s.captionStyle.size);
         return Index(found == sizes.end() ? -1 : static_cast<int>(found - sizes.begin()));
       },
       [](const PanelValue& v, S& s, P&) { s.captionStyle.size = CaptionSizeChoices().at(static_cast<size_t>(v.index)); }},
      {"Te&xt colour:", RowKind::Button, IdCaptionColor, false, "Change caption colour", false, nullptr,
       [](const S& s, const P&) {
         const std::string& color = s.captionStyle.color;
         return Text((color.empty() ? std::string("Standard") : ReadableColorName(color)) + "\u2026");
       }},
      {"Caption shado&w", RowKind::Check, IdCaptionShadow, false, "Change caption shadow", false, nullptr,
       [](const S& s, const P&) { return Index(ParseCaptionShadow(s.captionStyle.shadow) ? 1 : 0); },
       [](const PanelValue& v, S& s, P&) { s.captionStyle.shadow = v.index == 1 ? "1" : ""; }},
      {"", RowKind::Sample, IdCaptionSample, false, nullptr},
      {"Shrin&k to:", RowKind::Choice, IdShrink, false, "Change size to shrink to", false, ShrinkTexts,
       [](const S& s, const P&) {
         const auto& choices = ShrinkChoices();
         for (size_t i = 0; i < choices.size(); ++i) {
           // Both numbers must match: 1920 by 1080 gives position 2, and 1920 by 1200 matches
           // nothing.
           if (choices[i].width == s.fitWidth && choices[i].height == s.fitHeight) return Index(static_cast<int>(i));
         }
         return Index(-1);
       },
       [](const PanelValue& v, S& s, P&) {
         // A position of -1 turns into a huge size_t, so at() throws before either number is
         // changed.
         const ShrinkChoice& choice = ShrinkChoices().at(static_cast<size_t>(v.index));
         s.fitWidth = choice.width, s.fitHeight = choice.height;
       }},
      {"Code pa&ge:", RowKind::Choice, IdCodePage, false, "Change code page", false, CodePageTexts,
       [](const S& s, const P&) {
         const auto& choices = CodePageChoices();
         for (size_t i = 0; i < choices.size(); ++i) {
           if (choices[i].codePage == s.codePage) return Index(static_cast<int>(i));
         }
         // A show may carry a code page the list does not offer; it reads as no choice, and
         // reading leaves the setting as it is.
         return Index(-1);
       },
       [](const PanelValue& v, S& s, P&) { s.codePage = CodePageChoices().at(static_cast<size_t>(v.index)).codePage; }},
      {"Sc&reens:", RowKind::Choice, IdScreens, false, "Change screens", false, ScreenTexts,
       [](const S& s, const P&) { return Index(static_cast<int>(s.monitors)); },
       [](const PanelValue& v, S& s, P&) { s.monitors = static_cast<MonitorMode>(v.index); }},
      {"&Motion:", RowKind::Choice, IdShowMotion, false, "Change default motion", false, MotionTexts,
       [](const S& s, const P&) { return Index(static_cast<int>(s.motion)); },
       [](const PanelValue& v, S& s, P&) { s.motion = kPictureMotions[v.index]; }},
      {"Pla&y in random order", RowKind::Check, IdRandomOrder, false, "Change random order", false, nullptr,
       [](const S& s, const P&) { return Index(s.order == PlayOrder::Shuffle ? 1 : 0); },
       [](const PanelValue& v, S& s, P&) { s.order = v.index == 1 ? PlayOrder::Shuffle : PlayOrder::PlayList; }},
      {"M&usic:", RowKind::Button, IdMusic, false, "Change music", false, nullptr,
       [](const S& s, const P&) { return MusicButton(s); }},
      {"&Setup title:", RowKind::Text, IdSetupTitle, false, "Edit Setup title", false, nullptr,
       [](const S& s, const P&) { return Text(s.setupTitle); },
       [](const PanelValue& v, S& s, P&) { s.setupTitle = v.text; }},
      {"Setup &logo:", RowKind::Button, IdLogo, false, "Change Setup logo", false, nullptr,
       [](const S& s, const P&) { return FileButton(s.setupLogo, "From the first picture", "Logo from "); }},
  };
  return rows;
}

// Returns null for an unknown id, so callers must check. Label and warning sign ids, which lie 100
// and 200 above a row's id, are not found either.
const PanelRow* FindRow(int id) {
  for (const PanelRow& row : PanelRows()) {
    // Headings share id 0, so without the second test a search for 0 would return the first
    // heading.
    if (row.id == id && id != 0) return &row;
  }
  return nullptr;
}

}  // namespace maker
