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
#include <sstream>
#include <thread>

#include "maker/MakerSettings.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/WinText.h"

namespace {

enum Command : int {
  IdOpen = 100, IdAddPictures, IdAddFolder, IdTryIt, IdSave, IdSaveSetup, IdExit,
  IdDelete, IdMoveUp, IdMoveDown, IdSortName, IdSortDate, IdSelectAll,
  IdList = 1000, IdCaption, IdWait, IdPlacement, IdEffect, IdBoxWidth, IdPlay, IdPreview,
  IdTopCaption, IdBackground, IdShrink, IdCodePage, IdMusic, IdSetupTitle, IdLogo,
  IdStatus, IdProgress, IdCancel,
};

constexpr UINT WmThumbnail = WM_APP + 1;
constexpr UINT WmSaveFinished = WM_APP + 2;
constexpr UINT WmSelection = WM_APP + 3;
constexpr int ThumbWidth = 160, ThumbHeight = 120;
constexpr int PanelWidth = 300;
constexpr int Row = 24, Gap = 4, LabelWidth = 96;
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
// be read (a warning sign on dark red).
Bitmap24 PlainThumbnail(uint8_t b, uint8_t g, uint8_t r) {
  Bitmap24 picture(ThumbWidth, ThumbHeight);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      uint8_t* p = picture.Row(y) + 3 * x;
      p[0] = b, p[1] = g, p[2] = r;
    }
  }
  return picture;
}

Bitmap24 BadgeThumbnail() {
  Bitmap24 picture = PlainThumbnail(0x20, 0x20, 0x70);
  // A yellow triangle with a dark "!" in it.
  const int cx = ThumbWidth / 2, top = 25, bottom = 95;
  for (int y = top; y <= bottom; ++y) {
    const int half = (y - top) * 40 / (bottom - top);
    for (int x = cx - half; x <= cx + half; ++x) {
      uint8_t* p = picture.Row(y) + 3 * x;
      const bool mark = std::abs(x - cx) <= 3 && ((y >= 45 && y <= 75) || (y >= 82 && y <= 88));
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

// The system's file dialog: `folder` picks folders; `save` asks for one file to write, with
// `extension` as its type. Returns the chosen paths; none when the user cancels.
std::vector<std::wstring> AskForFiles(HWND owner, const wchar_t* title, bool save, bool folder,
                                      bool several, const std::vector<COMDLG_FILTERSPEC>& types,
                                      const std::wstring& startFolder,
                                      const std::wstring& defaultName = L"") {
  std::vector<std::wstring> chosen;
  IFileDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr,
                              CLSCTX_INPROC_SERVER,
                              save ? IID_IFileSaveDialog : IID_IFileOpenDialog,
                              reinterpret_cast<void**>(&dialog)))) {
    throw AppError("the system's file dialog is not available");
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  options |= FOS_FORCEFILESYSTEM;
  if (folder) options |= FOS_PICKFOLDERS;
  if (several) options |= FOS_ALLOWMULTISELECT;
  if (save) options |= FOS_OVERWRITEPROMPT;
  dialog->SetOptions(options);
  dialog->SetTitle(title);
  if (!types.empty()) dialog->SetFileTypes(static_cast<UINT>(types.size()), types.data());
  if (save && !types.empty()) dialog->SetDefaultExtension(types.front().pszSpec + 2);
  if (!defaultName.empty()) dialog->SetFileName(defaultName.c_str());
  IShellItem* start = nullptr;
  if (!startFolder.empty() &&
      SUCCEEDED(SHCreateItemFromParsingName(startFolder.c_str(), nullptr, IID_IShellItem,
                                            reinterpret_cast<void**>(&start)))) {
    dialog->SetFolder(start);
    start->Release();
  }
  auto addItem = [&](IShellItem* item) {
    PWSTR path = nullptr;
    if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      chosen.push_back(path);
      CoTaskMemFree(path);
    }
  };
  if (SUCCEEDED(dialog->Show(owner))) {
    IShellItemArray* items = nullptr;
    IShellItem* item = nullptr;
    if (!save && SUCCEEDED(static_cast<IFileOpenDialog*>(dialog)->GetResults(&items))) {
      DWORD count = 0;
      items->GetCount(&count);
      for (DWORD i = 0; i < count; ++i) {
        if (SUCCEEDED(items->GetItemAt(i, &item))) {
          addItem(item);
          item->Release();
        }
      }
      items->Release();
    } else if (SUCCEEDED(dialog->GetResult(&item))) {
      addItem(item);
      item->Release();
    }
  }
  dialog->Release();
  return chosen;
}

}  // namespace

