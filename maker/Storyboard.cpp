#include "maker/Storyboard.h"

#include <algorithm>
#include <cstdlib>

#include "ui/Controls.h"
#include "ui/DibSection.h"
#include "ui/Dpi.h"
#include "ui/WinGdi.h"
#include "ui/WinText.h"

namespace {

constexpr int ThumbWidth = 160, ThumbHeight = 120;
constexpr wchar_t kEmptyText[] = L"Drop photos or folders here, or use File > Add pictures";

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

// Where a picture's bytes are: the same key, the same picture.
std::string PictureKey(const ShowPicture& picture) {
  return PathToUtf8(picture.source.file) + "#" + std::to_string(picture.source.offset);
}

}  // namespace

// Decoded thumbnails kept at once, with their image-list copies (about 580 at 96 DPI).
constexpr uint64_t KeptThumbnailBytes = uint64_t{64} << 20;

Storyboard::Storyboard(HWND parent, int id, UINT thumbnailMessage, HFONT font, const ShowDocument& doc)
    : doc_(doc), parent_(parent), thumbnailMessage_(thumbnailMessage), kept_(KeptThumbnailBytes) {
  list_ = CreateChild(parent, WC_LISTVIEWW, L"",
                      WS_TABSTOP | WS_CLIPSIBLINGS | LVS_ICON | LVS_SHOWSELALWAYS | LVS_AUTOARRANGE | LVS_OWNERDATA,
                      0, 0, 100, 100, id, font, WS_EX_CLIENTEDGE);
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_INFOTIP | LVS_EX_DOUBLEBUFFER,
               LVS_EX_INFOTIP | LVS_EX_DOUBLEBUFFER);
  SetWindowSubclass(list_, &Storyboard::ListProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

Storyboard::~Storyboard() {
  workers_.reset();
  if (IsWindow(list_)) RemoveWindowSubclass(list_, &Storyboard::ListProc, 0);
  if (images_) ImageList_Destroy(images_);
}

// The image list and the workers at the window's DPI, the thumbnails made anew at that size: at
// the start, and when the window moves to a screen of another DPI.
void Storyboard::SetDpi(int dpi) {
  dpi_ = dpi;
  workers_.reset();  // its results not taken yet go with it
  thumbnails_.clear();
  waiting_ = 0;
  kept_.Clear();
  freeSlots_.clear();
  if (images_) ImageList_Destroy(images_);
  const int width = ScaleForDpi(ThumbWidth, dpi), height = ScaleForDpi(ThumbHeight, dpi);
  images_ = ImageList_Create(width, height, ILC_COLOR24, 2, 64);
  for (const Bitmap24& picture : {PlainThumbnail(width, height, 0x60, 0x60, 0x60), BadgeThumbnail(width, height)}) {
    ImageList_Add(images_, DibSectionOf(picture).Get(), nullptr);
  }
  SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images_));
  // The thumbnails' names under them, in the font's size.
  SendMessageW(list_, LVM_SETICONSPACING, 0,
               MAKELPARAM(width + ScaleForDpi(16, dpi), height + ScaleForDpi(36, dpi)));
  workers_ = std::make_unique<ThumbnailWorkers>(parent_, thumbnailMessage_, width, height);
  RequestThumbnails();
}

void Storyboard::RequestThumbnails() {
  std::vector<std::pair<std::string, ShowPicture>> jobs;
  const auto ask = [&](const ShowPicture& picture) {
    std::string key = PictureKey(picture);
    if (!thumbnails_.try_emplace(key).second) return;
    ++waiting_;
    jobs.emplace_back(std::move(key), picture);
  };
  // Those on the screen first, then the rest in the show's order.
  const auto [first, last] = VisibleItems();
  for (size_t i : ItemsToMakeFirst(first, last, doc_.pictures.size())) ask(doc_.pictures[i]);
  for (const ShowPicture& picture : doc_.pictures) ask(picture);
  if (!jobs.empty()) workers_->Request(std::move(jobs));
}

void Storyboard::ForgetThumbnails() {
  // Thumbnails are found by file and offset, which a file saved anew no longer keeps.
  workers_->Clear();
  thumbnails_.clear();
  waiting_ = 0;
  kept_.Clear();
  freeSlots_.clear();
  ImageList_SetImageCount(images_, 2);
}

