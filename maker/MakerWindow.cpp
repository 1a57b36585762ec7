#include "maker/MakerWindow.h"

#include <commctrl.h>
#include <windowsx.h>
#include <shellapi.h>

#include <base/AppError.h>
#include <base/ProductVersion.h>
#include <builder/SaveProblems.h>

#include <algorithm>
#include <thread>
#include <tuple>

#include "maker/Commands.h"
#include "maker/MakerSettings.h"
#include "maker/OpenJob.h"
#include "maker/RecentFiles.h"
#include "maker/SaveJob.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "ui/WinText.h"

namespace {

constexpr int IdList = 900, IdStatus = 901, IdProgress = 902, IdCancel = 903;
constexpr UINT_PTR IdFindingsTimer = 1;
constexpr UINT WmThumbnail = WM_APP + 1;
constexpr UINT WmSaveFinished = WM_APP + 2;
constexpr UINT WmSelection = WM_APP + 3;
constexpr UINT WmSaveProgress = WM_APP + 4;
constexpr UINT WmOpenFinished = WM_APP + 5;
constexpr int Row = 24;
constexpr wchar_t kProgramName[] = L"PicShow Maker";
constexpr wchar_t kTitleSuffix[] = L" \u2014 PicShow Maker";

// The accelerator table of the commands of one scope.
HACCEL AcceleratorsOf(maker::Scope scope) {
  std::vector<ACCEL> keys;
  for (const maker::Command& command : maker::Commands()) {
    if (command.scope != scope || command.shortcut.key == maker::KeyNone) continue;
    const unsigned m = command.shortcut.modifiers;
    const BYTE flags = static_cast<BYTE>(FVIRTKEY | (m & maker::Ctrl ? FCONTROL : 0) |
                                         (m & maker::Shift ? FSHIFT : 0) | (m & maker::Alt ? FALT : 0));
    keys.push_back(ACCEL{flags, static_cast<WORD>(command.shortcut.key), static_cast<WORD>(command.id)});
  }
  return CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
}

bool IsScreensaverFile(const fs::path& file) {
  std::wstring extension = file.extension().wstring();
  return lstrcmpiW(extension.c_str(), L".scr") == 0;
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
  CreateControls();
  CreateMenus();
  // Kept between runs of the Maker, up to a size, so a show made again starts where it was.
  wchar_t temporary[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temporary);
  prepared_ = std::make_unique<PreparedCache>(fs::path(temporary) / L"PicShow Maker" / L"Prepared pictures",
                                              uint64_t{2} << 30);
  preparer_ = std::make_unique<BackgroundPreparer>(
      *prepared_, [] { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST); });
  storyboard_->SetDpi(dpi_);
  DragAcceptFiles(Handle(), TRUE);
  Layout();
  UpdateStatus();
  ShowWindow(Handle(), SW_SHOW);
}

MakerWindow::~MakerWindow() {
  open_.reset();
  save_.reset();
  preparer_.reset();
  storyboard_.reset();
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
  if (storyboardKeys_) DestroyAcceleratorTable(storyboardKeys_);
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
  open_.reset();
  save_.reset();
  preparer_.reset();
  storyboard_.reset();
}

// The menu bar from the command table, each item with its shortcut's name; the File menu lists
// the recent shows before Exit.
void MakerWindow::CreateMenus() {
  const std::vector<std::wstring> recent = LoadMakerSettings().recent;
  HMENU bar = CreateMenu();
  for (const maker::Menu& menu : maker::MenuBar()) {
    HMENU popup = CreatePopupMenu();
    for (size_t i = 0; i < menu.items.size(); ++i) {
      const int id = menu.items[i];
      const bool recentHere = !recent.empty() && i + 1 < menu.items.size() &&
                              menu.items[i + 1] == maker::RecentFilesBefore && id == maker::IdNone;
      if (recentHere) {
        AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
        for (size_t n = 0; n < recent.size(); ++n) {
          AppendMenuW(popup, MF_STRING, maker::IdRecentFirst + n, maker::RecentMenuText(n, recent[n]).c_str());
        }
      }
      if (id == maker::IdNone) {
        AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
        continue;
      }
      const maker::Command* command = maker::FindCommand(id);
      AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(id),
                  Utf8ToWide(maker::MenuItemText(command->text, command->shortcut)).c_str());
    }
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), Utf8ToWide(menu.title).c_str());
  }
  HMENU old = GetMenu(Handle());
  SetMenu(Handle(), bar);
  if (old) DestroyMenu(old);
  UpdateUndoItems(bar);

  if (!accelerators_) {
    accelerators_ = AcceleratorsOf(maker::Scope::Window);
    app::SetAccelerators(Handle(), accelerators_);
    // Delete, Ctrl+A and Ctrl+Up/Down are the storyboard's while it has the focus, so that
    // elsewhere they edit text or move in a list.
    storyboardKeys_ = AcceleratorsOf(maker::Scope::Storyboard);
    app::SetAccelerators(storyboard_->Handle(), storyboardKeys_);
    app::EnableDialogKeys(Handle());
  }
}

