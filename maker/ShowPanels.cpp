#include "maker/ShowPanels.h"

#include <commctrl.h>
#include <commdlg.h>

#include <builder/SetupCommand.h>
#include <effects/FxRandom.h>

#include <algorithm>
#include <utility>

#include "maker/MakerSettings.h"
#include "maker/PlacedPicture.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Dpi.h"
#include "ui/FileDialog.h"
#include "ui/WinText.h"

using maker::PanelRow;
using maker::PanelRows;
using maker::RowKind;

namespace {

constexpr int Row = 24, Gap = 4, LabelWidth = 96, MarkSize = 16;

std::wstring WindowText(HWND control) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

int ComboIndex(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

// Shows a value in a row's control: a list's choice, else the text.
void ShowValue(HWND control, RowKind kind, const maker::PanelValue& value) {
  if (kind == RowKind::Choice) {
    SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(value.index), 0);
  } else if (kind == RowKind::Check) {
    SendMessageW(control, BM_SETCHECK, value.index == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
  } else if (WindowText(control) != Utf8ToWide(value.text)) {
    // Unchanged text is left alone, so a box being typed in keeps its caret.
    SetWindowTextW(control, Utf8ToWide(value.text).c_str());
  }
}

// The merge key of typing into a row's box: continued typing in the same box for the same
// pictures is one step of Undo.
std::string TypingKey(int id, const std::vector<size_t>& selection) {
  std::string key = std::to_string(id) + ":";
  for (size_t i : selection) key += std::to_string(i) + ",";
  return key;
}

// A list the mouse wheel turns over while the focus is elsewhere leaves its choice alone: the
// wheel scrolls the panel, so that scrolling past a list never changes a setting.
LRESULT CALLBACK ListWheelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message == WM_MOUSEWHEEL && GetFocus() != hwnd) {
    return SendMessageW(GetParent(hwnd), message, wParam, lParam);
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

// The show's caption style as the engine reads it.
CaptionStyle StyleOf(const ShowSettings& show) {
  const CaptionStyleKeys& keys = show.captionStyle;
  return ParseCaptionStyle(keys.color, keys.size, keys.font, keys.shadow);
}

}  // namespace

ShowPanels::ShowPanels(HWND parent, HFONT font, int dpi, ShowDocument& doc, const std::vector<size_t>& selection,
                       PanelOwner& owner)
    : doc_(doc), selection_(selection), owner_(owner), font_(font), dpi_(dpi) {
  Create(L"PicShowMakerPanel", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
         WS_EX_CONTROLPARENT, 0, 0, Px(DesignWidth), 100, parent, nullptr, GetSysColorBrush(COLOR_BTNFACE));
  CreateRows();
  ShowSelection();
  ShowShowSettings();
  Layout();
}

int ShowPanels::Px(int pixels) const { return ScaleForDpi(pixels, dpi_); }

// The rows' controls in the table's order, which is also the Tab key's.
void ShowPanels::CreateRows() {
  const HWND w = Handle();
  const DWORD dropList = CBS_DROPDOWNLIST | WS_VSCROLL;
  for (const PanelRow& row : PanelRows()) {
    const std::wstring label = Utf8ToWide(row.label);
    HWND labelWindow = nullptr, control = nullptr;
    switch (row.kind) {
      case RowKind::Heading:
        labelWindow = CreateChild(w, L"STATIC", label.c_str(), SS_LEFT, 0, 0, 10, 10, -1, font_);
        break;
      case RowKind::Preview:
        preview_ = std::make_unique<EffectPreview>(w, 0, 0, Px(EffectPreview::DesignWidth),
                                                   Px(EffectPreview::DesignHeight), row.id);
        control = preview_->Handle();
        break;
      case RowKind::Play:
        control = CreateChild(w, L"BUTTON", label.c_str(), WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, 0, 0, 10, 10,
                              row.id, font_);
        break;
      case RowKind::Check:
        control = CreateChild(w, L"BUTTON", label.c_str(), WS_TABSTOP | BS_AUTOCHECKBOX | BS_NOTIFY, 0, 0, 10, 10,
                              row.id, font_);
        break;
      case RowKind::Sample:
        control = CreateChild(w, L"STATIC", L"", SS_OWNERDRAW, 0, 0, 10, 10, row.id, font_, WS_EX_STATICEDGE);
        break;
      default: {
        labelWindow = CreateChild(w, L"STATIC", label.c_str(), SS_LEFT, 0, 0, 10, 10,
                                  row.id + maker::LabelIdOffset, font_);
        if (row.kind == RowKind::Text) {
          control = CreateChild(w, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 10, 10, row.id, font_,
                                WS_EX_CLIENTEDGE);
        } else if (row.kind == RowKind::Choice) {
          control = CreateChild(w, L"COMBOBOX", L"", WS_TABSTOP | dropList, 0, 0, 10, 10, row.id, font_);
          for (const std::string& item : row.choices()) {
            SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToWide(item).c_str()));
          }
          SetWindowSubclass(control, ListWheelProc, 0, 0);
        } else if (row.kind == RowKind::Button) {
          control = CreateChild(w, L"BUTTON", L"", WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, 0, 0, 10, 10, row.id,
                                font_);
        } else {
          control = CreateChild(w, L"STATIC", L"", SS_LEFT, 0, 0, 10, 10, row.id, font_);
        }
      }
    }
    windows_.emplace_back(labelWindow, control);
  }

  // The warning signs beside the captions' labels, shown while a caption has characters the
  // code page cannot hold; their tooltips (and the caption boxes') name the characters.
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, w, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 400);
  for (const PanelRow& row : PanelRows()) {
    if (!row.marked) continue;
    HWND mark = CreateChild(w, L"STATIC", L"", SS_ICON | SS_NOTIFY | SS_CENTERIMAGE, 0, 0, 16, 16,
                            row.id + maker::MarkIdOffset, font_);
    ShowWindow(mark, SW_HIDE);
    for (HWND tool : {GetDlgItem(w, row.id), mark}) {
      TTTOOLINFOW info{};
      info.cbSize = sizeof info;
      info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      info.hwnd = w;
      info.uId = reinterpret_cast<UINT_PTR>(tool);
      info.lpszText = const_cast<wchar_t*>(L"");
      SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    }
  }
}