// A save running on a worker thread: the builder writes the file under a temporary name and
// renames it into place only when complete. The window hears of the end by WmSaveFinished.
class SaveJob {
 public:
  SaveJob(HWND window, BuildOptions options, std::string settingsText, fs::path settingsFile,
          bool tryIt)
      : tryIt_(tryIt), output_(PathFromUtf8(options.output)), settingsFile_(std::move(settingsFile)) {
    thread_ = std::thread([this, window, options = std::move(options),
                           text = std::move(settingsText)] {
      try {
        PendingFile settings(settingsFile_);
        settings.Write(text);
        settings.Commit();
        std::ostringstream log;
        BuildScreensaver(options, log);
      } catch (const std::exception& failure) {
        error_ = failure.what();
      }
      std::error_code ignored;
      fs::remove(settingsFile_, ignored);
      PostMessageW(window, WmSaveFinished, 0, 0);
    });
  }
  ~SaveJob() {
    if (thread_.joinable()) thread_.join();
  }
  const std::string& Error() const { return error_; }
  bool TryIt() const { return tryIt_; }
  const fs::path& Output() const { return output_; }

 private:
  bool tryIt_;
  fs::path output_, settingsFile_;
  std::string error_;
  std::thread thread_;
};

MakerWindow::MakerWindow() {
  MakerSettings remembered = LoadMakerSettings();
  const HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  Create(L"PicShowMakerWindow", L"Untitled" + std::wstring(kTitleSuffix),
         WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, CW_USEDEFAULT, CW_USEDEFAULT,
         remembered.width, remembered.height, nullptr, icon, GetSysColorBrush(COLOR_BTNFACE));
  app::SetMainWindow(Handle());
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  CreateMenus();
  CreateControls();
  workers_ = std::make_unique<ThumbnailWorkers>(Handle(), WmThumbnail, ThumbWidth, ThumbHeight);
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
    remembered.width = r.right - r.left;
    remembered.height = r.bottom - r.top;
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
  list_ = CreateChild(w, WC_LISTVIEWW, L"", WS_TABSTOP | LVS_ICON | LVS_SHOWSELALWAYS | LVS_AUTOARRANGE,
                      0, 0, 100, 100, IdList, font_, WS_EX_CLIENTEDGE);
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_INFOTIP | LVS_EX_DOUBLEBUFFER,
               LVS_EX_INFOTIP | LVS_EX_DOUBLEBUFFER);
  images_ = ImageList_Create(ThumbWidth, ThumbHeight, ILC_COLOR24, 2, 64);
  for (const Bitmap24& picture : {PlainThumbnail(0x60, 0x60, 0x60), BadgeThumbnail()}) {
    HBITMAP bitmap = DibOf(picture);
    ImageList_Add(images_, bitmap, nullptr);
    DeleteObject(bitmap);
  }
  SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images_));
  SendMessageW(list_, LVM_SETICONSPACING, 0, MAKELPARAM(ThumbWidth + 16, ThumbHeight + 36));

  // The panels, in the order of their layout (and of the Tab key).
  auto label = [&](const wchar_t* text) {
    panel_.push_back(CreateChild(w, L"STATIC", text, SS_LEFT, 0, 0, 10, 10, -1, font_));
  };
  auto control = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
    HWND h = CreateChild(w, cls, text, WS_TABSTOP | style, 0, 0, 10, 10, id, font_,
                         wcscmp(cls, L"EDIT") == 0 ? WS_EX_CLIENTEDGE : 0);
    panel_.push_back(h);
    return h;
  };
  const DWORD dropList = CBS_DROPDOWNLIST | WS_VSCROLL;
  panel_.push_back(CreateChild(w, L"STATIC", L"Picture", SS_LEFT, 0, 0, 10, 10, -1, font_));
  label(L"&Caption:");
  control(L"EDIT", L"", ES_AUTOHSCROLL, IdCaption);
  label(L"&Display time:");
  HWND wait = control(L"COMBOBOX", L"", dropList, IdWait);
  for (int units = 0; units <= 99; ++units) AddComboItem(wait, std::to_wstring(units * 2) + L" seconds");
  label(L"P&lacement:");
  HWND placement = control(L"COMBOBOX", L"", dropList, IdPlacement);
  for (const wchar_t* text : kPlacements) AddComboItem(placement, text);
  label(L"&Effect:");
  HWND effect = control(L"COMBOBOX", L"", dropList, IdEffect);
  AddComboItem(effect, L"Random");
  for (int n = 1; n <= kFxLastEffect; ++n) {
    AddComboItem(effect, std::to_wstring(n) + L" \u2014 " + Utf8ToWide(FxEffectName(n)));
  }
  label(L"&Box width:");
  HWND box = control(L"COMBOBOX", L"", dropList, IdBoxWidth);
  for (int width = kFxMinBoxWidth; width <= 32; ++width) AddComboItem(box, std::to_wstring(width));
  preview_ = std::make_unique<EffectPreview>(w, 0, 0, IdPreview);
  panel_.push_back(preview_->Handle());
  control(L"BUTTON", L"&Play", BS_PUSHBUTTON, IdPlay);

  panel_.push_back(CreateChild(w, L"STATIC", L"Show", SS_LEFT, 0, 0, 10, 10, -1, font_));
  label(L"&Top caption:");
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
}