// Undo and Redo named after the step they take back or do again, greyed when there is none.
void MakerWindow::UpdateUndoItems(HMENU menu) {
  for (const auto& [id, name, can] : {std::tuple{maker::IdUndo, history_.UndoName(), history_.CanUndo()},
                                      std::tuple{maker::IdRedo, history_.RedoName(), history_.CanRedo()}}) {
    const maker::Command* command = maker::FindCommand(id);
    const std::string text = std::string(command->text) + (name.empty() ? "" : " " + name);
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STRING | MIIM_STATE;
    std::wstring wide = Utf8ToWide(maker::MenuItemText(text.c_str(), command->shortcut));
    item.dwTypeData = wide.data();
    item.fState = can ? MFS_ENABLED : MFS_GRAYED;
    SetMenuItemInfoW(menu, static_cast<UINT>(id), FALSE, &item);
  }
}

void MakerWindow::CreateControls() {
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES |
                                                   ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&classes);
  const HWND w = Handle();
  storyboard_ = std::make_unique<Storyboard>(w, IdList, WmThumbnail, font_, doc_);
  panels_ = std::make_unique<ShowPanels>(w, font_, dpi_, doc_, selection_, *this);
  status_ = CreateChild(w, STATUSCLASSNAMEW, L"", SBARS_SIZEGRIP, 0, 0, 0, 0, IdStatus, font_);
  progress_ = CreateProgressBar(w, 0, 0, 10, 10, IdProgress, 0, 100, 1);
  SetWindowLongPtrW(progress_, GWL_STYLE, GetWindowLongPtrW(progress_, GWL_STYLE) | PBS_MARQUEE);
  cancel_ = CreateChild(w, L"BUTTON", L"Cancel", BS_PUSHBUTTON, 0, 0, 10, 10, IdCancel, font_);
  ShowWindow(progress_, SW_HIDE);
  ShowWindow(cancel_, SW_HIDE);
}

// The storyboard fills the window beside the panel; the window's design is in 96-DPI pixels,
// scaled to the window's DPI.
void MakerWindow::Layout() {
  if (!panels_) return;  // the controls are not made yet
  const int Row = Px(::Row), PanelWidth = Px(ShowPanels::DesignWidth);
  RECT client{};
  GetClientRect(Handle(), &client);
  SendMessageW(status_, WM_SIZE, 0, 0);
  RECT statusRect{};
  GetWindowRect(status_, &statusRect);
  const int bottom = client.bottom - (statusRect.bottom - statusRect.top);
  const int panelLeft = std::max(0, static_cast<int>(client.right) - PanelWidth);
  MoveWindow(storyboard_->Handle(), 0, 0, panelLeft, bottom, TRUE);
  MoveWindow(panels_->Handle(), panelLeft, 0, client.right - panelLeft, std::max(0, bottom), TRUE);
  // Progress bar and Cancel at the bottom of the storyboard while a save runs.
  MoveWindow(progress_, Px(8), bottom - Row - Px(6), std::max(Px(40), panelLeft - Px(110)), Row - Px(4), TRUE);
  MoveWindow(cancel_, std::max(Px(50), panelLeft - Px(96)), bottom - Row - Px(8), Px(88), Row, TRUE);
}

void MakerWindow::Start(const std::vector<std::wstring>& inputs) {
  TakeInputs(inputs);
  // What the program was started with is where the show starts, not a change to it.
  history_.Clear();
  UpdateTitle();
}