// The design is in 96-DPI pixels, scaled to the window's DPI; rows stand one under the other,
// moved up by how far the panel is scrolled.
void ShowPanels::Layout() {
  RECT client{};
  GetClientRect(Handle(), &client);
  const int Row = Px(::Row), Gap = Px(::Gap), LabelWidth = Px(::LabelWidth), MarkSize = Px(::MarkSize);
  const int x = Px(8), width = std::max(LabelWidth + Px(40), static_cast<int>(client.right) - Px(16));
  const int fieldWidth = width - LabelWidth;
  int y = Px(6) - scroll_;
  const std::vector<PanelRow>& rows = PanelRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto [label, control] = windows_[i];
    switch (rows[i].kind) {
      case RowKind::Heading:
        MoveWindow(label, x, y, width, Row - Px(6), TRUE);
        y += Row - Px(4);
        break;
      case RowKind::Preview:
        MoveWindow(control, x, y, preview_->Width() + 2, preview_->Height() + 2, TRUE);
        y += preview_->Height() + 2 + Gap;
        break;
      case RowKind::Play:
        MoveWindow(control, x, y, Px(80), Row, TRUE);
        y += Row + 2 * Gap;
        break;
      case RowKind::Check:
        MoveWindow(control, x + LabelWidth, y, fieldWidth, Row - Px(2), TRUE);
        y += Row + Gap;
        break;
      case RowKind::Sample:
        sampleHeight_ = SampleHeight();
        MoveWindow(control, x, y, width, sampleHeight_, TRUE);
        y += sampleHeight_ + Gap;
        break;
      default:
        if (rows[i].marked) {
          MoveWindow(GetDlgItem(Handle(), rows[i].id + maker::MarkIdOffset), x + LabelWidth - Px(4) - MarkSize,
                     y + (Row - Px(2) - MarkSize) / 2, MarkSize, MarkSize, TRUE);
        }
        MoveWindow(label, x, y + Px(4), LabelWidth - Px(4), Row - Px(6), TRUE);
        MoveWindow(control, x + LabelWidth, y,
                   fieldWidth, rows[i].kind == RowKind::Choice ? Row + Px(200) : Row - Px(2), TRUE);
        y += Row + Gap;
    }
  }
  contentHeight_ = y + scroll_ + Px(6);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = contentHeight_ - 1;
  info.nPage = static_cast<UINT>(std::max(0L, client.bottom));
  info.nPos = scroll_;
  SetScrollInfo(Handle(), SB_VERT, &info, TRUE);
  // Every control drawn anew at its place: after a maximize or a restore some would otherwise
  // stay blank until touched.
  RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

