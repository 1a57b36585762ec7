#include "maker/MakerWindow.h"

#include <commctrl.h>
#include <windowsx.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <base/AppError.h>
#include <builder/Inputs.h>
#include <effects/FxNames.h>
#include <effects/FxRandom.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <tuple>

#include "maker/ColorName.h"
#include "maker/MakerSettings.h"
#include "maker/SaveJob.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Dpi.h"
#include "ui/FileDialog.h"
#include "ui/WinText.h"

namespace {

enum Command : int {
  IdOpen = 100, IdAddPictures, IdAddFolder, IdTryIt, IdSave, IdSaveSetup, IdExit,
  IdDelete, IdMoveUp, IdMoveDown, IdSortName, IdSortDate, IdSelectAll,
  IdList = 1000, IdCaption, IdWait, IdPlacement, IdEffect, IdBoxWidth, IdPlay, IdPreview,
  IdTopCaption, IdBackground, IdShrink, IdCodePage, IdMusic, IdSetupTitle, IdLogo,
  IdStatus, IdProgress, IdCancel, IdCaptionLabel, IdTopCaptionLabel, IdCaptionMark, IdTopCaptionMark,
};

constexpr UINT WmThumbnail = WM_APP + 1;
constexpr UINT WmSaveFinished = WM_APP + 2;
constexpr UINT WmSelection = WM_APP + 3;
constexpr UINT WmSaveProgress = WM_APP + 4;
constexpr int ThumbWidth = 160, ThumbHeight = 120;
constexpr int PanelWidth = 300;
constexpr int Row = 24, Gap = 4, LabelWidth = 96, MarkSize = 16;
constexpr wchar_t kProgramName[] = L"PicShow Maker";
constexpr wchar_t kTitleSuffix[] = L" \u2014 PicShow Maker";

const wchar_t* const kPlacements[] = {L"Fit", L"Fill", L"Centred", L"Stretched"};

struct Shrink {
  const wchar_t* text;
  int width, height;
};
const Shrink kShrinks[] = {{L"3840 \u00d7 2160 (4K)", 3840, 2160},
                           {L"2560 \u00d7 1440", 2560, 1440},
                           {L"1920 \u00d7 1080", 1920, 1080},
                           {L"Keep original size", 0, 0}};

struct CodePageChoice {
  int codePage;
  const wchar_t* text;
};
const CodePageChoice kCodePages[] = {
    {65001, L"UTF-8 (any script)"}, {1252, L"1252 Western European"},
    {1250, L"1250 Central European"}, {1251, L"1251 Cyrillic"}, {1253, L"1253 Greek"},
    {1254, L"1254 Turkish"},        {932, L"932 Japanese"},     {936, L"936 Chinese (Simplified)"},
    {949, L"949 Korean"},           {950, L"950 Chinese (Traditional)"}};

HBITMAP DibOf(const Bitmap24& picture) {
  BITMAPINFO info = TopDownDib24(picture.width, picture.height);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) std::copy(picture.pixels.begin(), picture.pixels.end(), static_cast<uint8_t*>(bits));
  return bitmap;
}

// The placeholder shown until a thumbnail is made (grey), and the badge of a picture that cannot
// be read (a warning sign on dark red), at the thumbnails' size: the design's 160 × 120 scaled.
Bitmap24 PlainThumbnail(int width, int height, uint8_t b, uint8_t g, uint8_t r) {
  Bitmap24 picture(width, height);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      uint8_t* p = picture.Row(y) + 3 * x;
      p[0] = b, p[1] = g, p[2] = r;
    }
  }
  return picture;
}

Bitmap24 BadgeThumbnail(int width, int height) {
  Bitmap24 picture = PlainThumbnail(width, height, 0x20, 0x20, 0x70);
  // A yellow triangle with a dark "!" in it, drawn in the design's units of 1/120 of the height.
  const auto u = [height](int units) { return units * height / ThumbHeight; };
  const int cx = width / 2, top = u(25), bottom = u(95);
  for (int y = top; y <= bottom; ++y) {
    const int half = (y - top) * u(40) / (bottom - top);
    for (int x = cx - half; x <= cx + half; ++x) {
      uint8_t* p = picture.Row(y) + 3 * x;
      const bool mark = std::abs(x - cx) <= u(3) && ((y >= u(45) && y <= u(75)) || (y >= u(82) && y <= u(88)));
      p[0] = 0x00, p[1] = mark ? 0x00 : 0xD0, p[2] = mark ? 0x00 : 0xFF;
    }
  }
  return picture;
}

std::wstring WindowText(HWND control) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