void Storyboard::Fill(const std::vector<size_t>& selection) {
  filling_ = true;
  const size_t count = doc_.pictures.size();
  const size_t before = static_cast<size_t>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
  SendMessageW(list_, LVM_SETITEMCOUNT, count, 0);
  if (count != before) {
    // The list places its items again, invalidating each one it moves (one call to the window
    // server each under Wine): with drawing off that costs nothing, and the paint that follows
    // finds them in place.
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list_, LVM_ARRANGE, LVA_DEFAULT, 0);
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  }
  // The list sets a state on all items one by one, each invalidated (a call to the window
  // server), so only the items whose state changes are touched: a show of thousands of pictures
  // is not walked whole for a selection of a few.
  const auto setState = [this](WPARAM item, UINT mask, UINT value) {
    LVITEMW state{};
    state.stateMask = mask;
    state.state = value;
    SendMessageW(list_, LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(&state));
  };
  const WPARAM everyItem = static_cast<WPARAM>(-1);
  const size_t selected = static_cast<size_t>(SendMessageW(list_, LVM_GETSELECTEDCOUNT, 0, 0));
  if (count > 0 && selection.size() == count) {
    // Every picture (Ctrl+A): one call for all, however many.
    if (selected != count) setState(everyItem, LVIS_SELECTED, LVIS_SELECTED);
  } else {
    std::vector<bool> wanted(count);
    for (size_t i : selection) {
      if (i < count) wanted[i] = true;
    }
    if (selected > 0 && selected == count) {
      setState(everyItem, LVIS_SELECTED, 0);
    } else if (selected > 0) {
      std::vector<int> unwanted;
      for (int i = -1; (i = static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, i, LVNI_SELECTED))) >= 0;) {
        if (static_cast<size_t>(i) >= count || !wanted[static_cast<size_t>(i)]) unwanted.push_back(i);
      }
      for (int i : unwanted) setState(static_cast<WPARAM>(i), LVIS_SELECTED, 0);
    }
    for (size_t i : selection) {
      if (i < count && !(SendMessageW(list_, LVM_GETITEMSTATE, i, LVIS_SELECTED) & LVIS_SELECTED)) {
        setState(i, LVIS_SELECTED, LVIS_SELECTED);
      }
    }
  }
  const int focused = static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, everyItem, LVNI_FOCUSED));
  if (focused >= 0 && (selection.empty() || static_cast<size_t>(focused) != selection.front())) {
    setState(static_cast<WPARAM>(focused), LVIS_FOCUSED, 0);
  }
  if (!selection.empty()) {
    setState(selection.front(), LVIS_FOCUSED, LVIS_FOCUSED);
    SendMessageW(list_, LVM_ENSUREVISIBLE, selection.front(), FALSE);
  }
  InvalidateRect(list_, nullptr, TRUE);
  filling_ = false;
}

std::vector<size_t> Storyboard::Selection() const {
  std::vector<size_t> selection;
  const size_t count = static_cast<size_t>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
  if (count > 0 && static_cast<size_t>(SendMessageW(list_, LVM_GETSELECTEDCOUNT, 0, 0)) == count) {
    for (size_t i = 0; i < count; ++i) selection.push_back(i);
    return selection;
  }
  for (int i = -1; (i = static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, i, LVNI_SELECTED))) >= 0;) {
    selection.push_back(static_cast<size_t>(i));
  }
  return selection;
}

std::pair<size_t, size_t> Storyboard::VisibleItems() const {
  const size_t count = doc_.pictures.size();
  RECT client{}, first{};
  GetClientRect(list_, &client);
  first.left = LVIR_BOUNDS;
  const DWORD spacing = static_cast<DWORD>(SendMessageW(list_, LVM_GETITEMSPACING, FALSE, 0));
  const int across = LOWORD(spacing), down = HIWORD(spacing);
  if (count == 0 || across <= 0 || down <= 0 ||
      !SendMessageW(list_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first))) {
    return {1, 0};
  }
  // The items stand in rows of equal spacing from the first one's place, which moves up as the
  // list scrolls; a row more on each side covers rows cut by the edges.
  const size_t perRow = static_cast<size_t>(std::max(1, int(client.right - client.left) / across));
  const int top = std::max(0, int(-first.top) / down - 1);
  const int bottom = std::max(0, int(client.bottom - first.top) / down + 1);
  const size_t from = size_t(top) * perRow, to = std::min(count, (size_t(bottom) + 1) * perRow) - 1;
  return {from, to};
}

void Storyboard::AskFirst(const std::string& key, Thumbnail& thumb, const ShowPicture& picture) {
  if (thumb.asked) return;
  thumb.asked = true;
  workers_->RequestFirst(key, picture);
}