int ShowPanels::MostScroll() const {
  RECT client{};
  GetClientRect(Handle(), &client);
  return std::max(0, contentHeight_ - static_cast<int>(client.bottom));
}

void ShowPanels::ScrollTo(int position) {
  position = std::clamp(position, 0, MostScroll());
  if (position == scroll_) return;
  scroll_ = position;
  Layout();
}

void ShowPanels::ScrollIntoView(HWND control) {
  RECT r{}, client{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&r), 2);
  GetClientRect(Handle(), &client);
  if (r.top < 0) {
    ScrollTo(scroll_ + r.top - Px(6));
  } else if (r.bottom > client.bottom) {
    ScrollTo(scroll_ + (r.bottom - client.bottom) + Px(6));
  }
}

void ShowPanels::SetDpi(int dpi) {
  dpi_ = dpi;
  preview_->Resize(Px(EffectPreview::DesignWidth), Px(EffectPreview::DesignHeight));
  Layout();
  CheckCaption();  // the warning signs at the new size
}

// The panel shows the first selected picture's settings; a change applies to every selected one.
void ShowPanels::ShowSelection() {
  const bool any = !selection_.empty();
  const ShowPicture shown = any ? doc_.pictures[selection_.front()] : ShowPicture{};
  filling_ = true;
  const std::vector<PanelRow>& rows = PanelRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].picture || !windows_[i].second) continue;
    if (rows[i].read) ShowValue(windows_[i].second, rows[i].kind, rows[i].read(doc_.show, shown));
    if (rows[i].kind != RowKind::Info && rows[i].kind != RowKind::Preview) EnableWindow(windows_[i].second, any);
  }
  filling_ = false;
  CheckCaption();
}

void ShowPanels::ShowShowSettings() {
  filling_ = true;
  const std::vector<PanelRow>& rows = PanelRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].picture && rows[i].read) ShowValue(windows_[i].second, rows[i].kind, rows[i].read(doc_.show, {}));
  }
  filling_ = false;
  CheckCaption();
  ShowCaptionSample();
}

void ShowPanels::Apply(const PanelRow& row, HWND control) {
  maker::PanelValue value;
  if (row.kind == RowKind::Choice) {
    value.index = ComboIndex(control);
    if (value.index < 0) return;
  } else if (row.kind == RowKind::Check) {
    value.index = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
  } else {
    value.text = WideToUtf8(WindowText(control));
  }
  const std::string merge = row.kind == RowKind::Text ? TypingKey(row.id, selection_) : std::string();
  owner_.EditShow(row.action, merge, [&] {
    if (row.picture) {
      ChangePictures(doc_, selection_, [&](ShowPicture& p) { row.write(value, doc_.show, p); });
    } else {
      ShowPicture unused;
      row.write(value, doc_.show, unused);
    }
  });
  if (row.marked || row.id == maker::IdCodePage) CheckCaption();
  if (maker::IsCaptionStyleRow(row.id) || row.id == maker::IdTopCaption) ShowCaptionSample();
  if (row.id == maker::IdPlacement) ShowSelection();  // the box width follows
  if (row.id == maker::IdEffect || row.id == maker::IdPlacement || row.id == maker::IdMotion ||
      row.id == maker::IdShowMotion) {
    PlayPreview();
  }
}