void MakerWindow::AddInputs(const std::vector<std::wstring>& inputs) {
  if (inputs.empty()) return;
  std::vector<std::string> utf8;
  for (const std::wstring& input : inputs) utf8.push_back(WideToUtf8(input));
  // At the end, so the selection stays as it was; nothing is recorded when nothing can be added.
  ShowDocument changed = doc_;
  const size_t added = InsertPictures(changed, changed.pictures.size(), utf8).size();
  EditShow(maker::PicturesAction("Add", added), "", [&] {
    doc_ = std::move(changed);
    // Asked for at once, so that nothing is prepared ahead of their thumbnails.
    storyboard_->RequestThumbnails();
  });
  if (name_.empty() && inputs.size() == 1) {
    name_ = PathFromUtf8(utf8.front()).stem().wstring();
    UpdateTitle();
  }
  storyboard_->RequestThumbnails();
  ShowAll();
}

void MakerWindow::TakeInputs(const std::vector<std::wstring>& inputs) {
  std::vector<std::wstring> shows, pictures;
  for (const std::wstring& input : inputs) (IsShowFile(fs::path(input)) ? shows : pictures).push_back(input);
  if (shows.empty()) {
    AddInputs(pictures);
    return;
  }
  if (shows.size() > 1) {
    std::wstring text = L"One show is open at a time: " + fs::path(shows.front()).filename().wstring() +
                        L" is opened. These were not opened:\n";
    for (size_t i = 1; i < shows.size(); ++i) text += L"\n\u2022 " + shows[i];
    MessageBoxW(Handle(), text.c_str(), app::Title().c_str(), MB_OK | MB_ICONINFORMATION);
  }
  if (RefuseWhileOpening()) return;
  // The pictures go into the show once it is open.
  inputsAfterOpen_ = pictures;
  if (AskToSave(Then::Open, shows.front())) {
    OpenFile(shows.front());
  } else if (afterSave_ != Then::Open) {
    inputsAfterOpen_.clear();  // the open was cancelled, and with it what came along
  }
}

void MakerWindow::EditShow(const std::string& action, const std::string& merge, const std::function<void()>& change) {
  history_.Record(State(), action, merge);
  change();
  ++edits_;
  saveResult_.clear();  // the show has changed since
  UpdateTitle();
  UpdateStatus();
  PrepareAhead();
}

void MakerWindow::PrepareAhead() {
  // The thumbnails come first: they are what the user waits for while the show fills.
  if (!preparer_ || storyboard_->Waiting() > 0) return;
  preparer_->Prepare(doc_, selection_.empty() ? 0 : selection_.front());
}

void MakerWindow::ShowAll() {
  storyboard_->Fill(selection_);
  panels_->ShowSelection();
  panels_->ShowShowSettings();
  panels_->ClearPreview();
  UpdateStatus();
}

void MakerWindow::Delete() {
  if (selection_.empty()) return;
  EditShow(maker::PicturesAction("Delete", selection_.size()), "", [&] {
    RemovePictures(doc_, selection_);
    selection_.clear();
  });
  ShowAll();
}

void MakerWindow::Nudge(int delta) {
  if (selection_.empty()) return;
  EditShow(maker::PicturesAction("Move", selection_.size()), "",
           [&] { selection_ = NudgePictures(doc_, selection_, delta); });
  storyboard_->Fill(selection_);
  panels_->ClearPreview();
}

void MakerWindow::Drop(size_t before) {
  if (before == Storyboard::NoTarget || selection_.empty()) return;
  EditShow(maker::PicturesAction("Move", selection_.size()), "",
           [&] { selection_ = MovePictures(doc_, selection_, before); });
  storyboard_->Fill(selection_);
  panels_->ClearPreview();
}

void MakerWindow::Sort(SortOrder order) {
  if (doc_.pictures.empty()) return;
  EditShow(order == SortOrder::Name ? "Sort by name" : "Sort by date taken", "", [&] {
    SortPictures(doc_, order);
    selection_.clear();
  });
  ShowAll();
}

void MakerWindow::SelectAll() {
  selection_.clear();
  for (size_t i = 0; i < doc_.pictures.size(); ++i) selection_.push_back(i);
  history_.EndMerge();
  storyboard_->Fill(selection_);
  panels_->ShowSelection();
  UpdateStatus();
}

void MakerWindow::Undo() {
  if (history_.CanUndo()) Restore(history_.Undo(State()));
}

void MakerWindow::Redo() {
  if (history_.CanRedo()) Restore(history_.Redo(State()));
}

