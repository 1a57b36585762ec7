#pragma once
// PicShow Maker's main window, the frame around the storyboard (maker/Storyboard) and the panel
// (maker/ShowPanels): the menus and shortcuts made from the command table (maker/Commands), the
// commands, Undo and Redo, opening and saving (asking before unsaved work is left), the title and
// the status bar.
#include <windows.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <base/Bitmap24.h>
#include <builder/ShowDocument.h>
#include <builder/PreparedPictures.h>
#include <builder/ShowHistory.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "maker/ShowPanels.h"
#include "maker/Storyboard.h"
#include "ui/Dpi.h"
#include "ui/Window.h"

class OpenJob;
class SaveJob;

class MakerWindow : public Window, public PanelOwner {
 public:
  MakerWindow();
  ~MakerWindow() override;

  // The show to start with: the pictures and folders given on the command line (folders expanded
  // in natural name order), as the show's starting point rather than an edit; a screensaver or
  // Setup file among them is opened as that show.
  void Start(const std::vector<std::wstring>& inputs);
  // Adds pictures and folders at the end of the show, as one edit.
  void AddInputs(const std::vector<std::wstring>& inputs);
  // Pictures and folders added as AddInputs does, except that the first screensaver or Setup file
  // among them is opened (as Open does, after asking about unsaved work) and the pictures are
  // added to it once it is open; further show files are named in a box, not opened.
  void TakeInputs(const std::vector<std::wstring>& inputs);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnDestroy() override;

 private:
  enum class SaveKind { Screensaver, SaveAs, Setup, TryIt };
  // What waits for the show to be saved (or its changes given up) first.
  enum class Then { Nothing, Close, New, Open };
  enum class Answer { Save, DontSave, Cancel };

  // PanelOwner
  void EditShow(const std::string& action, const std::string& merge, const std::function<void()>& change) override;
  void EndTyping() override { history_.EndMerge(); }
  const Bitmap24& PictureOf(const ShowPicture& picture) override { return storyboard_->PictureOf(picture); }
  void CaptionMarksChanged() override { UpdateStatus(); }

  void CreateMenus();
  void CreateControls();
  void Layout();
  void OnCommand(int id);
  LRESULT OnNotify(NMHDR* header);
  void OnSelection();
  void OnSaveFinished();
  void OnSaveProgress(WPARAM done, LPARAM total);
  void OnDpiChanged(int dpi, const RECT& suggested);
  void OnDropFiles(HDROP drop);
  void UpdateUndoItems(HMENU menu);
  // `pixels` of the 96-DPI design at the window's DPI.
  int Px(int pixels) const { return ScaleForDpi(pixels, dpi_); }

  // Edits of the storyboard, each one step of Undo.
  void Delete();
  void Nudge(int delta);
  void Sort(SortOrder order);
  void SelectAll();
  void Drop(size_t before);
  void Undo();
  void Redo();
  ShowState State() const { return ShowState{doc_, selection_}; }
  void Restore(ShowState state);
  // The list, the panels and the status bar show the show anew (after an edit of the storyboard,
  // Undo, opening).
  void ShowAll();
  void UpdateStatus();
  void UpdateTitle();
  std::wstring ShowName() const;

  // Unsaved work: asks whether to save it before `then` (when the show has changes). True: go on
  // now; false: not now (cancelled, or a save runs that goes on with `then` when it succeeds).
  bool AskToSave(Then then, const fs::path& file = fs::path());
  Answer AskSaveChanges();
  void Continue(Then then, const fs::path& file);
  void NewShow();
  void Open();
  // Reads the file into a show on a worker; the window goes on meanwhile and applies the show
  // when the worker is done (OnOpenFinished). Refused while a save or another open runs.
  void OpenFile(const fs::path& file);
  void OnOpenFinished();
  void ApplyOpened(const fs::path& file, ShowDocument doc);
  // True, after saying so in a box, while a show is being opened.
  bool RefuseWhileOpening();
  // The progress bar and Cancel over the storyboard's bottom edge while a save or an open runs.
  void ShowProgress(bool show);
  void Remember(const fs::path& file);

  void ChooseAndAddPictures(bool folder);
  void Save(SaveKind kind);
  void ShowGettingStarted();
  void ShowAbout();
  static void RunAndRemove(const fs::path& saver);
  // Once every thumbnail is made, the show's pictures are prepared for saving in the background,
  // from the selected one on, so that Try it and saves find them ready.
  void PrepareAhead();

  ShowDocument doc_;
  std::vector<size_t> selection_;  // indices of the selected pictures, ascending
  ShowHistory history_;
  uint64_t edits_ = 0;        // edits, undos and redos so far
  uint64_t editsAtSave_ = 0;  // edits_ when the running save took its copy of the show
  fs::path file_;             // the screensaver Ctrl+S saves to; empty: Ctrl+S asks
  std::wstring name_;         // the show's name for the title; empty for a new one
  fs::path reopenAfterSave_;  // set while a save replaces the file the show is read from
  SaveKind saveKind_ = SaveKind::Screensaver;
  Then afterSave_ = Then::Nothing;  // what the running save goes on with when it succeeds
  fs::path afterSaveFile_;          // the file to open then
  std::unique_ptr<Storyboard> storyboard_;
  std::unique_ptr<ShowPanels> panels_;
  std::unique_ptr<SaveJob> save_;
  std::unique_ptr<OpenJob> open_;              // the file being opened, until its worker is done
  std::vector<std::wstring> inputsAfterOpen_;  // pictures dropped with a show file, added to it
  Then afterOpen_ = Then::Nothing;              // what a save that reopens its file goes on with
  fs::path afterOpenFile_;
  std::wstring resultAfterOpen_;  // the status bar's text once the open ends (a save's result)
  std::unique_ptr<PreparedCache> prepared_;       // pictures prepared, in the user's temporary folder
  std::unique_ptr<BackgroundPreparer> preparer_;  // prepares them ahead of the saves
  HACCEL accelerators_ = nullptr, storyboardKeys_ = nullptr;
  HFONT font_ = nullptr;
  int dpi_ = 96;
  HWND status_ = nullptr, progress_ = nullptr, cancel_ = nullptr;
  std::wstring savingText_;    // the status bar's text while a save runs
  std::wstring saveResult_;    // how the last save ended, until the show or the selection changes
  bool selectionPending_ = false;
  UINT_PTR findingsTimer_ = 0;  // the thumbnails' findings wait for it to reach the show
};