void ShowPanels::OnCommand(int id, int code, HWND control) {
  switch (id) {
    case maker::IdPlay: if (code == BN_CLICKED) PlayPreview(); break;
    case maker::IdBackground: if (code == BN_CLICKED) ChooseColour(id, doc_.show.background); break;
    case maker::IdCaptionColor: if (code == BN_CLICKED) ChooseColour(id, doc_.show.captionStyle.color); break;
    case maker::IdMusic:
      if (code == BN_CLICKED) {
        ChooseFile(id, L"Music", L"Music (WAV, MP3)", L"*.wav;*.mp3", L"&No music", &ShowSettings::music);
      }
      break;
    case maker::IdLogo:
      if (code == BN_CLICKED) {
        ChooseFile(id, L"Setup logo", L"Pictures (JPEG, PNG, BMP)", L"*.jpg;*.jpeg;*.png;*.bmp;*.gif",
                   L"&From the first picture", &ShowSettings::setupLogo);
      }
      break;
  }
  if (code == EN_SETFOCUS || code == CBN_SETFOCUS || code == BN_SETFOCUS) ScrollIntoView(control);
  if (code == EN_KILLFOCUS) owner_.EndTyping();
  if (filling_) return;
  const PanelRow* row = maker::FindRow(id);
  if (!row || !row->write) return;
  if ((row->kind == RowKind::Text && code == EN_CHANGE) || (row->kind == RowKind::Choice && code == CBN_SELCHANGE) ||
      (row->kind == RowKind::Check && code == BN_CLICKED)) {
    Apply(*row, control);
  }
}

// A colour the show keeps as the engine reads it (the background, the captions'), chosen with the
// system's colour dialog.
void ShowPanels::ChooseColour(int id, std::string& value) {
  static COLORREF custom[16] = {};
  uint8_t rgb[3] = {};
  ColorRgb(value, rgb);
  CHOOSECOLORW choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = GetAncestor(Handle(), GA_ROOT);
  choose.rgbResult = RGB(rgb[0], rgb[1], rgb[2]);
  choose.lpCustColors = custom;
  choose.Flags = CC_RGBINIT | CC_FULLOPEN;
  if (!ChooseColorW(&choose)) return;
  const std::string colour =
      ColorText(GetRValue(choose.rgbResult), GetGValue(choose.rgbResult), GetBValue(choose.rgbResult));
  if (colour == value) return;
  owner_.EditShow(maker::FindRow(id)->action, "", [&] { value = colour; });
  ShowShowSettings();
  if (id == maker::IdBackground) PlayPreview();  // on the new background
}

// The sample shows the top caption (or a word) in the show's caption style on its background,
// drawn by the same code as the show's captions, at the size they have on a screen of the
// window's DPI. The Maker writes every show with its code page named, so the engine takes the
// any-script face where the style names none it has.
GdiFont ShowPanels::SampleFont() const {
  const CaptionStyle style = StyleOf(doc_.show);
  return CaptionFont(CaptionFace(Utf8ToWide(style.font), style.size.has_value(), true),
                     style.size.value_or(PlainCaptionSize), static_cast<UINT>(dpi_));
}

CaptionLook ShowPanels::SampleLook(HFONT font) const {
  const CaptionStyle style = StyleOf(doc_.show);
  return CaptionLook{font, CaptionTextColor(style, ParseCaptionColor(doc_.show.background).value_or(0)), style.shadow};
}

int ShowPanels::SampleHeight() const {
  const GdiFont font = SampleFont();
  const CaptionLook look = SampleLook(font.Get());
  HDC dc = GetDC(Handle());
  const int line = CaptionLineHeight(dc, look);
  ReleaseDC(Handle(), dc);
  return std::clamp(line + Px(8), Px(::Row), Px(160));
}

