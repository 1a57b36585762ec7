#include "engine/PicPreview.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <effects/FxPacing.h>
#include <package/PictureView.h>
#include <package/ScreensaverPackage.h>
#include <package/Settings.h>

#include "engine/FrameClock.h"
#include "engine/PicInit.h"
#include "engine/PictureMotion.h"
#include "engine/SystemLibrary.h"
#include "engine/SystemLibrary_win.h"
#include "ui/BmpPicture.h"
#include "ui/DibSection.h"
#include "ui/WinGdi.h"
#include "ui/WinText.h"

namespace {

// The path of a library in the system directory, or nothing when the directory is not known.
std::optional<std::string> SystemLibrary(const char* fileName) {
  char buffer[kSystemDirectoryBufferSize] = {};
  UINT reported = GetSystemDirectoryA(buffer, kSystemDirectoryBufferSize);
  return SystemLibraryPathFromQuery(buffer, reported, fileName);
}

}  // namespace

void ChangePassword() {
  using PwdChangePasswordFn = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, LPVOID);
  std::optional<std::string> path = SystemLibrary(kPasswordChangeLibrary);
  if (!path) return;
  HMODULE library = LoadSystemLibrary(*path);
  if (!library) return;
  auto change = reinterpret_cast<PwdChangePasswordFn>(
      reinterpret_cast<void*>(GetProcAddress(library, "PwdChangePasswordA")));
  if (change) {
    // The handle travels as a 32-bit value on the command line; sign-extend it back to a handle.
    HWND parent = reinterpret_cast<HWND>(static_cast<INT_PTR>(RunState::ParentWindow()));
    change("SCRSAVE", parent, 0, nullptr);
  }
  FreeLibrary(library);
}


// ---- preview ----------------------------------------------------------------------------------

namespace {

constexpr wchar_t kPreviewClassName[] = L"PICSHOW";
constexpr wchar_t kPreviewTitle[] = L"LUM";
// How often the loop looks whether the preview window still exists when nothing else happens:
// a parent whose process is killed takes the child along without sending it WM_DESTROY.
constexpr DWORD kWindowWatchMs = 250;
// How long the main thread waits for the worker after the preview window has gone. The worker
// only waits on events that the stop sets, so it ends at once; should it not, nothing it uses is
// freed and it ends with the process.
constexpr DWORD kWorkerJoinMs = 2000;

struct KernelHandleCloser {
  void operator()(HANDLE h) const { CloseHandle(h); }
};
using KernelHandle = OwnedHandle<HANDLE, KernelHandleCloser>;

KernelHandle NewEvent(bool manualReset) {
  return KernelHandle(CreateEventW(nullptr, manualReset, FALSE, nullptr));
}

// The preview's animation: a worker thread paces it, and every step it hands over runs on the main
// thread, which does all the drawing. The memory bitmap holds the finished preview picture.
class TSaverBasics {
 public:
  TSaverBasics(HDC windowCanvas, const RECT& area);
  TSaverBasics(const TSaverBasics&) = delete;
  TSaverBasics& operator=(const TSaverBasics&) = delete;
  // The worker must have been joined (StopAndJoin) before the object goes.
  virtual ~TSaverBasics();

  // Signalled while the worker waits for the main thread to run a step.
  HANDLE StepHandedOver() const { return stepHandedOver_.Get(); }
  // Main thread, once StepHandedOver is signalled: runs the step and lets the worker go on.
  void RunHandedOverStep();
  // Main thread: tells the worker to stop and waits for it up to `ms`. True when it has ended.
  bool StopAndJoin(DWORD ms);

 protected:
  // Starts the worker; the derived constructor calls it once its own fields are set.
  void Start();

  virtual void Run();
  virtual void Step() {}
  virtual void Finish() {}

  HDC windowCanvas_;
  int left_;
  int top_;
  int width_;
  int height_;
  MemoryDc memoryCanvas_;  // the memory bitmap is selected into it
  GdiBitmap memoryBitmap_;
  int delay_ = 1;  // milliseconds the worker rests after each step; 0 or less: none

 private:
  static DWORD WINAPI WorkerEntry(void* self);
  // Worker: hands one step to the main thread and waits until it has run. False when stopped.
  bool HandStepToMainThread();
  // Worker: rests `ms` milliseconds. False when stopped meanwhile.
  bool Rest(DWORD ms);

