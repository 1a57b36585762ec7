#pragma once
// PicShow Maker's storyboard: a list view of the show's pictures in order, each as a thumbnail
// made on worker threads (kept by where the picture's bytes are, so the same picture twice is made
// once), with the selection, dragging inside the list, and the text an empty storyboard shows.
// The show itself belongs to the window; the storyboard shows it and reports what the user does.
// The list is virtual: it holds no items of its own, and asks for the names and thumbnails of
// those it draws, so a show of tens of thousands of pictures costs no more to show than a few
// screens of it. Thumbnails on the screen are made first; decoded ones are kept within a budget,
// the least recently drawn let go (their image-list slots used again) and made again when drawn.
#include <windows.h>
#include <commctrl.h>

#include <base/Bitmap24.h>
#include <builder/ShowDocument.h>

#include <memory>
#include <unordered_map>
#include <string>
#include <vector>

#include "maker/ThumbnailCache.h"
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

  // Takes the thumbnails finished since the last call and redraws those on the screen; what they
  // found about the pictures reaches the show by ApplyFindings. Returns whether any belongs to the
  // show.
  bool OnThumbnails();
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
  // The virtual list's questions (an item's name and thumbnail, what is about to be drawn, a
  // search by typing): whether it was one, and the answer to return.
  bool ListQuestion(NMHDR* header, LRESULT& answer);

  // Dragging thumbnails within the list: the insertion mark follows `screen`; on `drop` the mark
  // goes and the index the dragged pictures go before is returned (npos: not over a thumbnail).
  void BeginDrag(HWND captureWindow);
  bool Dragging() const { return dragging_; }
  size_t DragTo(POINT screen, bool drop);

  static constexpr size_t NoTarget = static_cast<size_t>(-1);

 private:
  struct Thumbnail {
    bool made = false;    // its result came (a picture or a problem)
    bool asked = false;   // asked for before the others, not come yet
    Bitmap24 picture;     // empty until made, and again once let go
    int slot = -1;        // its index in the image list while it has one
    std::string error;    // why it cannot be read; empty when it can
    int width = 0, height = 0;  // the picture's own size (0: not known)
  };
  // The image-list index that draws the picture: its thumbnail's, the placeholder (asking for it
  // first) or the badge.
  int ImageOf(const ShowPicture& picture);
  void AskFirst(const std::string& key, Thumbnail& thumb, const ShowPicture& picture);
  // The items on the screen now, first and last (first > last: none).
  std::pair<size_t, size_t> VisibleItems() const;
  void LetGo(const std::vector<std::string>& keys);
  static LRESULT CALLBACK ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR);
  void PaintEmptyText() const;

  const ShowDocument& doc_;
  HWND parent_;
  HWND list_ = nullptr;
  UINT thumbnailMessage_;
  int dpi_ = 96;
  HIMAGELIST images_ = nullptr;
  std::unordered_map<std::string, Thumbnail> thumbnails_;
  std::pair<size_t, size_t> shown_{1, 0};  // the items on the screen at the last look
  size_t waiting_ = 0;           // thumbnails asked for whose result has not come
  ThumbnailLru kept_;            // the decoded thumbnails kept, by key
  std::vector<int> freeSlots_;   // image-list slots of thumbnails let go
  std::unique_ptr<ThumbnailWorkers> workers_;
  bool filling_ = false;  // the storyboard itself changes the items: no selection notifications
  bool dragging_ = false;
};
