#pragma once
// PicShow Maker's main window: the menu and its shortcuts, the storyboard (a list view of
// thumbnails made on worker threads), the panels of the selected pictures' settings and the
// show's settings, the live effect preview, and the status bar.
#include <windows.h>
#include <commctrl.h>
#include <shobjidl.h>

#include <base/Bitmap24.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <builder/ShowDocument.h>

#include "maker/EffectPreview.h"
#include "maker/ThumbnailWorkers.h"
#include "ui/Dpi.h"
#include "ui/WinGdi.h"
#include "ui/Window.h"

class SaveJob;

class MakerWindow : public Window {
 public:
  MakerWindow();
  ~MakerWindow() override;

  // Adds pictures and folders (folders expanded in natural name order) at the end of the show.
  void AddInputs(const std::vector<std::wstring>& inputs);

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnDestroy() override;

 private:
  // A picture's thumbnail, by where its bytes are (PictureKey): the same picture twice in the
  // show is made once.
  struct Thumbnail {
    int image = 0;        // index in the image list (0: the placeholder, 1: the badge)
    Bitmap24 picture;     // for the effect preview
    std::string error;    // why it cannot be read; empty when it can
  };
  enum class SaveKind { Screensaver, Setup, TryIt };

  void CreateMenus();
  void CreateControls();
  void Layout();
  void OnCommand(int id, int code, HWND control);
  LRESULT OnNotify(NMHDR* header);
  void OnThumbnail(LPARAM lParam);
  void OnSaveFinished();
  void OnSaveProgress(WPARAM done, LPARAM total);

  // The storyboard's list view shows the show's pictures in order, with their selection.
  void FillList();
  void RequestThumbnails();
  void MakeThumbnails();
  Thumbnail& ThumbnailOf(const ShowPicture& picture);
  void ReadSelection();
  void ShowSelection();
  void ShowShowSettings();
  void CheckCaption();
  void PlaceMark(int id, int left, int top);
  // `pixels` of the 96-DPI design at the window's DPI.
  int Px(int pixels) const { return ScaleForDpi(pixels, dpi_); }
  void ApplyToSelected(int control);
  void UpdateStatus();
  void UpdateTitle();
  void PlayPreview();

  void ChooseAndAddPictures(bool folder);
  void ChooseBackground();
  void ChooseShowFile(const wchar_t* title, COMDLG_FILTERSPEC type, FilePart& file);
  void Save(SaveKind kind);
  void Open();
  void OpenFile(const fs::path& file);
  void MoveDrag(POINT screen, bool drop);
  static void RunAndRemove(const fs::path& saver);

  ShowDocument doc_;
  std::vector<size_t> selection_;  // indices of the selected pictures, ascending
  fs::path reopenAfterSave_;  // set while a save replaces the file the show is read from
  std::wstring name_;  // the show's name for the title; empty for a new one
  std::map<std::string, Thumbnail> thumbnails_;
  std::unique_ptr<ThumbnailWorkers> workers_;
  std::unique_ptr<EffectPreview> preview_;
  std::unique_ptr<SaveJob> save_;
  HIMAGELIST images_ = nullptr;
  HACCEL accelerators_ = nullptr;
  HFONT font_ = nullptr;
  int dpi_ = 96;
  HWND list_ = nullptr, status_ = nullptr, progress_ = nullptr, cancel_ = nullptr, tooltip_ = nullptr;
  std::wstring savingText_;    // the status bar's text while a save runs
  std::wstring saveResult_;    // how the last save ended, until the show or the selection changes
  std::wstring captionMarks_;  // names the caption characters the code page cannot hold
  std::vector<HWND> panel_;  // the panels' controls, in layout order
  bool filling_ = false;     // the window itself is changing controls: no notifications apply
  bool dragging_ = false;
  bool selectionPending_ = false;
};