void MakerWindow::Layout() {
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
  MoveWindow(progress_, 8, bottom - Row - 6, std::max(40, panelLeft - 110), Row - 4, TRUE);
  MoveWindow(cancel_, std::max(50, panelLeft - 96), bottom - Row - 8, 88, Row, TRUE);
  int y = 6;
  const int x = panelLeft + 8, width = PanelWidth - 16, fieldWidth = width - LabelWidth;
  size_t i = 0;
  auto next = [&] { return panel_[i++]; };
  auto heading = [&] {
    MoveWindow(next(), x, y, width, Row - 6, TRUE);
    y += Row - 4;
  };
  auto field = [&](bool combo) {
    MoveWindow(next(), x, y + 4, LabelWidth - 4, Row - 6, TRUE);
    MoveWindow(next(), x + LabelWidth, y, fieldWidth, combo ? Row + 200 : Row - 2, TRUE);
    y += Row + Gap;
  };
  heading();
  field(false);  // caption
  field(true);   // display time
  field(true);   // placement
  field(true);   // effect
  field(true);   // box width
  MoveWindow(next(), x, y, EffectPreview::Width + 2, EffectPreview::Height + 2, TRUE);
  y += EffectPreview::Height + 2 + Gap;
  MoveWindow(next(), x, y, 80, Row, TRUE);  // Play
  y += Row + 2 * Gap;
  heading();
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
  std::vector<fs::path> paths;
  for (const InputPicture& picture : CollectInputs(utf8, SortOrder::None)) paths.push_back(picture.path);
  const size_t first = story_.Append(paths);
  if (name_.empty() && inputs.size() == 1) {
    name_ = PathFromUtf8(utf8.front()).stem().wstring();
    UpdateTitle();
  }
  for (size_t i = first; i < story_.Size(); ++i) {
    const StoryPicture& p = story_.Pictures()[i];
    thumbnails_[p.id] = Thumbnail{};
    workers_->Request(p.id, p.path);
  }
  FillList();
  UpdateStatus();
}

void MakerWindow::FillList() {
  filling_ = true;
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
  SendMessageW(list_, LVM_SETITEMCOUNT, story_.Size(), 0);
  int focused = -1;
  for (size_t i = 0; i < story_.Size(); ++i) {
    const StoryPicture& p = story_.Pictures()[i];
    std::wstring name = p.path.filename().wstring();
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    item.iItem = static_cast<int>(i);
    item.pszText = name.data();
    item.iImage = thumbnails_[p.id].image;
    item.lParam = static_cast<LPARAM>(p.id);
    item.stateMask = LVIS_SELECTED;
    item.state = p.selected ? LVIS_SELECTED : 0;
    SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    if (p.selected && focused < 0) focused = static_cast<int>(i);
  }
  if (focused >= 0) {
    LVITEMW state{};
    state.stateMask = state.state = LVIS_FOCUSED;
    SendMessageW(list_, LVM_SETITEMSTATE, focused, reinterpret_cast<LPARAM>(&state));
    SendMessageW(list_, LVM_ENSUREVISIBLE, focused, FALSE);
  }
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list_, nullptr, TRUE);
  filling_ = false;
}