void ShowPanels::DrawCaptionSample(HDC dc, const RECT& area) const {
  uint8_t rgb[3] = {0, 0, 0};
  ColorRgb(doc_.show.background, rgb);  // as the effect preview shows it
  GdiBrush background(CreateSolidBrush(RGB(rgb[0], rgb[1], rgb[2])));
  FillRect(dc, &area, background.Get());
  const GdiFont font = SampleFont();
  const CaptionLook look = SampleLook(font.Get());
  RECT line = area;
  line.top += (area.bottom - area.top - CaptionLineHeight(dc, look)) / 2;
  const std::string& caption = doc_.show.caption;
  samplePainter_.Draw(dc, line, Utf8ToWide(caption.empty() ? "Sample caption" : caption), look);
}

// The sample follows the style, the top caption and the background; a taller line lays the
// panel out again.
void ShowPanels::ShowCaptionSample() {
  if (windows_.empty()) return;
  if (SampleHeight() != sampleHeight_) {
    Layout();
  } else {
    InvalidateRect(GetDlgItem(Handle(), maker::IdCaptionSample), nullptr, FALSE);
  }
}

// A file the show carries (its music, the Setup logo): a small menu under its button chooses one
// with the system's dialog, or none.
void ShowPanels::ChooseFile(int id, const wchar_t* title, const wchar_t* typeName, const wchar_t* pattern,
                            const wchar_t* noneText, FilePart ShowSettings::*file) {
  enum { Choose = 1, None };
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, Choose, L"&Choose\u2026");
  AppendMenuW(menu, MF_STRING | ((doc_.show.*file).Empty() ? MF_GRAYED : 0), None, noneText);
  RECT r{};
  GetWindowRect(GetDlgItem(Handle(), id), &r);
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, r.left, r.bottom, 0,
                                    Handle(), nullptr);
  DestroyMenu(menu);
  FilePart part;
  if (chosen == Choose) {
    std::vector<std::wstring> files = AskForFiles(GetAncestor(Handle(), GA_ROOT), title, false, false, false,
                                                  {{typeName, pattern}, {L"All files", L"*.*"}},
                                                  LoadMakerSettings().pictureFolder);
    if (files.empty()) return;
    part = FilePart{fs::path(files.front())};
    // A logo is made into the bitmap Setup shows now, so a file that cannot be one is refused
    // at once with its reason, not at the end of a save.
    if (file == &ShowSettings::setupLogo) {
      const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
      std::string reason;
      try {
        SetupLogoFromFile(part.file, false);
      } catch (const std::exception& error) {
        reason = error.what();
      }
      SetCursor(before);
      if (!reason.empty()) {
        const std::wstring text = L"This picture cannot be the Setup logo:\n\n" + Utf8ToWide(reason);
        MessageBoxW(GetAncestor(Handle(), GA_ROOT), text.c_str(), app::Title().c_str(), MB_OK | MB_ICONWARNING);
        return;
      }
    }
  } else if (chosen != None) {
    return;
  }
  owner_.EditShow(maker::FindRow(id)->action, "", [&] { doc_.show.*file = part; });
  ShowShowSettings();
}

// A caption character the show's code page cannot hold is marked at the caption as it is typed:
// its label turns red, a warning sign stands beside it, and its tooltip and the status bar name
// the characters.
void ShowPanels::CheckCaption() {
  captionMarks_.clear();
  for (const PanelRow& row : PanelRows()) {
    if (!row.marked) continue;
    std::string unwritable;
    if (row.picture) {
      for (size_t i : selection_) {
        unwritable = UnwritableText(doc_.pictures[i].caption, doc_.show.codePage);
        if (!unwritable.empty()) break;
      }
    } else {
      unwritable = UnwritableText(row.read(doc_.show, {}).text, doc_.show.codePage);
    }
    const std::wstring text = Utf8ToWide(unwritable);
    if (!text.empty()) {
      // "The caption: …", "The top caption: …", from the label without its access key's '&'.
      std::wstring name = Utf8ToWide(row.label);
      name.erase(std::remove(name.begin(), name.end(), L'&'), name.end());
      name[0] = static_cast<wchar_t>(towlower(name[0]));
      captionMarks_ += (captionMarks_.empty() ? L"" : L"  |  ") + (L"The " + name + L" " + text);
    }
    const HWND mark = GetDlgItem(Handle(), row.id + maker::MarkIdOffset);
    if (!text.empty()) {
      const HICON warning =
          static_cast<HICON>(LoadImageW(nullptr, IDI_WARNING, IMAGE_ICON, Px(MarkSize), Px(MarkSize), LR_SHARED));
      SendMessageW(mark, STM_SETICON, reinterpret_cast<WPARAM>(warning), 0);
    }
    ShowWindow(mark, text.empty() ? SW_HIDE : SW_SHOWNA);
    InvalidateRect(GetDlgItem(Handle(), row.id + maker::LabelIdOffset), nullptr, TRUE);
    for (HWND tool : {mark, GetDlgItem(Handle(), row.id)}) {
      TTTOOLINFOW info{};
      info.cbSize = sizeof info;
      info.hwnd = Handle();
      info.uId = reinterpret_cast<UINT_PTR>(tool);
      info.lpszText = const_cast<wchar_t*>(text.c_str());
      SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    }
  }
  owner_.CaptionMarksChanged();
}