int Storyboard::ImageOf(const ShowPicture& picture) {
  const std::string key = PictureKey(picture);
  auto found = thumbnails_.find(key);
  if (found == thumbnails_.end()) return 0;  // asked for by RequestThumbnails soon
  Thumbnail& thumb = found->second;
  if (!thumb.error.empty()) return 1;
  if (thumb.picture.width == 0) {
    // Not made yet, or let go: made before the others now that it is drawn.
    AskFirst(key, thumb, picture);
    return 0;
  }
  kept_.Use(key);
  if (thumb.slot < 0) {
    const GdiBitmap bitmap = DibSectionOf(thumb.picture);
    if (!freeSlots_.empty()) {
      thumb.slot = freeSlots_.back();
      freeSlots_.pop_back();
      ImageList_Replace(images_, thumb.slot, bitmap.Get(), nullptr);
    } else {
      thumb.slot = ImageList_Add(images_, bitmap.Get(), nullptr);
    }
  }
  return thumb.slot < 0 ? 0 : thumb.slot;
}

void Storyboard::LetGo(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    auto found = thumbnails_.find(key);
    if (found == thumbnails_.end()) continue;
    Thumbnail& thumb = found->second;
    thumb.picture = Bitmap24();
    if (thumb.slot >= 0) freeSlots_.push_back(thumb.slot);
    thumb.slot = -1;
  }
}

bool Storyboard::OnThumbnails() {
  if (!workers_) return false;
  std::vector<ThumbnailResult> results = workers_->TakeResults();
  std::unordered_map<std::string, bool> arrived;
  for (ThumbnailResult& result : results) {
    auto found = thumbnails_.find(result.key);
    if (found == thumbnails_.end()) continue;  // another show was opened meanwhile
    Thumbnail& thumb = found->second;
    if (!thumb.made) --waiting_;
    thumb.made = true;
    thumb.asked = false;
    thumb.error = result.error;
    thumb.width = result.width, thumb.height = result.height;
    arrived[result.key] = true;
    if (result.error.empty()) {
      const uint64_t bytes = result.picture.pixels.size() * 2;  // with its image-list copy
      thumb.picture = std::move(result.picture);
      if (thumb.slot >= 0) freeSlots_.push_back(thumb.slot), thumb.slot = -1;  // made anew
      LetGo(kept_.Keep(result.key, bytes));
    }
  }
  if (arrived.empty()) return false;
  // Only the items on the screen are drawn again, however long the show.
  shown_ = VisibleItems();
  const auto [first, last] = shown_;
  for (size_t i = first; i <= last && i < doc_.pictures.size(); ++i) {
    if (arrived.count(PictureKey(doc_.pictures[i]))) {
      SendMessageW(list_, LVM_REDRAWITEMS, i, i);
    }
  }
  return true;
}

void Storyboard::ApplyFindings(ShowDocument& doc) const {
  for (ShowPicture& p : doc.pictures) {
    auto found = thumbnails_.find(PictureKey(p));
    if (found == thumbnails_.end()) continue;
    // The save leaves out a picture with a problem.
    if (!found->second.error.empty()) p.problem = found->second.error;
    if (p.width == 0 && found->second.width > 0) p.width = found->second.width, p.height = found->second.height;
  }
}

const Bitmap24& Storyboard::PictureOf(const ShowPicture& picture) {
  static const Bitmap24 none;
  const std::string key = PictureKey(picture);
  auto found = thumbnails_.find(key);
  if (found == thumbnails_.end()) return none;
  if (found->second.picture.width == 0 && found->second.error.empty()) AskFirst(key, found->second, picture);
  kept_.Use(key);
  return found->second.picture;
}

size_t Storyboard::Waiting() const { return waiting_; }