void MakerWindow::OnThumbnail(LPARAM lParam) {
  std::unique_ptr<ThumbnailResult> result = ThumbnailWorkers::TakeResult(lParam);
  auto found = thumbnails_.find(result->id);
  if (found == thumbnails_.end()) return;  // removed meanwhile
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
  const size_t index = story_.IndexOf(result->id);
  if (index < story_.Size()) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = static_cast<int>(index);
    item.iImage = thumb.image;
    SendMessageW(list_, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    if (story_.Pictures()[index].selected || !thumb.error.empty()) UpdateStatus();
  }
}

void MakerWindow::ReadSelection() {
  for (size_t i = 0; i < story_.Size(); ++i) {
    story_.Pictures()[i].selected =
        SendMessageW(list_, LVM_GETITEMSTATE, i, LVIS_SELECTED) & LVIS_SELECTED;
  }
}

// The panel shows the first selected picture's settings; a change applies to every selected one.
void MakerWindow::ShowSelection() {
  const StoryPicture* first = nullptr;
  for (const StoryPicture& p : story_.Pictures()) {
    if (p.selected) {
      first = &p;
      break;
    }
  }
  filling_ = true;
  const StoryPicture shown = first ? *first : StoryPicture{};
  SetDlgItemTextW(Handle(), IdCaption, Utf8ToWide(shown.caption).c_str());
  SetComboIndex(GetDlgItem(Handle(), IdWait), shown.wait);
  SetComboIndex(GetDlgItem(Handle(), IdPlacement), static_cast<int>(shown.placement));
  SetComboIndex(GetDlgItem(Handle(), IdEffect), shown.effect == RandomEffect ? 0 : shown.effect);
  SetComboIndex(GetDlgItem(Handle(), IdBoxWidth), shown.boxWidth - kFxMinBoxWidth);
  for (int id : {IdCaption, IdWait, IdPlacement, IdEffect, IdBoxWidth, IdPlay}) {
    EnableWindow(GetDlgItem(Handle(), id), first != nullptr);
  }
  filling_ = false;
}

void MakerWindow::ApplyToSelected(int control) {
  const HWND h = GetDlgItem(Handle(), control);
  for (StoryPicture& p : story_.Pictures()) {
    if (!p.selected) continue;
    switch (control) {
      case IdCaption: p.caption = WideToUtf8(WindowText(h)); break;
      case IdWait: p.wait = ComboIndex(h); break;
      case IdPlacement: p.placement = static_cast<Placement>(ComboIndex(h)); break;
      case IdEffect: p.effect = ComboIndex(h) == 0 ? RandomEffect : ComboIndex(h); break;
      case IdBoxWidth: p.boxWidth = ComboIndex(h) + kFxMinBoxWidth; break;
    }
  }
  if (control == IdEffect || control == IdBoxWidth) PlayPreview();
}

void MakerWindow::PlayPreview() {
  size_t index = story_.Size();
  for (size_t i = 0; i < story_.Size(); ++i) {
    if (story_.Pictures()[i].selected) {
      index = i;
      break;
    }
  }
  if (index == story_.Size()) return;
  const StoryPicture& p = story_.Pictures()[index];
  // From the picture before (the last one for the first: the show cycles).
  const StoryPicture& before = story_.Pictures()[index == 0 ? story_.Size() - 1 : index - 1];
  const int effect = p.effect == RandomEffect ? 1 + static_cast<int>(FxRandom(kFxLastEffect)) : p.effect;
  preview_->Play(thumbnails_[before.id].picture, thumbnails_[p.id].picture, effect, p.boxWidth);
}