  HGDIOBJ oldBitmap_ = nullptr;
  std::atomic<bool> terminated_{false};
  KernelHandle stepHandedOver_ = NewEvent(false);
  KernelHandle stepDone_ = NewEvent(false);
  KernelHandle stopped_ = NewEvent(true);
  KernelHandle worker_;
};

// The package's preview bitmap, or nothing when the package has none that can be drawn: a
// missing package, a length of 0 or past the end of the file, or bytes that are not a BMP file.
// The preview then shows the screen alone; an error box does not belong inside someone else's
// dialog.
std::optional<BmpPicture> ReadPreviewPicture() {
  try {
    FileByteSource engine(ProgramPath());
    return BmpPicture(ReadPreviewBitmap(engine));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

TSaverBasics::TSaverBasics(HDC windowCanvas, const RECT& area)
    : windowCanvas_(windowCanvas),
      left_(area.left),
      top_(area.top),
      width_(area.right - area.left),
      height_(area.bottom - area.top) {
  std::optional<BmpPicture> picture = ReadPreviewPicture();

  HDC screen = GetDC(nullptr);
  memoryCanvas_.Reset(CreateCompatibleDC(screen));
  memoryBitmap_.Reset(CreateCompatibleBitmap(screen, width_ > 0 ? width_ : 1,
                                             height_ > 0 ? height_ : 1));
  oldBitmap_ = SelectObject(memoryCanvas_.Get(), memoryBitmap_.Get());
  // The whole screen, scaled down, under the preview bitmap.
  SetStretchBltMode(memoryCanvas_.Get(), HALFTONE);
  SetBrushOrgEx(memoryCanvas_.Get(), 0, 0, nullptr);
  StretchBlt(memoryCanvas_.Get(), 0, 0, width_, height_, screen, 0, 0,
             GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), SRCCOPY);
  ReleaseDC(nullptr, screen);
  if (picture) picture->StretchDraw(memoryCanvas_.Get(), RECT{0, 0, width_, height_});
}

TSaverBasics::~TSaverBasics() {
  if (oldBitmap_) SelectObject(memoryCanvas_.Get(), oldBitmap_);
}

void TSaverBasics::Start() {
  worker_.Reset(CreateThread(nullptr, 0, WorkerEntry, this, 0, nullptr));
}

DWORD WINAPI TSaverBasics::WorkerEntry(void* self) {
  static_cast<TSaverBasics*>(self)->Run();
  return 0;
}

void TSaverBasics::Run() {
  if (windowCanvas_) {
    while (!terminated_ && HandStepToMainThread()) {
      if (delay_ > 0 && !Rest(static_cast<DWORD>(delay_))) break;
    }
  }
  Finish();
}

bool TSaverBasics::HandStepToMainThread() {
  SetEvent(stepHandedOver_.Get());
  HANDLE waits[] = {stepDone_.Get(), stopped_.Get()};
  return WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0;
}

bool TSaverBasics::Rest(DWORD ms) {
  return WaitForSingleObject(stopped_.Get(), ms) == WAIT_TIMEOUT;
}

void TSaverBasics::RunHandedOverStep() {
  Step();
  SetEvent(stepDone_.Get());
}

bool TSaverBasics::StopAndJoin(DWORD ms) {
  terminated_ = true;
  SetEvent(stopped_.Get());
  return !worker_ || WaitForSingleObject(worker_.Get(), ms) == WAIT_OBJECT_0;
}

// The show's own MOTION (GLOBALSET), which the preview plays too; none when the package has no
// settings that can be read.
PictureMotion ReadPreviewMotion() {
  try {
    FileByteSource engine(ProgramPath());
    const IniFile ini(ReadSettingsText(engine));
    return ParseMotion(ini.ReadString("GLOBALSET", "MOTION", ""));
  } catch (const std::exception&) {
    return PictureMotion::None;
  }
}

// How long one move of the preview's picture takes.
constexpr double kPreviewMoveMs = 6000;

// Reveals the memory bitmap from the top, one pixel row per step, a step every 5 ms; once the
// picture is complete every step copies all of it again. When the show's pictures move, the
// complete picture moves as they do instead, and once its move has ended it is revealed again
// from the top over the last frame, as the show's next picture would be.
class TSaverThread final : public TSaverBasics {
 public:
  TSaverThread(HDC windowCanvas, const RECT& area)
      : TSaverBasics(windowCanvas, area), motion_(ReadPreviewMotion()),
        chooser_(static_cast<uint64_t>(NowMs() * 1000)) {
    delay_ = 5;
    Start();
  }

 protected:
  void Step() override {
    // The revealed bottom stops at the picture's foot: the copy is the whole picture from then
    // on, and the count cannot run over however long the preview stays.
    if (revealedBottom_ < height_) {
      revealedBottom_ += stepSize_;
    } else if (motion_ != PictureMotion::None && DrawMove()) {
      return;
    }
    BitBlt(windowCanvas_, left_, top_, width_, revealedBottom_ - top_, memoryCanvas_.Get(), left_,
           top_, SRCCOPY);
  }

 private:
  // Draws the moving picture's frame due now; false when it cannot (no memory for its pictures).
  bool DrawMove() {
    if (!source_ && !MakeMovePictures()) return false;
    if (moveStartMs_ < 0) {
      path_ = chooser_.Next(motion_, ViewWindow{0, 0, double(width_), double(height_)});
      moveStartMs_ = NowMs();
    }
    const double t = PacedProgress(NowMs() - moveStartMs_, kPreviewMoveMs);
    const ViewWindow w = WindowAt(path_, t);
    DrawPictureView(source_.pixels, PictureWindow{w.left, w.top, w.width, w.height},
                    frame_.pixels, PixelRect{0, 0, width_, height_});
    BitBlt(windowCanvas_, left_, top_, width_, height_, frame_.dc.Get(), 0, 0, SRCCOPY);
    if (t >= 1) {
      revealedBottom_ = 0;  // the picture comes again, revealed over the last frame
      moveStartMs_ = -1;
    }
    return true;
  }

  // The complete picture as the moves' source, and a picture their frames are drawn into.
  bool MakeMovePictures() {
    source_ = DibCanvas::Make(width_, height_);
    frame_ = DibCanvas::Make(width_, height_);
    if (!source_ || !frame_) {
      source_ = DibCanvas{};
      return false;
    }
    BitBlt(source_.dc.Get(), 0, 0, width_, height_, memoryCanvas_.Get(), 0, 0, SRCCOPY);
    GdiFlush();
    return true;
  }

  int stepSize_ = 1;
  int revealedBottom_ = 0;
  const PictureMotion motion_;
  MotionChooser chooser_;
  MotionPath path_;
  double moveStartMs_ = -1;
  DibCanvas source_;
  DibCanvas frame_;
};

LRESULT CALLBACK PreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE || message == WM_DESTROY) {
    // A thread's quit flag, not a message posted to the window: the window is on its way out,
    // and what was posted to it could go with it.
    PostQuitMessage(0);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Runs handed-over steps and dispatches messages until the quit message arrives or the preview
// window has gone.
void RunPreviewMessageLoop(HWND preview, TSaverBasics& saver) {
  const HANDLE stepHandedOver = saver.StepHandedOver();
  for (;;) {
    DWORD woke = MsgWaitForMultipleObjectsEx(1, &stepHandedOver, kWindowWatchMs, QS_ALLINPUT,
                                             MWMO_INPUTAVAILABLE);
    if (woke == WAIT_OBJECT_0) {
      saver.RunHandedOverStep();
    } else if (woke == WAIT_FAILED || (woke == WAIT_TIMEOUT && !IsWindow(preview))) {
      return;
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

}  // namespace

void PreviewLoop() {
  // The handle travels as a 32-bit value on the command line; sign-extend it back to a handle.
  HWND parent = reinterpret_cast<HWND>(static_cast<INT_PTR>(RunState::ParentWindow()));
  // No window to draw in (a handle of 0, unreadable, or of a window that has gone): nothing to
  // show, and the program ends at once.
  if (!parent || !IsWindow(parent)) return;

  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.style = CS_PARENTDC;
  windowClass.lpfnWndProc = PreviewWndProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kPreviewClassName;
  RegisterClassW(&windowClass);

  RECT parentRect{};
  GetWindowRect(parent, &parentRect);
  const RECT area{0, 0, parentRect.right - parentRect.left, parentRect.bottom - parentRect.top};
  HWND preview = CreateWindowExW(0, kPreviewClassName, kPreviewTitle,
                                 WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0, area.right,
                                 area.bottom, parent, nullptr, instance, nullptr);
  if (!preview) return;
  HDC windowCanvas = GetDC(preview);

  auto saver = std::make_unique<TSaverThread>(windowCanvas, area);
  RunPreviewMessageLoop(preview, *saver);

  // The worker is stopped and joined before the memory bitmap and the window's device context go.
  // A worker that has not ended within the bound keeps what it uses; the process ends it.
  if (!saver->StopAndJoin(kWorkerJoinMs)) {
    saver.release();
    return;
  }
  saver.reset();
  if (windowCanvas) ReleaseDC(preview, windowCanvas);
  if (IsWindow(preview)) DestroyWindow(preview);
}