bool Storyboard::ListQuestion(NMHDR* header, LRESULT& answer) {
  answer = 0;
  switch (header->code) {
    case LVN_GETDISPINFOW: {
      LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
      if (item.iItem < 0 || static_cast<size_t>(item.iItem) >= doc_.pictures.size()) return true;
      const ShowPicture& p = doc_.pictures[item.iItem];
      if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        lstrcpynW(item.pszText, Utf8ToWide(p.name).c_str(), item.cchTextMax);
      }
      // The list view asks about items it does not draw too (to lay them out): only those on the
      // screen get their thumbnails, the others the placeholder, so each question costs little.
      if (item.mask & LVIF_IMAGE) {
        const size_t i = static_cast<size_t>(item.iItem);
        item.iImage = i >= shown_.first && i <= shown_.second ? ImageOf(p) : 0;
      }
      return true;
    }
    case LVN_ODCACHEHINT: {
      // About to be drawn: their thumbnails before the others.
      const auto* hint = reinterpret_cast<NMLVCACHEHINT*>(header);
      for (int i = std::max(0, hint->iFrom); i <= hint->iTo && static_cast<size_t>(i) < doc_.pictures.size(); ++i) {
        const ShowPicture& p = doc_.pictures[i];
        const std::string key = PictureKey(p);
        auto found = thumbnails_.find(key);
        if (found != thumbnails_.end() && found->second.picture.width == 0 && found->second.error.empty()) {
          AskFirst(key, found->second, p);
        }
      }
      return true;
    }
    case LVN_ODFINDITEMW:
      answer = -1;  // typing does not search the pictures' names
      return true;
  }
  return false;
}

bool Storyboard::SelectionChanged(NMHDR* header) const {
  if (filling_) return false;
  // A range of items (shift+click) changes at once in a virtual list.
  if (header->code == LVN_ODSTATECHANGED) return true;
  if (header->code != LVN_ITEMCHANGED) return false;
  return (reinterpret_cast<NMLISTVIEW*>(header)->uChanged & LVIF_STATE) != 0;
}

void Storyboard::InfoTip(NMHDR* header) const {
  if (header->code != LVN_GETINFOTIPW) return;
  auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(header);
  if (tip->iItem < 0 || static_cast<size_t>(tip->iItem) >= doc_.pictures.size()) return;
  const ShowPicture& p = doc_.pictures[tip->iItem];
  std::wstring text = p.source.file.wstring();
  // What the workers found may be newer than what the show was given last.
  std::string problem = p.problem;
  if (problem.empty()) {
    auto found = thumbnails_.find(PictureKey(p));
    if (found != thumbnails_.end()) problem = found->second.error;
  }
  if (!problem.empty()) text += L"\r\n" + Utf8ToWide(problem);
  lstrcpynW(tip->pszText, text.c_str(), tip->cchTextMax);
}

void Storyboard::BeginDrag(HWND captureWindow) {
  dragging_ = true;
  SetCapture(captureWindow);
}

size_t Storyboard::DragTo(POINT screen, bool drop) {
  POINT p = screen;
  ScreenToClient(list_, &p);
  LVHITTESTINFO hit{};
  hit.pt = p;
  const int index = static_cast<int>(SendMessageW(list_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  LVINSERTMARK mark{sizeof mark, 0, -1, 0};
  size_t before = NoTarget;
  if (index >= 0) {
    RECT r{};
    r.left = LVIR_BOUNDS;
    SendMessageW(list_, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
    const bool after = p.x > (r.left + r.right) / 2;
    mark.iItem = index;
    mark.dwFlags = after ? LVIM_AFTER : 0;
    before = static_cast<size_t>(index) + (after ? 1 : 0);
  }
  if (drop) {
    mark.iItem = -1;
    dragging_ = false;
    ReleaseCapture();
  }
  SendMessageW(list_, LVM_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&mark));
  return drop ? before : NoTarget;
}

// An empty storyboard says how to fill it, centred in the list, in the system's grey text.
void Storyboard::PaintEmptyText() const {
  HDC dc = GetDC(list_);
  RECT r{};
  GetClientRect(list_, &r);
  InflateRect(&r, -ScaleForDpi(16, dpi_), 0);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list_, WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  RECT measured = r;
  DrawTextW(dc, kEmptyText, -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_CENTER);
  const int height = measured.bottom - measured.top;
  r.top = (r.top + r.bottom - height) / 2;
  r.bottom = r.top + height;
  DrawTextW(dc, kEmptyText, -1, &r, DT_WORDBREAK | DT_NOPREFIX | DT_CENTER);
  SelectObject(dc, old);
  ReleaseDC(list_, dc);
}

LRESULT CALLBACK Storyboard::ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR data) {
  auto* self = reinterpret_cast<Storyboard*>(data);
  if (message == WM_PAINT) self->shown_ = self->VisibleItems();  // where the list is scrolled to now
  const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
  // Only a paint or a new size concern the empty board's text. Asking the list for its count
  // after every message would send it a message of its own each time, which comes back here.
  if (message != WM_SIZE && message != WM_PAINT) return result;
  const bool empty = SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0) == 0;
  if (message == WM_SIZE && empty) InvalidateRect(hwnd, nullptr, TRUE);
  if (message == WM_PAINT && empty) self->PaintEmptyText();
  return result;
}