int ComboIndex(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }
void SetComboIndex(HWND combo, int index) { SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
void AddComboItem(HWND combo, const std::wstring& text) {
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

}  // namespace

MakerWindow::MakerWindow() {
  // Its boxes (the errors that leave a handler included) are titled with the product's name.
  app::SetTitle(kProgramName);
  MakerSettings remembered = LoadMakerSettings();
  const HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  Create(L"PicShowMakerWindow", L"Untitled" + std::wstring(kTitleSuffix),
         WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, CW_USEDEFAULT, CW_USEDEFAULT,
         remembered.width, remembered.height, nullptr, icon, GetSysColorBrush(COLOR_BTNFACE));
  app::SetMainWindow(Handle());
  // The remembered size is in 96-DPI pixels, so the window keeps its look at any DPI.
  dpi_ = WindowDpi(Handle());
  font_ = CreateMessageFont(dpi_);
  SetWindowPos(Handle(), nullptr, 0, 0, Px(remembered.width), Px(remembered.height),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CreateMenus();
  CreateControls();
  MakeThumbnails();
  DragAcceptFiles(Handle(), TRUE);
  Layout();
  ShowSelection();
  UpdateStatus();
  ShowWindow(Handle(), SW_SHOW);
}

MakerWindow::~MakerWindow() {
  save_.reset();
  workers_.reset();
  if (images_) ImageList_Destroy(images_);
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
  if (font_) DeleteObject(font_);
}

void MakerWindow::OnDestroy() {
  RECT r{};
  if (!IsIconic(Handle()) && GetWindowRect(Handle(), &r)) {
    MakerSettings remembered = LoadMakerSettings();
    remembered.width = MulDiv(r.right - r.left, 96, dpi_);
    remembered.height = MulDiv(r.bottom - r.top, 96, dpi_);
    SaveMakerSettings(remembered);
  }
  save_.reset();
  workers_.reset();
}

namespace {

struct MenuItem {
  int id;  // 0: a separator
  const wchar_t* text;
};
const MenuItem kFileMenu[] = {
    {IdOpen, L"&Open\u2026\tCtrl+O"}, {IdAddPictures, L"Add &pictures\u2026\tCtrl+P"},
    {IdAddFolder, L"Add &folder\u2026\tCtrl+F"}, {0, nullptr}, {IdTryIt, L"&Try it\tF5"},
    {IdSave, L"&Save screensaver\u2026\tCtrl+S"},
    {IdSaveSetup, L"Save Set&up file\u2026\tCtrl+Shift+S"}, {0, nullptr},
    {IdExit, L"E&xit\tAlt+F4"}};
const MenuItem kEditMenu[] = {
    {IdDelete, L"&Delete\tDel"}, {IdMoveUp, L"Move &up\tCtrl+Up"},
    {IdMoveDown, L"Move do&wn\tCtrl+Down"}, {0, nullptr}, {IdSortName, L"Sort by &name"},
    {IdSortDate, L"Sort by &date taken"}, {0, nullptr}, {IdSelectAll, L"Select &all\tCtrl+A"}};

template <size_t N>
HMENU PopupMenu(const MenuItem (&items)[N]) {
  HMENU menu = CreatePopupMenu();
  for (const MenuItem& item : items) {
    AppendMenuW(menu, item.id ? MF_STRING : MF_SEPARATOR, static_cast<UINT_PTR>(item.id), item.text);
  }
  return menu;
}

}  // namespace

void MakerWindow::CreateMenus() {
  HMENU file = PopupMenu(kFileMenu);
  HMENU edit = PopupMenu(kEditMenu);
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"&Edit");
  SetMenu(Handle(), bar);

  // Delete is the storyboard's own key (LVN_KEYDOWN), so that it still deletes text in a box.
  ACCEL keys[] = {
      {FVIRTKEY | FCONTROL, 'O', IdOpen},         {FVIRTKEY | FCONTROL, 'P', IdAddPictures},
      {FVIRTKEY | FCONTROL, 'F', IdAddFolder},    {FVIRTKEY, VK_F5, IdTryIt},
      {FVIRTKEY | FCONTROL, 'S', IdSave},         {FVIRTKEY | FCONTROL | FSHIFT, 'S', IdSaveSetup},
      {FVIRTKEY | FCONTROL, VK_UP, IdMoveUp},     {FVIRTKEY | FCONTROL, VK_DOWN, IdMoveDown},
      {FVIRTKEY | FCONTROL, 'A', IdSelectAll},
  };
  accelerators_ = CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
  app::SetAccelerators(Handle(), accelerators_);
  app::EnableDialogKeys(Handle());
}

void MakerWindow::CreateControls() {
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES |
                                                   ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&classes);
  const HWND w = Handle();
  list_ = CreateChild(w, WC_LISTVIEWW, L"", WS_TABSTOP | WS_CLIPSIBLINGS | LVS_ICON | LVS_SHOWSELALWAYS | LVS_AUTOARRANGE,
                      0, 0, 100, 100, IdList, font_, WS_EX_CLIENTEDGE);
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_INFOTIP | LVS_EX_DOUBLEBUFFER,
               LVS_EX_INFOTIP | LVS_EX_DOUBLEBUFFER);

  // The panels, in the order of their layout (and of the Tab key).
  auto label = [&](const wchar_t* text, int id = -1) {
    panel_.push_back(CreateChild(w, L"STATIC", text, SS_LEFT, 0, 0, 10, 10, id, font_));
  };
  auto control = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
    HWND h = CreateChild(w, cls, text, WS_TABSTOP | style, 0, 0, 10, 10, id, font_,
                         wcscmp(cls, L"EDIT") == 0 ? WS_EX_CLIENTEDGE : 0);
    panel_.push_back(h);
    return h;
  };
  const DWORD dropList = CBS_DROPDOWNLIST | WS_VSCROLL;
  panel_.push_back(CreateChild(w, L"STATIC", L"Picture", SS_LEFT, 0, 0, 10, 10, -1, font_));
  label(L"&Caption:", IdCaptionLabel);
  control(L"EDIT", L"", ES_AUTOHSCROLL, IdCaption);
  label(L"&Display time:");
  HWND wait = control(L"COMBOBOX", L"", dropList, IdWait);
  for (int units = 0; units <= MaxWait; ++units) {
    AddComboItem(wait, units == 0 ? std::wstring(L"Until the show ends")
                                  : std::to_wstring(SecondsFromWait(units)) + L" seconds");
  }
  label(L"P&lacement:");
  HWND placement = control(L"COMBOBOX", L"", dropList, IdPlacement);
  for (const wchar_t* text : kPlacements) AddComboItem(placement, text);
  label(L"&Effect:");
  HWND effect = control(L"COMBOBOX", L"", dropList, IdEffect);
  AddComboItem(effect, L"Random");
  for (int n = 1; n <= LastEffect; ++n) {
    AddComboItem(effect, std::to_wstring(n) + L" \u2014 " + Utf8ToWide(FxEffectName(n)));
  }
  // The engine plays an effect with the box width its placement gives; no setting chooses it.
  label(L"Box width:");
  panel_.push_back(CreateChild(w, L"STATIC", L"", SS_LEFT, 0, 0, 10, 10, IdBoxWidth, font_));
  preview_ = std::make_unique<EffectPreview>(w, 0, 0, Px(EffectPreview::DesignWidth), Px(EffectPreview::DesignHeight),
                                             IdPreview);
  panel_.push_back(preview_->Handle());
  control(L"BUTTON", L"&Play", BS_PUSHBUTTON, IdPlay);

  panel_.push_back(CreateChild(w, L"STATIC", L"Show", SS_LEFT, 0, 0, 10, 10, -1, font_));
  label(L"&Top caption:", IdTopCaptionLabel);
  control(L"EDIT", L"", ES_AUTOHSCROLL, IdTopCaption);
  label(L"Backgro&und:");
  control(L"BUTTON", L"Black\u2026", BS_PUSHBUTTON, IdBackground);
  label(L"&Shrink to:");
  HWND shrink = control(L"COMBOBOX", L"", dropList, IdShrink);
  for (const Shrink& s : kShrinks) AddComboItem(shrink, s.text);
  SetComboIndex(shrink, 0);
  label(L"Code pa&ge:");
  HWND codePage = control(L"COMBOBOX", L"", dropList, IdCodePage);
  for (const CodePageChoice& c : kCodePages) AddComboItem(codePage, c.text);
  SetComboIndex(codePage, 0);
  label(L"&Music:");
  control(L"BUTTON", L"None\u2026", BS_PUSHBUTTON, IdMusic);
  label(L"Setup t&itle:");
  control(L"EDIT", L"", ES_AUTOHSCROLL, IdSetupTitle);
  label(L"Setup l&ogo:");
  control(L"BUTTON", L"From the first picture\u2026", BS_PUSHBUTTON, IdLogo);

  status_ = CreateChild(w, STATUSCLASSNAMEW, L"", SBARS_SIZEGRIP, 0, 0, 0, 0, IdStatus, font_);
  progress_ = CreateProgressBar(w, 0, 0, 10, 10, IdProgress, 0, 100, 1);
  SetWindowLongPtrW(progress_, GWL_STYLE, GetWindowLongPtrW(progress_, GWL_STYLE) | PBS_MARQUEE);
  cancel_ = CreateChild(w, L"BUTTON", L"Cancel", BS_PUSHBUTTON, 0, 0, 10, 10, IdCancel, font_);
  ShowWindow(progress_, SW_HIDE);
  ShowWindow(cancel_, SW_HIDE);

  // The warning marks beside the captions' labels, shown while a caption has characters the
  // code page cannot hold; their tooltips (and the caption boxes') name the characters.
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, w, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 400);
  for (int id : {IdCaptionMark, IdTopCaptionMark}) {
    HWND mark = CreateChild(w, L"STATIC", L"", SS_ICON | SS_NOTIFY | SS_CENTERIMAGE, 0, 0, 16, 16, id, font_);
    ShowWindow(mark, SW_HIDE);
  }
  for (int id : {IdCaption, IdCaptionMark, IdTopCaption, IdTopCaptionMark}) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = w;
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(w, id));
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

