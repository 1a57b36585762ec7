#pragma once
// PicShow Maker's storyboard: a list view of the show's pictures in order, each as a thumbnail
// made on worker threads (kept by where the picture's bytes are, so the same picture twice is made
// once), with the selection, dragging inside the list, and the text an empty storyboard shows.
// The show itself belongs to the window; the storyboard shows it and reports what the user does.
#include <windows.h>
#include <commctrl.h>

#include <base/Bitmap24.h>
#include <builder/ShowDocument.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "maker/ThumbnailWorkers.h"

class Storyboard {
 public:
  // The list view as a child of `parent` with id `id`; finished thumbnails reach `parent` as
  // `thumbnailMessage`, to be handed to OnThumbnail.
  Storyboard(HWND parent, int id, UINT thumbnailMessage, HFONT font, const ShowDocument& doc);
  ~Storyboard();
  Storyboard(const Storyboard&) = delete;
  Storyboard& operator=(const Storyboard&) = delete;

  HWND Handle() const { return list_; }

  // The thumbnails at `dpi`, all made anew (at the start, and on a screen of another DPI).
  void SetDpi(int dpi);
  // Asks for the thumbnails of the show's pictures that are not made or being made yet.
  void RequestThumbnails();
  // Forgets every thumbnail (another show was opened: its pictures are other bytes).
  void ForgetThumbnails();
  // Shows the show's pictures with `selection` selected (the first one focused and in view).
  void Fill(const std::vector<size_t>& selection);
  // The selected pictures' indices, ascending.
  std::vector<size_t> Selection() const;

  // Takes a finished thumbnail: shows it, and marks the show's pictures it belongs to with its
  // problem when it cannot be read. Returns whether it belongs to the show.
  bool OnThumbnail(LPARAM lParam, ShowDocument& doc);
  // Gives the show's pictures what the workers found: the problem of an unreadable one, the size
  // of a readable one (a state restored by Undo may be older than what the workers found).
  void ApplyFindings(ShowDocument& doc) const;
  // A picture's thumbnail for the effect preview (empty until made).
  const Bitmap24& PictureOf(const ShowPicture& picture);
  // While paused no new thumbnail is started.
  void PauseThumbnails(bool paused) {
    if (workers_) workers_->Pause(paused);
  }
  // Thumbnails asked for and not made yet.
  size_t Waiting() const;

  // A list view notification: whether the selection changed (LVN_ITEMCHANGED, while the window is
  // not filling the list), and the tooltip naming a picture's file and problem.
  bool SelectionChanged(NMHDR* header) const;
  void InfoTip(NMHDR* header) const;

  // Dragging thumbnails within the list: the insertion mark follows `screen`; on `drop` the mark
  // goes and the index the dragged pictures go before is returned (npos: not over a thumbnail).
  void BeginDrag(HWND captureWindow);
  bool Dragging() const { return dragging_; }
  size_t DragTo(POINT screen, bool drop);

  static constexpr size_t NoTarget = static_cast<size_t>(-1);

 private:
  struct Thumbnail {
    int image = 0;        // index in the image list (0: the placeholder, 1: the badge)
    Bitmap24 picture;     // for the effect preview
    std::string error;    // why it cannot be read; empty when it can
    int width = 0, height = 0;  // the picture's own size (0: not known)
  };
  Thumbnail& ThumbnailOf(const ShowPicture& picture);
  static LRESULT CALLBACK ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR);
  void PaintEmptyText() const;

  const ShowDocument& doc_;
  HWND parent_;
  HWND list_ = nullptr;
  UINT thumbnailMessage_;
  int dpi_ = 96;
  HIMAGELIST images_ = nullptr;
  std::map<std::string, Thumbnail> thumbnails_;
  std::unique_ptr<ThumbnailWorkers> workers_;
  bool filling_ = false;  // the storyboard itself changes the items: no selection notifications
  bool dragging_ = false;
};