void MakerWindow::Restore(ShowState state) {
  doc_ = std::move(state.doc);
  selection_ = std::move(state.selection);
  // The state may be older than what the thumbnail workers have found since.
  storyboard_->ApplyFindings(doc_);
  storyboard_->RequestThumbnails();
  ++edits_;
  saveResult_.clear();
  UpdateTitle();
  ShowAll();
  PrepareAhead();
}

std::wstring MakerWindow::ShowName() const { return name_.empty() ? L"Untitled" : name_; }

void MakerWindow::UpdateTitle() {
  SetWindowTextW(Handle(), ((history_.Modified() ? L"*" : L"") + ShowName() + kTitleSuffix).c_str());
  // Undo and Redo follow the history at once: a greyed item would keep its shortcut from working.
  UpdateUndoItems(GetMenu(Handle()));
}

// The status bar says what a save does until it ends; otherwise which caption characters cannot
// be written, or else the show's pictures and the selection.
void MakerWindow::UpdateStatus() {
  if (!panels_ || !storyboard_) return;
  if (save_) {
    SetWindowTextW(status_, savingText_.c_str());
    return;
  }
  if (open_ && !open_->Cancelled()) {
    SetWindowTextW(status_, (L"Opening " + open_->File().wstring() + L"\u2026").c_str());
    return;
  }
  if (!saveResult_.empty()) {
    SetWindowTextW(status_, saveResult_.c_str());
    return;
  }
  if (!panels_->CaptionMarks().empty()) {
    SetWindowTextW(status_, panels_->CaptionMarks().c_str());
    return;
  }
  size_t bad = 0;
  for (const ShowPicture& p : doc_.pictures) bad += !p.problem.empty();
  std::wstring text = Utf8ToWide(maker::PictureCount(doc_.pictures.size()));
  if (bad) text += L", " + std::to_wstring(bad) + L" cannot be read";
  const size_t waiting = storyboard_->Waiting();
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

MakerWindow::Answer MakerWindow::AskSaveChanges() {
  const std::wstring question = L"Do you want to save changes to " + ShowName() + L"?";
  constexpr int SaveButton = 100, DontSaveButton = 101;
  const TASKDIALOG_BUTTON buttons[] = {{SaveButton, L"&Save"}, {DontSaveButton, L"Do&n't save"}};
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = Handle();
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.dwCommonButtons = TDCBF_CANCEL_BUTTON;
  config.pszWindowTitle = kProgramName;
  config.pszMainInstruction = question.c_str();
  config.cButtons = static_cast<UINT>(std::size(buttons));
  config.pButtons = buttons;
  config.nDefaultButton = SaveButton;
  int pressed = 0;
  if (SUCCEEDED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
    return pressed == SaveButton ? Answer::Save : pressed == DontSaveButton ? Answer::DontSave : Answer::Cancel;
  }
  // Without the task dialog, the message box's Yes, No and Cancel ask the same.
  const int answer = MessageBoxW(Handle(), question.c_str(), kProgramName, MB_YESNOCANCEL | MB_ICONWARNING);
  return answer == IDYES ? Answer::Save : answer == IDNO ? Answer::DontSave : Answer::Cancel;
}

bool MakerWindow::AskToSave(Then then, const fs::path& file) {
  if (!history_.Modified()) return true;
  if (save_) {
    app::ShowMessage(L"A save is running. Wait for it to end, or cancel it, first.");
    return false;
  }
  switch (AskSaveChanges()) {
    case Answer::Cancel: return false;
    case Answer::DontSave: return true;
    case Answer::Save: break;
  }
  Save(SaveKind::Screensaver);
  // The save runs beside the window; it goes on with `then` when it has written the file.
  if (save_) afterSave_ = then, afterSaveFile_ = file;
  return false;
}

void MakerWindow::Continue(Then then, const fs::path& file) {
  switch (then) {
    case Then::Nothing: return;
    case Then::Close: DestroyWindow(Handle()); return;
    case Then::New: NewShow(); return;
    case Then::Open: file.empty() ? Open() : OpenFile(file); return;
  }
}

void MakerWindow::NewShow() {
  doc_ = ShowDocument{};
  selection_.clear();
  history_.Clear();
  file_.clear();
  name_.clear();
  saveResult_.clear();
  storyboard_->ForgetThumbnails();
  UpdateTitle();
  ShowAll();
}

void MakerWindow::Open() {
  MakerSettings remembered = LoadMakerSettings();
  std::vector<std::wstring> chosen = AskForFiles(
      Handle(), L"Open", false, false, false,
      {{L"Screensavers and Setup files", L"*.scr;*.exe"}, {L"All files", L"*.*"}},
      remembered.saveFolder);
  if (chosen.empty()) return;
  OpenFile(fs::path(chosen.front()));
  remembered = LoadMakerSettings();
  remembered.saveFolder = DirectoryOf(chosen.front());
  SaveMakerSettings(remembered);
}

bool MakerWindow::RefuseWhileOpening() {
  if (!open_) return false;
  app::ShowMessage(L"A show is being opened. Wait for it, or cancel it (Esc), first.");
  return true;
}

void MakerWindow::OpenFile(const fs::path& file) {
  if (RefuseWhileOpening()) return;
  open_ = std::make_unique<OpenJob>(Handle(), WmOpenFinished, file, static_cast<int>(GetACP()));
  SendMessageW(progress_, PBM_SETMARQUEE, TRUE, 30);
  ShowProgress(true);
  UpdateStatus();
}

void MakerWindow::OnOpenFinished() {
  if (!open_) return;
  const std::unique_ptr<OpenJob> job = std::move(open_);
  const Then then = std::exchange(afterOpen_, Then::Nothing);
  const fs::path thenFile = std::exchange(afterOpenFile_, fs::path());
  const std::vector<std::wstring> inputs = std::exchange(inputsAfterOpen_, {});
  if (job->Cancelled()) {
    UpdateStatus();
    return;  // the window went on when it was cancelled
  }
  SendMessageW(progress_, PBM_SETMARQUEE, FALSE, 0);
  ShowProgress(false);
  if (!job->Error().empty()) {
    UpdateStatus();
    AddInputs(inputs);
    throw AppError(job->Error());
  }
  ApplyOpened(job->File(), std::move(job->Document()));
  AddInputs(inputs);
  Continue(then, thenFile);
}

void MakerWindow::ApplyOpened(const fs::path& file, ShowDocument doc) {
  doc_ = std::move(doc);
  selection_.clear();
  history_.Clear();
  // Ctrl+S goes on saving to a screensaver; a Setup file is only read.
  file_ = IsScreensaverFile(file) ? file : fs::path();
  name_ = file.stem().wstring();
  saveResult_ = std::exchange(resultAfterOpen_, std::wstring());
  Remember(file);
  storyboard_->ForgetThumbnails();
  storyboard_->RequestThumbnails();
  UpdateTitle();
  ShowAll();
  if (!doc_.openProblems.empty()) {
    std::wstring text = L"This file opened as far as it can be read. Problems found:\n";
    for (const std::string& problem : doc_.openProblems) text += L"\n\u2022 " + Utf8ToWide(problem);
    MessageBoxW(Handle(), text.c_str(), app::Title().c_str(), MB_OK | MB_ICONWARNING);
  }
}

void MakerWindow::ShowProgress(bool show) {
  // Over the storyboard's bottom edge, above it in the order of the siblings.
  for (HWND control : {progress_, cancel_}) {
    if (show) {
      SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    } else {
      ShowWindow(control, SW_HIDE);
    }
  }
}

// The File menu's recent shows begin with this one.
void MakerWindow::Remember(const fs::path& file) {
  MakerSettings remembered = LoadMakerSettings();
  remembered.recent = maker::WithRecent(remembered.recent, file.wstring());
  SaveMakerSettings(remembered);
  CreateMenus();
}

void MakerWindow::Save(SaveKind kind) {
  if (save_) return;  // one save at a time
  if (RefuseWhileOpening()) return;  // the show is about to be replaced
  storyboard_->ApplyFindings(doc_);  // the latest thumbnails' findings, not yet shown
  // What stops the save is named before anything is asked or written.
  const std::string problem = SaveProblems(doc_);
  if (!problem.empty()) {
    MessageBoxW(Handle(), Utf8ToWide(problem).c_str(), app::Title().c_str(), MB_OK | MB_ICONWARNING);
    return;
  }
  fs::path output;
  if (kind == SaveKind::TryIt) {
    wchar_t folder[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, folder);
    output = fs::path(folder) / (L"PicShow Maker try " + std::to_wstring(GetTickCount64()) + L".scr");
  } else if (kind == SaveKind::Screensaver && !file_.empty()) {
    output = file_;  // the show's own file: saved again without asking
  } else {
    const bool setup = kind == SaveKind::Setup;
    MakerSettings remembered = LoadMakerSettings();
    std::vector<std::wstring> chosen = AskForFiles(
        Handle(), setup ? L"Save Setup file" : L"Save screensaver", true, false, false,
        {setup ? COMDLG_FILTERSPEC{L"Setup file", L"*.exe"} : COMDLG_FILTERSPEC{L"Screensaver", L"*.scr"}},
        remembered.saveFolder, ShowName() + (setup ? L" Setup.exe" : L".scr"));
    if (chosen.empty()) return;
    output = fs::path(chosen.front());
    remembered.saveFolder = DirectoryOf(chosen.front());
    SaveMakerSettings(remembered);
  }
  // Pictures that cannot be read are left out after one confirmation.
  const size_t bad = PicturesLeftOut(doc_);
  if (bad && kind != SaveKind::TryIt) {
    std::wstring question = std::to_wstring(bad) + (bad == 1 ? L" picture cannot" : L" pictures cannot") +
                            L" be read and will be left out. Save without them?";
    if (MessageBoxW(Handle(), question.c_str(), app::Title().c_str(), MB_OKCANCEL | MB_ICONWARNING) != IDOK) return;
  }
  const fs::path engine = ProgramFolder() / "PicShow.scr";
  SaveJob::Write write;
  PreparedCache* cache = prepared_.get();
  if (kind == SaveKind::Setup) {
    const std::string showName = WideToUtf8(name_);
    write = [output, engine, showName, cache](const ShowDocument& doc, const SaveControl& given) {
      SaveControl control = given;
      control.cache = cache;
      SaveSetupFile(doc, output, engine, ProgramFolder() / "Setup.exe", control, showName);
    };
  } else {
    // Try it plays on the primary monitor: a first picture still to be made is made for it.
    const bool tryIt = kind == SaveKind::TryIt;
    const int screenWidth = tryIt ? GetSystemMetrics(SM_CXSCREEN) : 0;
    const int screenHeight = tryIt ? GetSystemMetrics(SM_CYSCREEN) : 0;
    write = [output, engine, cache, screenWidth, screenHeight](const ShowDocument& doc, const SaveControl& given) {
      SaveControl control = given;
      control.cache = cache;
      control.screenWidth = screenWidth;
      control.screenHeight = screenHeight;
      SaveScreensaver(doc, output, engine, control);
    };
  }
  // Try it plays at once: from the selected picture, with the pictures prepared so far.
  const ShowDocument saved =
      kind == SaveKind::TryIt && prepared_ ? ReadyToTry(doc_, selection_.empty() ? 0 : selection_.front(), *prepared_)
                                           : doc_;
  // Saved over the file its pictures are read from, the show goes on from the new file.
  reopenAfterSave_.clear();
  if (kind == SaveKind::Screensaver || kind == SaveKind::SaveAs) {
    for (const ShowPicture& p : doc_.pictures) {
      std::error_code error;
      if (p.source.record && fs::equivalent(p.source.file, output, error)) reopenAfterSave_ = output;
    }
  }
  SendMessageW(progress_, PBM_SETRANGE32, 0, static_cast<LPARAM>(doc_.pictures.size()));
  SendMessageW(progress_, PBM_SETPOS, 0, 0);
  ShowProgress(true);
  saveKind_ = kind;
  editsAtSave_ = edits_;
  // The save has the processors: it is what the user waits for (Try it must start at once, a save
  // ends sooner). What it makes it keeps in the cache; the thumbnails go on when it ends.
  preparer_->Pause(true);
  storyboard_->PauseThumbnails(true);
  save_ = std::make_unique<SaveJob>(Handle(), WmSaveProgress, WmSaveFinished, saved, output,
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
  const bool cancelled = job->Cancelled();
  const fs::path output = job->Output();
  job.reset();  // joins the worker
  preparer_->Pause(false);
  storyboard_->PauseThumbnails(false);
  ShowProgress(false);
  const fs::path reopen = std::exchange(reopenAfterSave_, fs::path());
  const Then then = std::exchange(afterSave_, Then::Nothing);
  const fs::path thenFile = std::exchange(afterSaveFile_, fs::path());
  if (!error.empty()) {
    UpdateStatus();
    throw AppError(error);
  }
  // The status bar gives the save's result until the show or the selection changes.
  if (cancelled) {
    saveResult_ = L"The save was cancelled; nothing was written.";
    UpdateStatus();
    return;
  }
  if (saveKind_ == SaveKind::TryIt) {
    UpdateStatus();
    RunAndRemove(output);
    return;
  }
  if (saveKind_ != SaveKind::Setup) {
    // Only now the show is that file: a cancelled or failed save left name, file and mark alone.
    name_ = output.stem().wstring();
    file_ = output;
    // Edits made while the save ran are not in the file.
    if (edits_ == editsAtSave_) history_.MarkSaved();
    Remember(output);
    UpdateTitle();
  }
  saveResult_ = L"Saved " + output.wstring();
  UpdateStatus();
  if (!reopen.empty()) {
    // The show goes on from the new file; what was asked for follows once it is read.
    afterOpen_ = then;
    afterOpenFile_ = thenFile;
    resultAfterOpen_ = saveResult_;
    OpenFile(reopen);
    return;
  }
  Continue(then, thenFile);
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

void MakerWindow::ShowGettingStarted() {
  MessageBoxW(Handle(),
              L"Make a screensaver of your photos in five steps:\n\n"
              L"1. Add photos: drop photos or folders on the storyboard, or use File > Add pictures or "
              L"Add folder. Drag thumbnails to change their order.\n\n"
              L"2. Select a photo and give it a caption, a display time, a placement and an effect; "
              L"Play shows the effect. The show's own settings are under Show.\n\n"
              L"3. Try it (F5) plays the show full screen; any key ends it.\n\n"
              L"4. Save screensaver (Ctrl+S) keeps the show as a screensaver file you can open again "
              L"to change it.\n\n"
              L"5. Save Setup file (Ctrl+Shift+S) makes one file that installs the screensaver. Give "
              L"that Setup file to family and friends: running it installs the show on their computer.",
              L"Getting started \u2014 PicShow Maker", MB_OK | MB_ICONINFORMATION);
}

void MakerWindow::ShowAbout() {
  const std::wstring text = L"PicShow Maker\nVersion " + Utf8ToWide(PICSHOW_VERSION_TEXT) +
                            L"\n\nMakes picture-slideshow screensavers and their Setup files from your photos.";
  MessageBoxW(Handle(), text.c_str(), L"About PicShow Maker", MB_OK | MB_ICONINFORMATION);
}

void MakerWindow::OnCommand(int id) {
  if (id >= maker::IdRecentFirst && id < maker::IdRecentFirst + static_cast<int>(maker::RecentCount)) {
    const std::vector<std::wstring> recent = LoadMakerSettings().recent;
    const size_t index = static_cast<size_t>(id - maker::IdRecentFirst);
    if (index < recent.size() && !RefuseWhileOpening() && AskToSave(Then::Open, recent[index])) OpenFile(recent[index]);
    return;
  }
  switch (id) {
    case maker::IdNew: if (!RefuseWhileOpening() && AskToSave(Then::New)) NewShow(); return;
    case maker::IdOpen: if (!RefuseWhileOpening() && AskToSave(Then::Open)) Open(); return;
    case maker::IdAddPictures: ChooseAndAddPictures(false); return;
    case maker::IdAddFolder: ChooseAndAddPictures(true); return;
    case maker::IdSave: Save(SaveKind::Screensaver); return;
    case maker::IdSaveAs: Save(SaveKind::SaveAs); return;
    case maker::IdSaveSetup: Save(SaveKind::Setup); return;
    case maker::IdTryIt: Save(SaveKind::TryIt); return;
    case maker::IdExit: Close(); return;
    case maker::IdUndo: Undo(); return;
    case maker::IdRedo: Redo(); return;
    case maker::IdDelete: Delete(); return;
    case maker::IdMoveUp: Nudge(-1); return;
    case maker::IdMoveDown: Nudge(1); return;
    case maker::IdSortName: Sort(SortOrder::Name); return;
    case maker::IdSortDate: Sort(SortOrder::Date); return;
    case maker::IdSelectAll: SelectAll(); return;
    case maker::IdGettingStarted: ShowGettingStarted(); return;
    case maker::IdAbout: ShowAbout(); return;
    case IdCancel:
    case IDCANCEL:  // Esc
      if (save_) save_->Cancel();
      if (open_ && !open_->Cancelled()) {
        // The window goes on at once; the worker's show is dropped when it ends.
        open_->Cancel();
        SendMessageW(progress_, PBM_SETMARQUEE, FALSE, 0);
        ShowProgress(false);
        saveResult_ = L"Opening " + open_->File().filename().wstring() + L" was cancelled.";
        AddInputs(std::exchange(inputsAfterOpen_, {}));
        afterOpen_ = Then::Nothing;
        UpdateStatus();
      }
      return;
  }
}

void MakerWindow::OnSelection() {
  selectionPending_ = false;
  saveResult_.clear();
  selection_ = storyboard_->Selection();
  history_.EndMerge();  // typing for other pictures is another step
  panels_->ShowSelection();
  UpdateStatus();
  if (selection_.empty()) {
    panels_->ClearPreview();
  } else {
    panels_->PlayPreview();
  }
}

LRESULT MakerWindow::OnNotify(NMHDR* header) {
  if (header->idFrom != IdList) return 0;
  LRESULT answer = 0;
  if (storyboard_->ListQuestion(header, answer)) return answer;
  if (storyboard_->SelectionChanged(header) && !selectionPending_) {
    // Many items change at once (a click, a rubber band): the panels follow once, afterwards.
    selectionPending_ = true;
    PostMessageW(Handle(), WmSelection, 0, 0);
  }
  if (header->code == LVN_BEGINDRAG) storyboard_->BeginDrag(Handle());
  storyboard_->InfoTip(header);
  return 0;
}

void MakerWindow::OnDpiChanged(int dpi, const RECT& suggested) {
  // Moved to a screen of another DPI: the fonts and the layout follow, in the rectangle the
  // system suggests.
  dpi_ = dpi;
  const HFONT old = std::exchange(font_, CreateMessageFont(dpi_));
  EnumChildWindows(Handle(), [](HWND child, LPARAM font) {
    SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    return TRUE;
  }, reinterpret_cast<LPARAM>(font_));
  DeleteObject(old);
  SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  panels_->SetDpi(dpi_);
  storyboard_->SetDpi(dpi_);
  storyboard_->Fill(selection_);
  Layout();
}

void MakerWindow::OnDropFiles(HDROP drop) {
  std::vector<std::wstring> paths;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
    paths.push_back(path);
  }
  DragFinish(drop);
  TakeInputs(paths);
}

LRESULT MakerWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      // Room for the panel beside a column of thumbnails; the panel scrolls when the window is low.
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize.x = Px(ShowPanels::DesignWidth + 220);
      info->ptMinTrackSize.y = Px(300);
      return 0;
    }
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_CLOSE:
      if (AskToSave(Then::Close)) DestroyWindow(Handle());
      return 0;
    case WM_QUERYENDSESSION:
      // Windows is ending: unsaved work is asked about; a save started now keeps it running.
      return AskToSave(Then::Close);
    case WM_COMMAND:
      OnCommand(LOWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case WmThumbnail:
      // What the thumbnails found reaches the show and the status bar a few times a second at
      // most, however fast they come.
      if (storyboard_->OnThumbnails() && !findingsTimer_) findingsTimer_ = SetTimer(Handle(), IdFindingsTimer, 250, nullptr);
      return 0;
    case WM_TIMER:
      if (wParam != IdFindingsTimer) break;
      KillTimer(Handle(), IdFindingsTimer);
      findingsTimer_ = 0;
      storyboard_->ApplyFindings(doc_);
      UpdateStatus();
      PrepareAhead();
      return 0;
    case WmSelection:
      OnSelection();
      return 0;
    case WmSaveFinished:
      OnSaveFinished();
      return 0;
    case WmSaveProgress:
      OnSaveProgress(wParam, lParam);
      return 0;
    case WmOpenFinished:
      OnOpenFinished();
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      if (storyboard_->Dragging()) {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(Handle(), &p);
        const size_t target = storyboard_->DragTo(p, message == WM_LBUTTONUP);
        if (message == WM_LBUTTONUP) Drop(target);
      }
      return 0;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_NEXTDLGCTL: {
      // The dialog keys move the focus as in a dialog: an access key of a label reaches the box
      // after it this way.
      const HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                         : GetNextDlgTabItem(Handle(), GetFocus(), wParam != 0);
      if (target) SetFocus(target);
      return 0;
    }
  }
  return Window::HandleMessage(message, wParam, lParam);
}