// The window's design is in 96-DPI pixels, scaled to the window's DPI; the thumbnails and the
// effect preview too, so that they keep their share of the window.
void MakerWindow::Layout() {
  if (panel_.empty()) return;  // the controls are not made yet
  const int Row = Px(::Row), Gap = Px(::Gap), LabelWidth = Px(::LabelWidth), PanelWidth = Px(::PanelWidth);
  const int MarkSize = Px(::MarkSize);
  // The thumbnails' names under them, in the font's size.
  SendMessageW(list_, LVM_SETICONSPACING, 0, MAKELPARAM(Px(ThumbWidth) + Px(16), Px(ThumbHeight) + Px(36)));
  RECT client{};
  GetClientRect(Handle(), &client);
  SendMessageW(status_, WM_SIZE, 0, 0);
  RECT statusRect{};
  GetWindowRect(status_, &statusRect);
  const int statusHeight = statusRect.bottom - statusRect.top;
  const int bottom = client.bottom - statusHeight;
  const int panelLeft = std::max(0, static_cast<int>(client.right) - PanelWidth);
  MoveWindow(list_, 0, 0, panelLeft, bottom, TRUE);
  // Progress bar and Cancel at the bottom of the storyboard while a save runs.
  MoveWindow(progress_, Px(8), bottom - Row - Px(6), std::max(Px(40), panelLeft - Px(110)), Row - Px(4), TRUE);
  MoveWindow(cancel_, std::max(Px(50), panelLeft - Px(96)), bottom - Row - Px(8), Px(88), Row, TRUE);
  int y = Px(6);
  const int x = panelLeft + Px(8), width = PanelWidth - Px(16), fieldWidth = width - LabelWidth;
  size_t i = 0;
  auto next = [&] { return panel_[i++]; };
  auto heading = [&] {
    MoveWindow(next(), x, y, width, Row - Px(6), TRUE);
    y += Row - Px(4);
  };
  auto field = [&](bool combo) {
    MoveWindow(next(), x, y + Px(4), LabelWidth - Px(4), Row - Px(6), TRUE);
    MoveWindow(next(), x + LabelWidth, y, fieldWidth, combo ? Row + Px(200) : Row - Px(2), TRUE);
    y += Row + Gap;
  };
  heading();
  PlaceMark(IdCaptionMark, x + LabelWidth - Px(4) - MarkSize, y + (Row - Px(2) - MarkSize) / 2);
  field(false);  // caption
  field(true);   // display time
  field(true);   // placement
  field(true);   // effect
  field(false);  // box width
  MoveWindow(next(), x, y, preview_->Width() + 2, preview_->Height() + 2, TRUE);
  y += preview_->Height() + 2 + Gap;
  MoveWindow(next(), x, y, Px(80), Row, TRUE);  // Play
  y += Row + 2 * Gap;
  heading();
  PlaceMark(IdTopCaptionMark, x + LabelWidth - Px(4) - MarkSize, y + (Row - Px(2) - MarkSize) / 2);
  field(false);  // top caption
  field(false);  // background
  field(true);   // shrink
  field(true);   // code page
  field(false);  // music
  field(false);  // setup title
  field(false);  // logo
}