void MakerWindow::UpdateStatus() {
  size_t selected = 0, bad = 0;
  const StoryPicture* one = nullptr;
  for (const StoryPicture& p : story_.Pictures()) {
    if (p.selected) ++selected, one = &p;
    if (!thumbnails_[p.id].error.empty()) ++bad;
  }
  std::wstring text = std::to_wstring(story_.Size()) + L" pictures";
  if (bad) text += L", " + std::to_wstring(bad) + L" cannot be read";
  if (selected == 1) {
    const std::string& error = thumbnails_[one->id].error;
    text += L"  |  " + one->path.wstring();
    if (!error.empty()) text += L": " + Utf8ToWide(error);
  } else if (selected > 1) {
    text += L"  |  " + std::to_wstring(selected) + L" selected";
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
  CHOOSECOLORW choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = Handle();
  choose.rgbResult = show_.background;
  choose.lpCustColors = custom;
  choose.Flags = CC_RGBINIT | CC_FULLOPEN;
  if (!ChooseColorW(&choose)) return;
  show_.background = choose.rgbResult;
  SetDlgItemTextW(Handle(), IdBackground, (Utf8ToWide(ColourValue(show_.background)) + L"\u2026").c_str());
}

// A file the show carries (its music, the Setup logo): chosen with the system's dialog, and
// named on its button.
void MakerWindow::ChooseShowFile(int button, const wchar_t* title, COMDLG_FILTERSPEC type,
                                 fs::path& file) {
  std::vector<std::wstring> chosen = AskForFiles(Handle(), title, false, false, false,
                                                 {type, {L"All files", L"*.*"}},
                                                 LoadMakerSettings().pictureFolder);
  if (chosen.empty()) return;
  file = fs::path(chosen.front());
  SetDlgItemTextW(Handle(), button, (file.filename().wstring() + L"\u2026").c_str());
}

void MakerWindow::Save(bool setup, bool tryIt) {
  if (save_) return;  // one save at a time
  if (story_.Size() == 0) throw AppError("the show has no pictures yet");
  if (setup) throw AppError("saving a Setup file is not available yet");
  // Pictures that cannot be read are left out after one confirmation.
  size_t bad = 0;
  for (const StoryPicture& p : story_.Pictures()) bad += !thumbnails_[p.id].error.empty();
  MakerSettings remembered = LoadMakerSettings();
  fs::path output;
  if (tryIt) {
    wchar_t folder[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, folder);
    output = fs::path(folder) / (L"PicShow Maker try " + std::to_wstring(GetCurrentProcessId()) + L".scr");
  } else {
    std::vector<std::wstring> chosen = AskForFiles(
        Handle(), L"Save screensaver", true, false, false, {{L"Screensaver", L"*.scr"}},
        remembered.saveFolder, (name_.empty() ? L"Untitled" : name_) + L".scr");
    if (chosen.empty()) return;
    output = fs::path(chosen.front());
    remembered.saveFolder = DirectoryOf(chosen.front());
    SaveMakerSettings(remembered);
  }
  if (bad) {
    std::wstring question = std::to_wstring(bad) + (bad == 1 ? L" picture cannot" : L" pictures cannot") +
                            L" be read and will be left out. Save without them?";
    if (MessageBoxW(Handle(), question.c_str(), app::Title().c_str(), MB_OKCANCEL | MB_ICONWARNING) != IDOK) return;
  }
  Storyboard readable;
  for (const StoryPicture& p : story_.Pictures()) {
    if (thumbnails_[p.id].error.empty()) readable.Pictures().push_back(p);
  }
  if (readable.Size() == 0) throw AppError("none of the show's pictures can be read");
  std::string text = ShowSettingsText(readable, show_);
  fs::path settingsFile = output;
  settingsFile += L".settings.tmp";
  BuildOptions options = MakeBuildOptions(readable, show_, output, settingsFile);
  options.engine = PathToUtf8(ProgramFolder() / "PicShow.scr");
  if (!tryIt) {
    name_ = output.stem().wstring();
    UpdateTitle();
  }
  ShowWindow(progress_, SW_SHOW);
  SendMessageW(progress_, PBM_SETMARQUEE, TRUE, 30);
  SetWindowTextW(status_, (L"Saving " + output.wstring() + L"\u2026").c_str());
  save_ = std::make_unique<SaveJob>(Handle(), std::move(options), std::move(text),
                                    std::move(settingsFile), tryIt);
}

void MakerWindow::OnSaveFinished(LPARAM) {
  std::unique_ptr<SaveJob> job = std::move(save_);
  job.reset(job.release());  // joins the worker
  SendMessageW(progress_, PBM_SETMARQUEE, FALSE, 0);
  ShowWindow(progress_, SW_HIDE);
  UpdateStatus();
}

void MakerWindow::MoveDrag(POINT screen, bool drop) {
  POINT p = screen;
  ScreenToClient(list_, &p);
  LVHITTESTINFO hit{};
  hit.pt = p;
  int index = static_cast<int>(SendMessageW(list_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  LVINSERTMARK mark{sizeof mark, 0, -1, 0};
  size_t before = story_.Size();
  if (index >= 0) {
    RECT r{};
    r.left = LVIR_BOUNDS;
    SendMessageW(list_, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
    const bool after = p.x > (r.left + r.right) / 2;
    mark.iItem = index;
    mark.dwFlags = after ? LVIM_AFTER : 0;
    before = static_cast<size_t>(index) + (after ? 1 : 0);
  }
  SendMessageW(list_, LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&mark));
  if (drop) {
    LVINSERTMARK none{sizeof none, 0, -1, 0};
    SendMessageW(list_, LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&none));
    if (index >= 0) {
      story_.MoveSelectedTo(before);
      FillList();
    }
  }
}

void MakerWindow::OnCommand(int id, int code, HWND) {
  switch (id) {
    case IdAddPictures: ChooseAndAddPictures(false); return;
    case IdAddFolder: ChooseAndAddPictures(true); return;
    case IdSave: Save(false, false); return;
    case IdSaveSetup: Save(true, false); return;
    case IdTryIt: Save(false, true); return;
    case IdOpen: throw AppError("opening a screensaver is not available yet");
    case IdExit: Close(); return;
    case IdDelete: {
      for (const StoryPicture& p : story_.Pictures()) {
        if (p.selected) thumbnails_.erase(p.id);
      }
      story_.RemoveSelected();
      FillList();
      ShowSelection();
      UpdateStatus();
      return;
    }
    case IdMoveUp:
    case IdMoveDown:
      story_.MoveSelectedBy(id == IdMoveUp ? -1 : 1);
      FillList();
      return;
    case IdSortName:
    case IdSortDate:
      if (id == IdSortName) story_.SortByName(); else story_.SortByDate();
      FillList();
      return;
    case IdSelectAll:
      for (StoryPicture& p : story_.Pictures()) p.selected = true;
      FillList();
      ShowSelection();
      UpdateStatus();
      return;
    case IdPlay: PlayPreview(); return;
    case IdBackground: ChooseBackground(); return;
    case IdMusic:
      ChooseShowFile(id, L"Music", {L"Music (WAV, MP3)", L"*.wav;*.mp3"}, show_.music);
      return;
    case IdLogo:
      ChooseShowFile(id, L"Setup logo", {L"Pictures", L"*.jpg;*.jpeg;*.png;*.bmp"}, show_.setupLogo);
      return;
  }
  if (filling_) return;
  if (id == IdCaption && code == EN_CHANGE) ApplyToSelected(id);
  if ((id == IdWait || id == IdPlacement || id == IdEffect || id == IdBoxWidth) && code == CBN_SELCHANGE) {
    ApplyToSelected(id);
  }
  if (id == IdTopCaption && code == EN_CHANGE) show_.topCaption = WideToUtf8(WindowText(GetDlgItem(Handle(), id)));
  if (id == IdSetupTitle && code == EN_CHANGE) show_.setupTitle = WideToUtf8(WindowText(GetDlgItem(Handle(), id)));
  if (id == IdShrink && code == CBN_SELCHANGE) {
    const Shrink& s = kShrinks[std::max(0, ComboIndex(GetDlgItem(Handle(), id)))];
    show_.fitWidth = s.width, show_.fitHeight = s.height;
  }
  if (id == IdCodePage && code == CBN_SELCHANGE) {
    show_.codePage = kCodePages[std::max(0, ComboIndex(GetDlgItem(Handle(), id)))].codePage;
  }
}

LRESULT MakerWindow::OnNotify(NMHDR* header) {
  if (header->idFrom != IdList) return 0;
  switch (header->code) {
    case LVN_ITEMCHANGED: {
      auto* change = reinterpret_cast<NMLISTVIEW*>(header);
      if (!filling_ && (change->uChanged & LVIF_STATE) && !selectionPending_) {
        // Many items change at once (a click, Select all): the panels follow once, afterwards.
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
      if (tip->iItem < 0 || static_cast<size_t>(tip->iItem) >= story_.Size()) return 0;
      const StoryPicture& p = story_.Pictures()[tip->iItem];
      std::wstring text = p.path.wstring();
      const std::string& error = thumbnails_[p.id].error;
      if (!error.empty()) text += L"\r\n" + Utf8ToWide(error);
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
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_CTLCOLORSTATIC:
      return FaceColouredControl(wParam);
    case WmThumbnail:
      OnThumbnail(lParam);
      return 0;
    case WmSelection:
      selectionPending_ = false;
      ReadSelection();
      ShowSelection();
      UpdateStatus();
      PlayPreview();
      return 0;
    case WmSaveFinished:
      OnSaveFinished(lParam);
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
