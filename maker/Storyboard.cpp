#include "maker/Storyboard.h"

#include <algorithm>
#include <cstdlib>

#include "ui/Controls.h"
#include "ui/Dpi.h"
#include "ui/WinGdi.h"
#include "ui/WinText.h"

namespace {

constexpr int ThumbWidth = 160, ThumbHeight = 120;
constexpr wchar_t kEmptyText[] = L"Drop photos or folders here, or use File > Add pictures";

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

// Where a picture's bytes are: the same key, the same picture.
std::string PictureKey(const ShowPicture& picture) {
  return PathToUtf8(picture.source.file) + "#" + std::to_string(picture.source.offset);
}

}  // namespace

Storyboard::Storyboard(HWND parent, int id, UINT thumbnailMessage, HFONT font, const ShowDocument& doc)
    : doc_(doc), parent_(parent), thumbnailMessage_(thumbnailMessage) {
  list_ = CreateChild(parent, WC_LISTVIEWW, L"",
                      WS_TABSTOP | WS_CLIPSIBLINGS | LVS_ICON | LVS_SHOWSELALWAYS | LVS_AUTOARRANGE, 0, 0, 100,
                      100, id, font, WS_EX_CLIENTEDGE);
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
  workers_.reset();  // its results still queued are dropped with it
  thumbnails_.clear();
  if (images_) ImageList_Destroy(images_);
  const int width = ScaleForDpi(ThumbWidth, dpi), height = ScaleForDpi(ThumbHeight, dpi);
  images_ = ImageList_Create(width, height, ILC_COLOR24, 2, 64);
  for (const Bitmap24& picture : {PlainThumbnail(width, height, 0x60, 0x60, 0x60), BadgeThumbnail(width, height)}) {
    HBITMAP bitmap = DibOf(picture);
    ImageList_Add(images_, bitmap, nullptr);
    DeleteObject(bitmap);
  }
  SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images_));
  // The thumbnails' names under them, in the font's size.
  SendMessageW(list_, LVM_SETICONSPACING, 0,
               MAKELPARAM(width + ScaleForDpi(16, dpi), height + ScaleForDpi(36, dpi)));
  workers_ = std::make_unique<ThumbnailWorkers>(parent_, thumbnailMessage_, width, height);
  RequestThumbnails();
}

Storyboard::Thumbnail& Storyboard::ThumbnailOf(const ShowPicture& picture) {
  return thumbnails_[PictureKey(picture)];
}

void Storyboard::RequestThumbnails() {
  for (const ShowPicture& picture : doc_.pictures) {
    const std::string key = PictureKey(picture);
    if (thumbnails_.count(key)) continue;
    thumbnails_[key] = Thumbnail{};
    workers_->Request(key, picture);
  }
}

void Storyboard::ForgetThumbnails() {
  // Thumbnails are found by file and offset, which a file saved anew no longer keeps.
  thumbnails_.clear();
  ImageList_SetImageCount(images_, 2);
}

void Storyboard::Fill(const std::vector<size_t>& selection) {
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
  for (size_t i : selection) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | (i == selection.front() ? LVIS_FOCUSED : 0);
    SendMessageW(list_, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&state));
  }
  if (!selection.empty()) SendMessageW(list_, LVM_ENSUREVISIBLE, selection.front(), FALSE);
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list_, nullptr, TRUE);
  filling_ = false;
}

std::vector<size_t> Storyboard::Selection() const {
  std::vector<size_t> selection;
  for (int i = -1; (i = static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, i, LVNI_SELECTED))) >= 0;) {
    selection.push_back(static_cast<size_t>(i));
  }
  return selection;
}

bool Storyboard::OnThumbnail(LPARAM lParam, ShowDocument& doc) {
  std::unique_ptr<ThumbnailResult> result = ThumbnailWorkers::TakeResult(lParam);
  auto found = thumbnails_.find(result->key);
  if (found == thumbnails_.end()) return false;  // another show was opened meanwhile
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
  thumb.width = result->width, thumb.height = result->height;
  ApplyFindings(doc);
  for (size_t i = 0; i < doc.pictures.size(); ++i) {
    if (PictureKey(doc.pictures[i]) != result->key) continue;
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = static_cast<int>(i);
    item.iImage = thumb.image;
    SendMessageW(list_, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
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

const Bitmap24& Storyboard::PictureOf(const ShowPicture& picture) { return ThumbnailOf(picture).picture; }

size_t Storyboard::Waiting() const {
  return std::count_if(thumbnails_.begin(), thumbnails_.end(), [](const auto& entry) {
    return entry.second.image == 0 && entry.second.error.empty();
  });
}

bool Storyboard::SelectionChanged(NMHDR* header) const {
  if (header->code != LVN_ITEMCHANGED || filling_) return false;
  return (reinterpret_cast<NMLISTVIEW*>(header)->uChanged & LVIF_STATE) != 0;
}

void Storyboard::InfoTip(NMHDR* header) const {
  if (header->code != LVN_GETINFOTIPW) return;
  auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(header);
  if (tip->iItem < 0 || static_cast<size_t>(tip->iItem) >= doc_.pictures.size()) return;
  const ShowPicture& p = doc_.pictures[tip->iItem];
  std::wstring text = p.source.file.wstring();
  if (!p.problem.empty()) text += L"\r\n" + Utf8ToWide(p.problem);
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
  const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
  const bool empty = SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0) == 0;
  if (message == WM_SIZE && empty) InvalidateRect(hwnd, nullptr, TRUE);
  if (message == WM_PAINT && empty) self->PaintEmptyText();
  return result;
}