void MakerWindow::AddInputs(const std::vector<std::wstring>& inputs) {
  if (inputs.empty()) return;
  std::vector<std::string> utf8;
  for (const std::wstring& input : inputs) utf8.push_back(WideToUtf8(input));
  // At the end, so the selection stays as it was.
  InsertPictures(doc_, doc_.pictures.size(), utf8);
  if (name_.empty() && inputs.size() == 1) {
    name_ = PathFromUtf8(utf8.front()).stem().wstring();
    UpdateTitle();
  }
  RequestThumbnails();
  FillList();
  ShowSelection();
  UpdateStatus();
}

namespace {
// Where a picture's bytes are: the same key, the same picture.
std::string PictureKey(const ShowPicture& picture) {
  return PathToUtf8(picture.source.file) + "#" + std::to_string(picture.source.offset);
}
}  // namespace

MakerWindow::Thumbnail& MakerWindow::ThumbnailOf(const ShowPicture& picture) {
  return thumbnails_[PictureKey(picture)];
}

void MakerWindow::RequestThumbnails() {
  for (const ShowPicture& picture : doc_.pictures) {
    const std::string key = PictureKey(picture);
    if (thumbnails_.count(key)) continue;
    thumbnails_[key] = Thumbnail{};
    workers_->Request(key, picture);
  }
}

// The image list and the workers at the window's DPI, the thumbnails made anew at that size: at
// the start, and when the window moves to a screen of another DPI.
void MakerWindow::MakeThumbnails() {
  workers_.reset();  // its results still queued are dropped with it
  thumbnails_.clear();
  if (images_) ImageList_Destroy(images_);
  const int width = Px(ThumbWidth), height = Px(ThumbHeight);
  images_ = ImageList_Create(width, height, ILC_COLOR24, 2, 64);
  for (const Bitmap24& picture : {PlainThumbnail(width, height, 0x60, 0x60, 0x60), BadgeThumbnail(width, height)}) {
    HBITMAP bitmap = DibOf(picture);
    ImageList_Add(images_, bitmap, nullptr);
    DeleteObject(bitmap);
  }
  SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images_));
  workers_ = std::make_unique<ThumbnailWorkers>(Handle(), WmThumbnail, width, height);
  RequestThumbnails();
}

void MakerWindow::FillList() {
  saveResult_.clear();  // the show has changed since
  filling_ = true;
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
  SendMessageW(list_, LVM_SETITEMCOUNT, doc_.pictures.size(), 0);
  for (size_t i = 0; i < doc_.pictures.size(); ++i) {
    const ShowPicture& p = doc_.pictures[i];
    std::wstring name = Utf8ToWide(p.name);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = static_cast<int>(i);
    item.pszText = name.data();
    item.iImage = ThumbnailOf(p).image;
    SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  for (size_t i : selection_) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | (i == selection_.front() ? LVIS_FOCUSED : 0);
    SendMessageW(list_, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&state));
  }
  if (!selection_.empty()) SendMessageW(list_, LVM_ENSUREVISIBLE, selection_.front(), FALSE);
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list_, nullptr, TRUE);
  filling_ = false;
}

void MakerWindow::OnThumbnail(LPARAM lParam) {
  std::unique_ptr<ThumbnailResult> result = ThumbnailWorkers::TakeResult(lParam);
  auto found = thumbnails_.find(result->key);
  if (found == thumbnails_.end()) return;  // another show was opened meanwhile
  Thumbnail& thumb = found->second;
  if (result->error.empty()) {
    HBITMAP bitmap = DibOf(result->picture);
    thumb.image = ImageList_Add(images_, bitmap, nullptr);
    DeleteObject(bitmap);
    thumb.picture = std::move(result->picture);
  } else {
    thumb.image = 1;
    thumb.error = result->error;
  }
  for (size_t i = 0; i < doc_.pictures.size(); ++i) {
    ShowPicture& p = doc_.pictures[i];
    if (PictureKey(p) != result->key) continue;
    // The save leaves out a picture with a problem.
    if (!thumb.error.empty()) p.problem = thumb.error;
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = static_cast<int>(i);
    item.iImage = thumb.image;
    SendMessageW(list_, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  UpdateStatus();
}

void MakerWindow::ReadSelection() {
  selection_.clear();
  for (int i = -1; (i = static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, i, LVNI_SELECTED))) >= 0;) {
    selection_.push_back(static_cast<size_t>(i));
  }
}

// The panel shows the first selected picture's settings; a change applies to every selected one.
void MakerWindow::ShowSelection() {
  const bool any = !selection_.empty();
  const ShowPicture shown = any ? doc_.pictures[selection_.front()] : ShowPicture{};
  filling_ = true;
  SetDlgItemTextW(Handle(), IdCaption, Utf8ToWide(shown.caption).c_str());
  SetComboIndex(GetDlgItem(Handle(), IdWait), shown.wait);
  SetComboIndex(GetDlgItem(Handle(), IdPlacement), static_cast<int>(shown.placement));
  SetComboIndex(GetDlgItem(Handle(), IdEffect), shown.effect);
  SetDlgItemTextW(Handle(), IdBoxWidth,
                  (std::to_wstring(BoxWidthOf(shown.placement)) + L" (follows the placement)").c_str());
  for (int id : {IdCaption, IdWait, IdPlacement, IdEffect, IdPlay}) {
    EnableWindow(GetDlgItem(Handle(), id), any);
  }
  filling_ = false;
  CheckCaption();
}