void ShowPanels::PlayPreview() {
  if (selection_.empty()) return;
  const size_t index = selection_.front();
  const ShowPicture& p = doc_.pictures[index];
  // From the picture before (for the first, the last one: the show cycles).
  const ShowPicture& before = doc_.pictures[index == 0 ? doc_.pictures.size() - 1 : index - 1];
  const int effect = p.effect == RandomEffect ? 1 + static_cast<int>(FxRandom(LastEffect)) : p.effect;
  // Each picture as the show places it, on the show's background.
  uint8_t rgb[3] = {0, 0, 0};
  ColorRgb(doc_.show.background, rgb);
  const auto placed = [&](const ShowPicture& picture) {
    return maker::PlacedPicture(owner_.PictureOf(picture), picture.placement, picture.width, picture.height,
                                preview_->Width(), preview_->Height(), rgb);
  };
  const Bitmap24 from = placed(before), to = placed(p);
  // The picture then moves as it will in the show: its own motion, else the show's.
  PreviewMotion motion;
  motion.kind = p.motion.value_or(doc_.show.motion);
  if (motion.kind != PictureMotion::None) {
    motion.view = maker::PlacedViewOf(owner_.PictureOf(p), p.placement, p.width, p.height, preview_->Width(),
                                      preview_->Height());
  }
  preview_->Play(from, to, effect, BoxWidthOf(p.placement), std::move(motion));
}

void ShowPanels::ClearPreview() { preview_->Clear(); }

LRESULT ShowPanels::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (windows_.empty()) return 0;
      scroll_ = std::min(scroll_, MostScroll());
      Layout();
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlID != maker::IdCaptionSample) break;
      DrawCaptionSample(item->hDC, item->rcItem);
      return TRUE;
    }
    case WM_VSCROLL: {
      const int line = Px(::Row + ::Gap);
      RECT client{};
      GetClientRect(Handle(), &client);
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(Handle(), SB_VERT, &info);
      switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollTo(scroll_ - line); break;
        case SB_LINEDOWN: ScrollTo(scroll_ + line); break;
        case SB_PAGEUP: ScrollTo(scroll_ - client.bottom); break;
        case SB_PAGEDOWN: ScrollTo(scroll_ + client.bottom); break;
        case SB_TOP: ScrollTo(0); break;
        case SB_BOTTOM: ScrollTo(contentHeight_); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollTo(info.nTrackPos); break;
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      ScrollTo(scroll_ - GET_WHEEL_DELTA_WPARAM(wParam) * Px(::Row + ::Gap) * 3 / WHEEL_DELTA);
      return 0;
    case WM_CTLCOLORSTATIC: {
      const LRESULT brush = FaceColouredControl(wParam);
      // A caption's label is red while its warning sign shows.
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) - maker::LabelIdOffset;
      const PanelRow* row = maker::FindRow(id);
      if (row && row->marked && IsWindowVisible(GetDlgItem(Handle(), id + maker::MarkIdOffset))) {
        SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0xC0, 0x00, 0x00));
      }
      return brush;
    }
  }
  return Window::HandleMessage(message, wParam, lParam);
}