void MakerWindow::ShowShowSettings() {
  filling_ = true;
  const ShowSettings& show = doc_.show;
  SetDlgItemTextW(Handle(), IdTopCaption, Utf8ToWide(show.caption).c_str());
  SetDlgItemTextW(Handle(), IdSetupTitle, Utf8ToWide(show.setupTitle).c_str());
  SetDlgItemTextW(Handle(), IdBackground, (Utf8ToWide(ReadableColorName(show.background)) + L"\u2026").c_str());
  SetDlgItemTextW(Handle(), IdMusic,
                  show.music.Empty() ? L"None\u2026" : (show.music.file.filename().wstring() + L"\u2026").c_str());
  SetDlgItemTextW(Handle(), IdLogo, show.setupLogo.Empty()
                                        ? L"From the first picture\u2026"
                                        : (show.setupLogo.file.filename().wstring() + L"\u2026").c_str());
  HWND shrink = GetDlgItem(Handle(), IdShrink);
  SetComboIndex(shrink, -1);
  for (size_t i = 0; i < std::size(kShrinks); ++i) {
    if (kShrinks[i].width == show.fitWidth && kShrinks[i].height == show.fitHeight) {
      SetComboIndex(shrink, static_cast<int>(i));
    }
  }
  HWND codePage = GetDlgItem(Handle(), IdCodePage);
  SetComboIndex(codePage, -1);
  for (size_t i = 0; i < std::size(kCodePages); ++i) {
    if (kCodePages[i].codePage == show.codePage) SetComboIndex(codePage, static_cast<int>(i));
  }
  filling_ = false;
}

void MakerWindow::ApplyToSelected(int control) {
  const HWND h = GetDlgItem(Handle(), control);
  const int index = ComboIndex(h);
  const std::string caption = WideToUtf8(WindowText(h));
  ChangePictures(doc_, selection_, [&](ShowPicture& p) {
    switch (control) {
      case IdCaption: p.caption = caption; break;
      case IdWait: p.wait = index; break;
      case IdPlacement: p.placement = static_cast<Placement>(index); break;
      case IdEffect: p.effect = index; break;
    }
  });
  if (control == IdCaption) CheckCaption();
  if (control == IdPlacement) ShowSelection();
  if (control == IdEffect) PlayPreview();
}

namespace {
// What a caption holds that the code page cannot: "“사”, “진” cannot be written in code page
// 1252"; empty when it can be written.
std::wstring UnwritableText(const std::string& caption, int codePage) {
  std::vector<UnwritableCharacter> unwritable;
  try {
    unwritable = UnwritableCharacters(caption, codePage);
  } catch (const std::runtime_error& error) {  // a code page this system does not know
    return Utf8ToWide(error.what());
  }
  std::wstring characters;
  for (const UnwritableCharacter& c : unwritable) {
    const std::wstring quoted = L"\u201C" + Utf8ToWide(c.text) + L"\u201D";
    if (characters.find(quoted) != std::wstring::npos) continue;
    characters += (characters.empty() ? L"" : L", ") + quoted;
  }
  if (characters.empty()) return characters;
  return characters + L" cannot be written in code page " + std::to_wstring(codePage);
}
}  // namespace

void MakerWindow::PlaceMark(int id, int left, int top) {
  MoveWindow(GetDlgItem(Handle(), id), left, top, Px(MarkSize), Px(MarkSize), TRUE);
}

// A caption character the show's code page cannot hold is marked at the caption as it is typed:
// its label turns red, a warning sign stands beside it, and its tooltip and the status bar name
// the characters.
void MakerWindow::CheckCaption() {
  std::wstring pictureText;
  for (size_t i : selection_) {
    pictureText = UnwritableText(doc_.pictures[i].caption, doc_.show.codePage);
    if (!pictureText.empty()) break;
  }
  const std::wstring topText = UnwritableText(doc_.show.caption, doc_.show.codePage);
  captionMarks_.clear();
  if (!topText.empty()) captionMarks_ = L"The top caption: " + topText;
  if (!pictureText.empty()) {
    captionMarks_ += (captionMarks_.empty() ? L"" : L"  |  ") + (L"The caption: " + pictureText);
  }
  for (auto [mark, label, box, text] : {std::tuple{IdCaptionMark, IdCaptionLabel, IdCaption, pictureText},
                                        std::tuple{IdTopCaptionMark, IdTopCaptionLabel, IdTopCaption, topText}}) {
    const HWND markWindow = GetDlgItem(Handle(), mark);
    if (!text.empty()) {
      const HICON warning = static_cast<HICON>(
          LoadImageW(nullptr, IDI_WARNING, IMAGE_ICON, Px(MarkSize), Px(MarkSize), LR_SHARED));
      SendMessageW(markWindow, STM_SETICON, reinterpret_cast<WPARAM>(warning), 0);
    }
    ShowWindow(markWindow, text.empty() ? SW_HIDE : SW_SHOWNA);
    InvalidateRect(GetDlgItem(Handle(), label), nullptr, TRUE);
    for (int id : {mark, box}) {
      TTTOOLINFOW tool{};
      tool.cbSize = sizeof tool;
      tool.hwnd = Handle();
      tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(Handle(), id));
      tool.lpszText = const_cast<wchar_t*>(text.c_str());
      SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }
  UpdateStatus();
}

void MakerWindow::PlayPreview() {
  if (selection_.empty()) return;
  const size_t index = selection_.front();
  const ShowPicture& p = doc_.pictures[index];
  // From the picture before (for the first, the last one: the show cycles).
  const ShowPicture& before = doc_.pictures[index == 0 ? doc_.pictures.size() - 1 : index - 1];
  const int effect = p.effect == RandomEffect ? 1 + static_cast<int>(FxRandom(LastEffect)) : p.effect;
  preview_->Play(ThumbnailOf(before).picture, ThumbnailOf(p).picture, effect, BoxWidthOf(p.placement));
}

// The status bar says what a save does until it ends; otherwise which caption characters cannot
// be written, or else the show's pictures and the selection.
void MakerWindow::UpdateStatus() {
  if (save_) {
    SetWindowTextW(status_, savingText_.c_str());
    return;
  }
  if (!saveResult_.empty()) {
    SetWindowTextW(status_, saveResult_.c_str());
    return;
  }
  if (!captionMarks_.empty()) {
    SetWindowTextW(status_, captionMarks_.c_str());
    return;
  }
  size_t bad = 0;
  for (const ShowPicture& p : doc_.pictures) bad += !p.problem.empty();
  std::wstring text = std::to_wstring(doc_.pictures.size()) + L" pictures";
  if (bad) text += L", " + std::to_wstring(bad) + L" cannot be read";
  const size_t waiting = std::count_if(thumbnails_.begin(), thumbnails_.end(), [](const auto& entry) {
    return entry.second.image == 0 && entry.second.error.empty();
  });
  if (waiting) text += L", " + std::to_wstring(waiting) + L" thumbnails to make";
  if (selection_.size() == 1) {
    const ShowPicture& one = doc_.pictures[selection_.front()];
    text += L"  |  " + one.source.file.wstring();
    if (!one.problem.empty()) text += L": " + Utf8ToWide(one.problem);
  } else if (selection_.size() > 1) {
    text += L"  |  " + std::to_wstring(selection_.size()) + L" selected";
  }
  SetWindowTextW(status_, text.c_str());
}

void MakerWindow::UpdateTitle() {
  SetWindowTextW(Handle(), ((name_.empty() ? L"Untitled" : name_) + kTitleSuffix).c_str());
}

void MakerWindow::ChooseAndAddPictures(bool folder) {
  MakerSettings remembered = LoadMakerSettings();
  static const std::vector<COMDLG_FILTERSPEC> pictures = {
      {L"Pictures", L"*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.bmp;*.gif;*.tga;*.psd;*.pnm;*.ppm;*.pgm"},
      {L"All files", L"*.*"}};
  std::vector<std::wstring> chosen =
      AskForFiles(Handle(), folder ? L"Add folder" : L"Add pictures", false, folder, !folder,
                  folder ? std::vector<COMDLG_FILTERSPEC>{} : pictures, remembered.pictureFolder);
  if (chosen.empty()) return;
  remembered.pictureFolder = folder ? chosen.front() : DirectoryOf(chosen.front());
  SaveMakerSettings(remembered);
  AddInputs(chosen);
}

void MakerWindow::ChooseBackground() {
  static COLORREF custom[16] = {};
  uint8_t rgb[3] = {};
  ColorRgb(doc_.show.background, rgb);
  CHOOSECOLORW choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = Handle();
  choose.rgbResult = RGB(rgb[0], rgb[1], rgb[2]);
  choose.lpCustColors = custom;
  choose.Flags = CC_RGBINIT | CC_FULLOPEN;
  if (!ChooseColorW(&choose)) return;
  doc_.show.background = ColorText(GetRValue(choose.rgbResult), GetGValue(choose.rgbResult),
                                   GetBValue(choose.rgbResult));
  ShowShowSettings();
}

// A file the show carries (its music, the Setup logo): chosen with the system's dialog, and
// named on its button.
void MakerWindow::ChooseShowFile(const wchar_t* title, COMDLG_FILTERSPEC type, FilePart& file) {
  std::vector<std::wstring> chosen = AskForFiles(Handle(), title, false, false, false,
                                                 {type, {L"All files", L"*.*"}},
                                                 LoadMakerSettings().pictureFolder);
  if (chosen.empty()) return;
  file = FilePart{fs::path(chosen.front())};
  ShowShowSettings();
}

void MakerWindow::Open() {
  MakerSettings remembered = LoadMakerSettings();
  std::vector<std::wstring> chosen = AskForFiles(
      Handle(), L"Open", false, false, false,
      {{L"Screensavers and Setup files", L"*.scr;*.exe"}, {L"All files", L"*.*"}},
      remembered.saveFolder);
  if (chosen.empty()) return;
  OpenFile(fs::path(chosen.front()));
  remembered.saveFolder = DirectoryOf(chosen.front());
  SaveMakerSettings(remembered);
}

void MakerWindow::OpenFile(const fs::path& file) {
  doc_ = OpenShow(file, static_cast<int>(GetACP()));
  selection_.clear();
  // Thumbnails are found by file and offset, which a file saved anew no longer keeps.
  thumbnails_.clear();
  ImageList_SetImageCount(images_, 2);
  name_ = file.stem().wstring();
  UpdateTitle();
  RequestThumbnails();
  FillList();
  ShowSelection();
  ShowShowSettings();
  UpdateStatus();
  if (!doc_.openProblems.empty()) {
    std::wstring text = L"This file opened as far as it can be read. Problems found:\n";
    for (const std::string& problem : doc_.openProblems) text += L"\n\u2022 " + Utf8ToWide(problem);
    MessageBoxW(Handle(), text.c_str(), app::Title().c_str(), MB_OK | MB_ICONWARNING);
  }
}

void MakerWindow::Save(SaveKind kind) {
  if (save_) return;  // one save at a time
  if (doc_.pictures.empty()) throw AppError("the show has no pictures yet");
  const std::string overLimit = ShowLimitProblem(doc_);
  if (!overLimit.empty()) throw AppError(overLimit);
  // A caption the code page cannot hold is named before anything is asked or written.
  std::wstring unwritable = UnwritableText(doc_.show.caption, doc_.show.codePage);
  if (!unwritable.empty()) unwritable = L"The top caption: " + unwritable;
  for (size_t i = 0; i < doc_.pictures.size() && unwritable.empty(); ++i) {
    const ShowPicture& p = doc_.pictures[i];
    unwritable = p.problem.empty() ? UnwritableText(p.caption, doc_.show.codePage) : L"";
    if (!unwritable.empty()) {
      unwritable = L"The caption of picture " + std::to_wstring(i + 1) + L" (" + Utf8ToWide(p.name) + L"): " + unwritable;
    }
  }
  if (!unwritable.empty()) {
    unwritable += L".\n\nChoose a code page that holds it (UTF-8 holds every character) or change the "
                  L"caption. Nothing was saved.";
    MessageBoxW(Handle(), unwritable.c_str(), app::Title().c_str(), MB_OK | MB_ICONWARNING);
    return;
  }
  MakerSettings remembered = LoadMakerSettings();
  fs::path output;
  if (kind == SaveKind::TryIt) {
    wchar_t folder[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, folder);
    output = fs::path(folder) / (L"PicShow Maker try " + std::to_wstring(GetTickCount64()) + L".scr");
  } else {
    const bool setup = kind == SaveKind::Setup;
    const std::wstring name = name_.empty() ? L"Untitled" : name_;
    std::vector<std::wstring> chosen = AskForFiles(
        Handle(), setup ? L"Save Setup file" : L"Save screensaver", true, false, false,
        {setup ? COMDLG_FILTERSPEC{L"Setup file", L"*.exe"} : COMDLG_FILTERSPEC{L"Screensaver", L"*.scr"}},
        remembered.saveFolder, name + (setup ? L" Setup.exe" : L".scr"));
    if (chosen.empty()) return;
    output = fs::path(chosen.front());
    remembered.saveFolder = DirectoryOf(chosen.front());
    SaveMakerSettings(remembered);
  }
  // Pictures that cannot be read are left out after one confirmation.
  size_t bad = 0;
  for (const ShowPicture& p : doc_.pictures) bad += !p.problem.empty();
  if (bad == doc_.pictures.size()) throw AppError("none of the show's pictures can be read");
  if (bad && kind != SaveKind::TryIt) {
    std::wstring question = std::to_wstring(bad) + (bad == 1 ? L" picture cannot" : L" pictures cannot") +
                            L" be read and will be left out. Save without them?";
    if (MessageBoxW(Handle(), question.c_str(), app::Title().c_str(), MB_OKCANCEL | MB_ICONWARNING) != IDOK) return;
  }
  const fs::path engine = ProgramFolder() / "PicShow.scr";
  SaveJob::Write write;
  if (kind == SaveKind::Setup) {
    const std::string showName = WideToUtf8(name_);
    write = [output, engine, showName](const ShowDocument& doc, const SaveControl& control) {
      SaveSetupFile(doc, output, engine, ProgramFolder() / "Setup.exe", control, showName);
    };
  } else {
    write = [output, engine](const ShowDocument& doc, const SaveControl& control) {
      SaveScreensaver(doc, output, engine, control);
    };
  }
  if (kind == SaveKind::Screensaver) {
    name_ = output.stem().wstring();
    UpdateTitle();
    // Saved over the file its pictures are read from, the show goes on from the new file.
    reopenAfterSave_.clear();
    for (const ShowPicture& p : doc_.pictures) {
      std::error_code error;
      if (p.record && fs::equivalent(p.source.file, output, error)) reopenAfterSave_ = output;
    }
  }
  SendMessageW(progress_, PBM_SETRANGE32, 0, static_cast<LPARAM>(doc_.pictures.size()));
  SendMessageW(progress_, PBM_SETPOS, 0, 0);
  // Over the storyboard's bottom edge, above it in the order of the siblings.
  for (HWND control : {progress_, cancel_}) {
    SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  }
  save_ = std::make_unique<SaveJob>(Handle(), WmSaveProgress, WmSaveFinished, doc_, output,
                                    kind == SaveKind::TryIt, std::move(write));
  savingText_ = L"Saving " + output.wstring() + L"\u2026";
  UpdateStatus();
}

void MakerWindow::OnSaveProgress(WPARAM done, LPARAM total) {
  SendMessageW(progress_, PBM_SETRANGE32, 0, total);
  SendMessageW(progress_, PBM_SETPOS, done, 0);
}

void MakerWindow::OnSaveFinished() {
  std::unique_ptr<SaveJob> job = std::move(save_);
  if (!job) return;
  const std::string error = job->Error();
  const bool tryIt = job->TryIt(), cancelled = job->Cancelled();
  const fs::path output = job->Output();
  job.reset();  // joins the worker
  ShowWindow(progress_, SW_HIDE);
  ShowWindow(cancel_, SW_HIDE);
  const fs::path reopen = std::exchange(reopenAfterSave_, fs::path());
  if (!error.empty()) {
    UpdateStatus();
    throw AppError(error);
  }
  if (!reopen.empty() && !cancelled) OpenFile(reopen);
  // The status bar gives the save's result until the show or the selection changes.
  if (cancelled) saveResult_ = L"The save was cancelled; nothing was written.";
  if (!cancelled && !tryIt) saveResult_ = L"Saved " + output.wstring();
  UpdateStatus();
  if (tryIt && !cancelled) RunAndRemove(output);
}

// Runs a screensaver file full screen (/s) and deletes it once it has ended, from a thread of
// its own, so the window carries on meanwhile.
void MakerWindow::RunAndRemove(const fs::path& saver) {
  std::wstring command = L"\"" + saver.wstring() + L"\" /s";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(saver.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::error_code ignored;
    fs::remove(saver, ignored);
    throw AppError("cannot start " + PathToUtf8(saver));
  }
  CloseHandle(process.hThread);
  std::thread([process = process.hProcess, saver] {
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
    std::error_code ignored;
    fs::remove(saver, ignored);
  }).detach();
}

void MakerWindow::MoveDrag(POINT screen, bool drop) {
  POINT p = screen;
  ScreenToClient(list_, &p);
  LVHITTESTINFO hit{};
  hit.pt = p;
  const int index = static_cast<int>(SendMessageW(list_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  LVINSERTMARK mark{sizeof mark, 0, -1, 0};
  size_t before = doc_.pictures.size();
  if (index >= 0) {
    RECT r{};
    r.left = LVIR_BOUNDS;
    SendMessageW(list_, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
    const bool after = p.x > (r.left + r.right) / 2;
    mark.iItem = index;
    mark.dwFlags = after ? LVIM_AFTER : 0;
    before = static_cast<size_t>(index) + (after ? 1 : 0);
  }
  if (drop) mark.iItem = -1;
  SendMessageW(list_, LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&mark));
  if (drop && index >= 0) {
    selection_ = MovePictures(doc_, selection_, before);
    FillList();
  }
}

void MakerWindow::OnCommand(int id, int code, HWND) {
  switch (id) {
    case IdAddPictures: ChooseAndAddPictures(false); return;
    case IdAddFolder: ChooseAndAddPictures(true); return;
    case IdSave: Save(SaveKind::Screensaver); return;
    case IdSaveSetup: Save(SaveKind::Setup); return;
    case IdTryIt: Save(SaveKind::TryIt); return;
    case IdOpen: Open(); return;
    case IdExit: Close(); return;
    case IdCancel:
    case IDCANCEL:  // Esc
      if (save_) save_->Cancel();
      return;
    case IdDelete:
      RemovePictures(doc_, selection_);
      selection_.clear();
      FillList();
      ShowSelection();
      UpdateStatus();
      return;
    case IdMoveUp:
    case IdMoveDown:
      selection_ = NudgePictures(doc_, selection_, id == IdMoveUp ? -1 : 1);
      FillList();
      return;
    case IdSortName:
    case IdSortDate:
      SortPictures(doc_, id == IdSortName ? SortOrder::Name : SortOrder::Date);
      selection_.clear();
      FillList();
      ShowSelection();
      return;
    case IdSelectAll:
      selection_.clear();
      for (size_t i = 0; i < doc_.pictures.size(); ++i) selection_.push_back(i);
      FillList();
      ShowSelection();
      UpdateStatus();
      return;
    case IdPlay: PlayPreview(); return;
    case IdBackground: ChooseBackground(); return;
    case IdMusic: ChooseShowFile(L"Music", {L"Music (WAV, MP3)", L"*.wav;*.mp3"}, doc_.show.music); return;
    case IdLogo: ChooseShowFile(L"Setup logo", {L"Bitmaps", L"*.bmp"}, doc_.show.setupLogo); return;
  }
  if (filling_) return;
  const HWND control = GetDlgItem(Handle(), id);
  if (id == IdCaption && code == EN_CHANGE) ApplyToSelected(id);
  if ((id == IdWait || id == IdPlacement || id == IdEffect) && code == CBN_SELCHANGE) ApplyToSelected(id);
  if (id == IdTopCaption && code == EN_CHANGE) {
    doc_.show.caption = WideToUtf8(WindowText(control));
    CheckCaption();
  }
  if (id == IdSetupTitle && code == EN_CHANGE) doc_.show.setupTitle = WideToUtf8(WindowText(control));
  if (id == IdShrink && code == CBN_SELCHANGE) {
    const Shrink& s = kShrinks[std::max(0, ComboIndex(control))];
    doc_.show.fitWidth = s.width, doc_.show.fitHeight = s.height;
  }
  if (id == IdCodePage && code == CBN_SELCHANGE) {
    doc_.show.codePage = kCodePages[std::max(0, ComboIndex(control))].codePage;
    CheckCaption();
  }
}

LRESULT MakerWindow::OnNotify(NMHDR* header) {
  if (header->idFrom != IdList) return 0;
  switch (header->code) {
    case LVN_ITEMCHANGED: {
      auto* change = reinterpret_cast<NMLISTVIEW*>(header);
      if (!filling_ && (change->uChanged & LVIF_STATE) && !selectionPending_) {
        // Many items change at once (a click, a rubber band): the panels follow once, afterwards.
        selectionPending_ = true;
        PostMessageW(Handle(), WmSelection, 0, 0);
      }
      return 0;
    }
    case LVN_KEYDOWN:
      if (reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == VK_DELETE) OnCommand(IdDelete, 0, nullptr);
      return 0;
    case LVN_BEGINDRAG:
      dragging_ = true;
      SetCapture(Handle());
      return 0;
    case LVN_GETINFOTIPW: {
      auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(header);
      if (tip->iItem < 0 || static_cast<size_t>(tip->iItem) >= doc_.pictures.size()) return 0;
      const ShowPicture& p = doc_.pictures[tip->iItem];
      std::wstring text = p.source.file.wstring();
      if (!p.problem.empty()) text += L"\r\n" + Utf8ToWide(p.problem);
      lstrcpynW(tip->pszText, text.c_str(), tip->cchTextMax);
      return 0;
    }
  }
  return 0;
}

LRESULT MakerWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_DPICHANGED: {
      // Moved to a screen of another DPI: the fonts and the layout follow, in the rectangle the
      // system suggests.
      dpi_ = HIWORD(wParam);
      const HFONT old = std::exchange(font_, CreateMessageFont(dpi_));
      EnumChildWindows(Handle(), [](HWND child, LPARAM font) {
        SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
        return TRUE;
      }, reinterpret_cast<LPARAM>(font_));
      DeleteObject(old);
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      preview_->Resize(Px(EffectPreview::DesignWidth), Px(EffectPreview::DesignHeight));
      MakeThumbnails();
      FillList();
      Layout();
      CheckCaption();  // the warning signs at the new size
      return 0;
    }
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_CTLCOLORSTATIC: {
      const LRESULT brush = FaceColouredControl(wParam);
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      const int mark = id == IdCaptionLabel ? IdCaptionMark : id == IdTopCaptionLabel ? IdTopCaptionMark : 0;
      if (mark && IsWindowVisible(GetDlgItem(Handle(), mark))) {
        SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0xC0, 0x00, 0x00));
      }
      return brush;
    }
    case WmThumbnail:
      OnThumbnail(lParam);
      return 0;
    case WmSelection:
      selectionPending_ = false;
      saveResult_.clear();
      ReadSelection();
      ShowSelection();
      UpdateStatus();
      PlayPreview();
      return 0;
    case WmSaveFinished:
      OnSaveFinished();
      return 0;
    case WmSaveProgress:
      OnSaveProgress(wParam, lParam);
      return 0;
    case WM_MOUSEMOVE:
      if (dragging_) {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(Handle(), &p);
        MoveDrag(p, false);
      }
      return 0;
    case WM_LBUTTONUP:
      if (dragging_) {
        dragging_ = false;
        ReleaseCapture();
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(Handle(), &p);
        MoveDrag(p, true);
      }
      return 0;
    case WM_DROPFILES: {
      auto drop = reinterpret_cast<HDROP>(wParam);
      std::vector<std::wstring> paths;
      const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(path);
      }
      DragFinish(drop);
      AddInputs(paths);
      return 0;
    }
  }
  return Window::HandleMessage(message, wParam, lParam);
}
