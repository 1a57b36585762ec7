#include "engine/PicMain.h"

#include <mmsystem.h>

#include <algorithm>

#include <effects/FxRandom.h>
#include <package/PictureRecord.h>
#include <package/ScreensaverPackage.h>
#include <package/Settings.h>

#include "base/AppError.h"
#include "engine/SharedFileSource_win.h"
#include "engine/SystemLibrary.h"
#include "engine/SystemLibrary_win.h"
#include "ui/Application.h"
#include "ui/Dpi.h"
#include "ui/WinText.h"

namespace {

constexpr UINT_PTR kMainTimerId = 1;
constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED
constexpr UINT kFirstTickMs = 1000;
// The most pixels of moving pictures drawn at every refresh of the display (a 2560 x 1600
// screen's): larger ones move at every other.
constexpr int64_t kFullRatePixels = 2560 * 1600;
// How soon a tick whose picture the worker is still preparing comes back for it.
constexpr UINT kPictureRetryMs = 10;
constexpr wchar_t kSettingsFileName[] = L"lum_temp.wok";
constexpr wchar_t kSoundFileName[] = L"lum_temp.wav";

void SetScreensaverActive(bool active) {
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, active ? 1 : 0, nullptr, 0);
}

// A colour value of the settings as GDI draws it: system colours are looked up; anything else
// keeps its low 24 bits (0x00BBGGRR).
COLORREF ToColorRef(ColorValue value) {
  if (value & SystemColorBase) return GetSysColor(static_cast<int>(value & 0xFF));
  return value & 0x00FFFFFF;
}

bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Writes bytes to a new file (replacing one of the same name); false when it cannot be created
// or written.
bool WriteWholeFile(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = bytes.empty() ||
            (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
             written == bytes.size());
  CloseHandle(file);
  if (!ok) DeleteFileW(path.c_str());
  return ok;
}

// What a mouse message is to the saver: a press tries to close it, a movement or a release spends
// the allowance. Which button, the position and the shift keys do not matter.
enum class MouseInput { None, Press, MoveOrRelease };

MouseInput ClassifyMouse(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      return MouseInput::Press;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      return MouseInput::MoveOrRelease;
    default:
      return MouseInput::None;
  }
}

// Whether a key message tries to close the saver.
bool KeyMessageTriesToClose(UINT message, WPARAM key) {
  return (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) &&
         KeyTriesToClose(message == WM_SYSKEYDOWN, static_cast<int>(key), GetKeyState(VK_CONTROL) < 0);
}

// A seed that differs from one start of the show to the next, so that its moves do too.
uint64_t MotionSeed() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<uint64_t>(counter.QuadPart) ^ (uint64_t{GetCurrentProcessId()} << 32) ^
         GetTickCount64();
}

// The tick's duration, for measuring: when the environment names a file in PICSHOW_FRAME_STATS
// (where the transitions write their figures), each tick appends "tick_us=N" to it, the time
// the window's thread spent in the tick.
class TickStats {
 public:
  TickStats() { QueryPerformanceCounter(&start_); }
  ~TickStats() {
    LARGE_INTEGER end, frequency;
    QueryPerformanceCounter(&end);
    QueryPerformanceFrequency(&frequency);
    wchar_t path[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"PICSHOW_FRAME_STATS", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    char line[32];
    DWORD written = 0;
    WriteFile(file, line,
              wsprintfA(line, "tick_us=%u\r\n",
                        static_cast<unsigned>((end.QuadPart - start_.QuadPart) * 1000000 /
                                              frequency.QuadPart)),
              &written, nullptr);
    CloseHandle(file);
  }

 private:
  LARGE_INTEGER start_;
};

std::wstring UserTemporaryDirectory() {
  wchar_t buffer[MAX_PATH + 1] = {};
  DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  if (n == 0 || n > MAX_PATH) return {};
  return std::wstring(buffer, n);
}

}  // namespace

TPicMainForm::TPicMainForm()
    : screenWidth_(GetSystemMetrics(SM_CXSCREEN)),
      screenHeight_(GetSystemMetrics(SM_CYSCREEN)),
      background_(CreateSolidBrush(RGB(0, 0, 0))),
      motionChooser_(MotionSeed()),
      captionFace_(PlainCaptionFace),
      captionFont_(CaptionFont(PlainCaptionFace, PlainCaptionSize, 96)) {
  Create(L"TPicMainForm", L"PicMainForm", WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOPMOST, 0, 0,
         screenWidth_, screenHeight_, nullptr, LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)));
  app::SetMainWindow(Handle());

  mainImage_ = std::make_unique<TFxImage>(Handle());
  mainImage_->ReserveTransitions(screenWidth_, screenHeight_);
  globalCaptionLabel_ = std::make_unique<Label>(Handle(), Label::Edge::Top);
  localCaptionLabel_ = std::make_unique<Label>(Handle(), Label::Edge::Bottom);
  SetCaptionDpi(static_cast<UINT>(WindowDpi(Handle())));
  COLORREF windowText = GetSysColor(COLOR_WINDOWTEXT);
  globalCaptionLabel_->SetColor(windowText);
  localCaptionLabel_->SetColor(windowText);
  backBuffer_ = std::make_unique<BackBuffer>(*globalCaptionLabel_, *localCaptionLabel_);
  backBuffer_->Reset(Handle(), background_.Get());
  monitorCovers_ = std::make_unique<MonitorCovers>(
      Handle(), background_, [this](UINT message, WPARAM wParam) { SaverInput(message, wParam, false); });

  app::Guard([this] { FormCreate(); });
}

TPicMainForm::~TPicMainForm() { FormDestroy(); }

void TPicMainForm::Show() {
  ShowWindow(Handle(), SW_SHOW);
  UpdateWindow(Handle());
  if (monitorCovers_) monitorCovers_->Show();
  for (const auto& show : monitorShows_) show->Show();
}

// ---- start-up -------------------------------------------------------------------------------

void TPicMainForm::FormCreate() {
  SetScreensaverActive(false);
  ShowCursor(FALSE);
  engineDirectory_ = DirectoryOf(ProgramPath());
  ExtractSettingsText();
  ExtractSound();
  ParseSettings(temporaryDirectory_ + kSettingsFileName);
  // Seeded before anything draws from it: a show in random order deals its first pass now.
  SeedFxRandomFromClock();
  LoadPictureStream();
  StartMonitorShows();
  if (!schedule_) StartShuffledOrder();
  // The move allowance starts full and the picture cursor at 0 (members' initial values).
  StartTimer(kFirstTickMs);
}

// Writes a temporary file in the engine's directory, or, where a normal user cannot write there
// (the Windows directory, usually), in the user's temporary directory. The first file decides
// the directory for both.
std::wstring TPicMainForm::CreateTemporaryFile(const wchar_t* name,
                                               const std::vector<uint8_t>& bytes) {
  if (!temporaryDirectory_.empty()) {
    std::wstring path = temporaryDirectory_ + name;
    if (WriteWholeFile(path, bytes)) return path;
    throw AppError("Cannot create file " + WideToUtf8(path));
  }
  for (const std::wstring& directory : {engineDirectory_, UserTemporaryDirectory()}) {
    if (directory.empty()) continue;
    std::wstring path = directory + name;
    if (WriteWholeFile(path, bytes)) {
      temporaryDirectory_ = directory;
      return path;
    }
  }
  throw AppError("Cannot create file " + WideToUtf8(engineDirectory_ + name));
}

void TPicMainForm::ExtractSettingsText() {
  FileByteSource engine(ProgramPath());
  std::string text = ReadSettingsText(engine);
  CreateTemporaryFile(kSettingsFileName, std::vector<uint8_t>(text.begin(), text.end()));
}

void TPicMainForm::ExtractSound() {
  FileByteSource engine(ProgramPath());
  std::vector<uint8_t> sound = ReadSound(engine);
  // Without a sound no file is written, so nothing empty is left behind.
  if (!sound.empty()) soundFile_ = CreateTemporaryFile(kSoundFileName, sound);
}

void TPicMainForm::ParseSettings(const std::wstring& settingsPath) {
  // The settings file is deleted however the parse ends: it must not be left behind.
  struct DeleteWhenDone {
    const std::wstring& path;
    ~DeleteWhenDone() { DeleteFileW(path.c_str()); }
  } deleteWhenDone{settingsPath};

  IniFile ini = IniFile::Load(settingsPath);
  count_ = ReadCount(ini);
  ColorValue color = ReadBackgroundColor(ini);
  SetColor(ToColorRef(color));
  textCodePage_ = ReadTextCodePage(ini, IsConvertibleCodePage);
  ApplyCaptionStyle(ReadCaptionStyle(ini), color);
  globalCaptionLabel_->SetText(CodePageToWide(textCodePage_, ReadGlobalCaption(ini)));
  if (HasSound(ini)) soundPath_ = DirectoryOf(settingsPath) + kSoundFileName;
  playList_ = BuildPlayList(ini, count_);
  scales_ = BuildScaleList(ini, count_);
  monitorMode_ = ReadMonitorMode(ini);
  motions_ = BuildMotionList(ini, count_);
  playOrder_ = ReadPlayOrder(ini);
}

// Finds where the picture records lie and starts preparing the first picture, during the first
// second's wait. Each record is read from the file only when its picture is prepared, so memory
// and start-up do not grow with the size of the show.
void TPicMainForm::LoadPictureStream() {
  auto engine = std::make_unique<SharedFileSource>(ProgramPath());
  const PictureStreamExtent stream = LocatePictureStream(*engine);
  cursor_ = PictureCursor{};
  prefetch_ = std::make_unique<PicturePrefetch>(
      std::move(engine), stream, ShowLayout{playList_, scales_, count_, screenWidth_, screenHeight_, kTransitionMs},
      [](const Bitmap24& bitmap) -> std::unique_ptr<ShownPicture> {
        FxPicture picture = FxPicture::CopyOf(bitmap);
        if (!picture.bitmap) return nullptr;
        return std::make_unique<ShownFxPicture>(std::move(picture));
      });
}

// In random order on one monitor the pictures are found by their index, and the first is asked
// for at once. With one picture there is no order to choose. (A show on several monitors deals
// its own random order: StartMonitorShows.)
void TPicMainForm::StartShuffledOrder() {
  if (playOrder_ != PlayOrder::Shuffle || playList_.size() < 2) return;
  locatorSource_ = std::make_unique<SharedFileSource>(ProgramPath());
  locator_ = std::make_unique<PictureLocator>(*locatorSource_);
  shuffled_ = std::make_unique<ShuffledOrder>(playList_.size(), 2, FxRandom);
  RequestShuffled(static_cast<int16_t>(shuffled_->Next()), false);
}

// Makes the picture at index the next one taken, asked of the worker by its place in the stream.
void TPicMainForm::RequestShuffled(int16_t index, bool afterTransition) {
  cursor_ = PictureCursor{index, 0};
  try {
    cursor_ = locator_->CursorOf(index);
    prefetch_->Request(cursor_, screenWidth_, screenHeight_, afterTransition);
  } catch (const AppError&) {
    // A record that cannot be found fails at its own tick.
  }
}

void TPicMainForm::SetColor(COLORREF color) {
  color_ = color;
  background_.Reset(CreateSolidBrush(color));
  InvalidateRect(Handle(), nullptr, FALSE);
  if (monitorCovers_) monitorCovers_->Invalidate();
  for (const auto& show : monitorShows_) InvalidateRect(show->Handle(), nullptr, FALSE);
}

// The captions' colour, face, size and outline: the style keys that have a good value, the plain
// captions' otherwise.
void TPicMainForm::ApplyCaptionStyle(const CaptionStyle& style, ColorValue background) {
  const COLORREF text = CaptionTextColor(style, background);
  globalCaptionLabel_->SetColor(text);
  localCaptionLabel_->SetColor(text);
  captionSize_ = style.size.value_or(PlainCaptionSize);
  captionFace_ = CaptionFace(CodePageToWide(textCodePage_, style.font), style.size.has_value(),
                             textCodePage_ != SystemAnsiCodePage);
  captionOutline_ = style.shadow;
  SetCaptionDpi(captionDpi_);
}

// Caption text and strips follow the DPI; the pictures keep their placement in pixels.
void TPicMainForm::SetCaptionDpi(UINT dpi) {
  captionDpi_ = dpi;
  captionFont_ = CaptionFont(captionFace_, captionSize_, dpi);
  globalCaptionLabel_->Layout(captionFont_.Get(), captionOutline_);
  localCaptionLabel_->Layout(captionFont_.Get(), captionOutline_);
  InvalidateRect(Handle(), nullptr, FALSE);
}

void TPicMainForm::StartTimer(UINT intervalMs) {
  // An interval of 0 leaves the timer off, so the show stays on the current picture.
  if (intervalMs > 0) SetTimer(Handle(), kMainTimerId, intervalMs, nullptr);
}

// ---- the show -------------------------------------------------------------------------------

void TPicMainForm::MainTimerTimer() {
  TickStats stats;
  KillTimer(Handle(), kMainTimerId);
  if (schedule_) {
    MonitorTimerTimer();
    return;
  }
  if (prefetch_->Preparing(cursor_, screenWidth_, screenHeight_)) {
    StartTimer(kPictureRetryMs);
    return;
  }
  // The sound starts again with the first picture of the play list; in random order, once.
  if ((shuffled_ ? !soundStarted_ : cursor_.index == 0) && !soundPath_.empty()) {
    sndPlaySoundW(soundPath_.c_str(), SND_ASYNC | SND_LOOP);
  }
  soundStarted_ = true;

  // Read, decoded and, when stretched or scaled, brought to its shown size by the worker
  // beforehand; what failed there fails here, at this picture's tick.
  PreparedPicture picture = prefetch_->Take(cursor_);
  if (picture.failure) std::rethrow_exception(picture.failure);

  const std::string& entry = PlayListEntryAt(playList_, cursor_.index);
  SlideshowStep step = PlanSlideshowStep(entry, picture.width, picture.height, screenWidth_,
                                         screenHeight_, FxRandom, ScaleAt(scales_, cursor_.index));
  ShowPreparedPicture(*mainImage_, *localCaptionLabel_, step, picture,
                      step.showLocalCaption ? CodePageToWide(textCodePage_, step.localCaption)
                                            : std::wstring());
  StartMotion(*mainImage_, cursor_.index, step);

  if (shuffled_) {
    RequestShuffled(static_cast<int16_t>(shuffled_->Next()),
                    PrepareAfterTransition(step.intervalMs, kTransitionMs));
  } else {
    cursor_ = AdvancePictureCursor(cursor_, count_, picture.recordLength);
  }
  StartTimer(step.intervalMs);
}

void TPicMainForm::StartMotion(TFxImage& image, int32_t index, const SlideshowStep& step) {
  const PictureMotion kind =
      index >= 0 && static_cast<size_t>(index) < motions_.size() ? motions_[index] : PictureMotion::None;
  // A picture shown for good has no end to move toward: it stands still.
  if (kind == PictureMotion::None || step.intervalMs == 0 || !image.HasPicture()) return;
  const ViewWindow shown{0, 0, static_cast<double>(image.PictureWidth()),
                         static_cast<double>(image.PictureHeight())};
  image.SetMotion(motionChooser_.Next(kind, shown), step.intervalMs);
}

int64_t TPicMainForm::MovingPixels() {
  int64_t pixels = 0;
  const auto add = [&pixels](const TFxImage& image) {
    if (image.Moving()) pixels += int64_t{image.PictureWidth()} * image.PictureHeight();
  };
  if (mainImage_) add(*mainImage_);
  for (const auto& show : monitorShows_) add(show->Image());
  return pixels;
}

void TPicMainForm::DrawMovingPictures() {
  if (mainImage_ && mainImage_->Moving()) DrawShowMotionFrame(Handle(), *backBuffer_, *mainImage_);
  for (const auto& show : monitorShows_) {
    if (show->Image().Moving()) show->DrawMotionFrame();
  }
}

DWORD TPicMainForm::MotionFrame() {
  const int64_t pixels = closing_ ? 0 : MovingPixels();
  if (pixels == 0) {
    motionClock_.reset();  // the system timer goes back to its own resolution
    return INFINITE;
  }
  if (!motionClock_) {
    motionClock_ = std::make_unique<FrameClock>();
    nextMotionFrameMs_ = 0;
  }
  if (!motionClock_->Composited()) {
    const double now = NowMs();
    if (now < nextMotionFrameMs_) return static_cast<DWORD>(nextMotionFrameMs_ - now) + 1;
  }
  DrawMovingPictures();
  // Pictures of more than kFullRatePixels move at every other refresh (30 frames a second at
  // 60 Hz): each frame is resampled whole, and at 4K every refresh would take half a core.
  const int periods = pixels > kFullRatePixels ? 2 : 1;
  if (motionClock_->Composited()) {
    for (int n = 0; n < periods; ++n) motionClock_->Flush();
    return 0;
  }
  // The next frame is due `periods` refreshes after this one was; a frame drawn late is followed
  // by the next refresh's.
  const double now = NowMs();
  nextMotionFrameMs_ = nextMotionFrameMs_ > 0 ? nextMotionFrameMs_ + periods * FrameClock::kPeriodMs
                                              : now;
  if (nextMotionFrameMs_ <= now) nextMotionFrameMs_ = motionClock_->NextFrameMs();
  return static_cast<DWORD>(nextMotionFrameMs_ - now) + 1;
}

// ---- the show on every monitor ---------------------------------------------------------------

// With MONITORS each or match and more than one monitor, every monitor beyond the primary gets a
// show window in place of its cover, and the one timer follows the schedule of all monitors.
// Otherwise (and when the play list is empty, which fails at the first tick as ever) nothing
// changes.
void TPicMainForm::StartMonitorShows() {
  if (monitorMode_ == MonitorMode::Primary || playList_.empty()) return;
  const std::vector<RECT> secondary = SecondaryMonitorRects();
  if (secondary.empty()) return;

  monitorCovers_.reset();
  std::vector<MonitorArea> areas{{0, 0, screenWidth_, screenHeight_}};
  for (const RECT& r : secondary) areas.push_back({r.left, r.top, r.right - r.left, r.bottom - r.top});
  std::vector<Shape> shapes;
  for (size_t index : OrderMonitors(areas, 0)) {
    shapes.push_back(ShapeOf(areas[index].width, areas[index].height));
    if (index == 0) {
      screens_.push_back(nullptr);
      continue;
    }
    monitorShows_.push_back(
        std::make_unique<MonitorShow>(Handle(), secondary[index - 1], background_,
                                      static_cast<MonitorShow::Host&>(*this)));
    monitorShows_.back()->GlobalCaption().SetText(globalCaptionLabel_->Text());
    screens_.push_back(monitorShows_.back().get());
  }

  uint32_t firstDisplayMs = 0;
  try {
    firstDisplayMs = DisplayIntervalMs(playList_.front());
  } catch (const AppError&) {
    // The first tick fails on it.
  }
  locatorSource_ = std::make_unique<SharedFileSource>(ProgramPath());
  locator_ = std::make_unique<PictureLocator>(*locatorSource_);
  schedule_ = std::make_unique<MonitorSchedule>(std::move(shapes), playList_.size(), monitorMode_,
                                                firstDisplayMs, kTransitionMs);
  if (playOrder_ == PlayOrder::Shuffle) schedule_->Shuffle(FxRandom);
  nextChange_ = schedule_->Next(*locator_);
}

void TPicMainForm::MonitorTimerTimer() {
  if (!nextChange_) return;
  const MonitorSchedule::Change change = *nextChange_;
  if (showStartMs_ == 0) {
    showStartMs_ = GetTickCount64();
    // Once for the whole show, however many monitors show it.
    if (!soundPath_.empty()) sndPlaySoundW(soundPath_.c_str(), SND_ASYNC | SND_LOOP);
  }
  MonitorShow* screen = screens_[change.monitor];
  const int width = screen ? screen->Width() : screenWidth_;
  const int height = screen ? screen->Height() : screenHeight_;
  const int16_t index = static_cast<int16_t>(change.picture);

  const PictureCursor at = locator_->CursorOf(index);
  if (prefetch_->Preparing(at, width, height)) {
    StartTimer(kPictureRetryMs);
    return;
  }
  PreparedPicture picture = prefetch_->Take(at, width, height);
  if (picture.failure) std::rethrow_exception(picture.failure);
  const std::string& entry = PlayListEntryAt(playList_, index);
  SlideshowStep step = PlanSlideshowStep(entry, picture.width, picture.height, width, height,
                                         FxRandom, ScaleAt(scales_, index));
  const std::wstring caption =
      step.showLocalCaption ? CodePageToWide(textCodePage_, step.localCaption) : std::wstring();
  if (screen) {
    ShowPreparedPicture(screen->Image(), screen->LocalCaption(), step, picture, caption);
  } else {
    ShowPreparedPicture(*mainImage_, *localCaptionLabel_, step, picture, caption);
  }
  StartMotion(screen ? screen->Image() : *mainImage_, index, step);
  schedule_->Shown(change, step.intervalMs);
  ScheduleNextChange();
}

// Decides the next change, has the worker prepare its picture at its monitor's size (after the
// transition starting now, when there is time for that) and sets the timer for it.
void TPicMainForm::ScheduleNextChange() {
  nextChange_ = schedule_->Next(*locator_);
  if (!nextChange_) return;  // every monitor keeps its picture
  const MonitorShow* screen = screens_[nextChange_->monitor];
  const uint64_t now = GetTickCount64() - showStartMs_;
  const uint64_t waitMs = nextChange_->atMs > now ? nextChange_->atMs - now : 0;
  try {
    prefetch_->Request(locator_->CursorOf(static_cast<int16_t>(nextChange_->picture)),
                       screen ? screen->Width() : screenWidth_,
                       screen ? screen->Height() : screenHeight_,
                       PrepareAfterTransition(static_cast<uint32_t>(std::min<uint64_t>(waitMs, UINT32_MAX)),
                                              kTransitionMs));
  } catch (const AppError&) {
    // A record that cannot be found fails at its own tick.
  }
  // A change already due comes at once (a transition on another monitor held it up).
  StartTimer(static_cast<UINT>(std::clamp<uint64_t>(waitMs, 1, UINT32_MAX)));
}

void TPicMainForm::MonitorInput(UINT message, WPARAM wParam, bool overLabel) {
  SaverInput(message, wParam, overLabel);
}

TransitionInput TPicMainForm::MonitorTransitionInput(const MSG& msg) {
  return InputDuringTransition(msg);
}

void TPicMainForm::MonitorTransitionEnded() {
  if (prefetch_) prefetch_->TransitionEnded();
}

GdiFont TPicMainForm::MonitorCaptionFont(UINT dpi) { return CaptionFont(captionFace_, captionSize_, dpi); }

bool TPicMainForm::MonitorCaptionOutline() { return captionOutline_; }

COLORREF TPicMainForm::MonitorCaptionColor() { return globalCaptionLabel_->Color(); }

// ---- painting -------------------------------------------------------------------------------

void TPicMainForm::Paint() {
  PaintShowWindow(Handle(), *backBuffer_, *mainImage_, background_.Get(),
                  [this](const MSG& msg) { return InputDuringTransition(msg); },
                  [this] { DrawMovingPictures(); });
  // The transition has ended: the worker may prepare the next picture now.
  if (prefetch_) prefetch_->TransitionEnded();
}

// While a transition plays: presses finish the picture and are then handled as usual (they
// close the saver); movements and releases within the allowance are spent at once.
TransitionInput TPicMainForm::InputDuringTransition(const MSG& msg) {
  if (KeyMessageTriesToClose(msg.message, msg.wParam)) return TransitionInput::Finish;
  // The monitor covers have no labels.
  bool overLabel = OverLabelOf(msg.hwnd, msg.lParam);
  switch (ClassifyMouse(msg.message)) {
    case MouseInput::Press:
      return overLabel ? TransitionInput::Absorb : TransitionInput::Finish;
    case MouseInput::MoveOrRelease:
      return overLabel || leave_.MoveAllowance() > 0 ? TransitionInput::Absorb
                                                     : TransitionInput::Finish;
    case MouseInput::None:
      break;
  }
  return TransitionInput::Absorb;
}

bool TPicMainForm::OverLabel(LPARAM lParam) const {
  POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  return globalCaptionLabel_->Contains(p) || localCaptionLabel_->Contains(p);
}

// Whether a mouse message's position is over a caption of the window it came to: this one's or
// a monitor's show.
bool TPicMainForm::OverLabelOf(HWND window, LPARAM lParam) const {
  if (window == Handle()) return OverLabel(lParam);
  for (const auto& show : monitorShows_) {
    if (show->Handle() == window) return show->OverLabel(lParam);
  }
  return false;
}

// ---- leaving --------------------------------------------------------------------------------

PasswordSettingRead TPicMainForm::ReadPasswordSetting() {
  PasswordSettingRead read;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\desktop", 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return read;
  }
  read.keyOpened = true;
  DWORD type = 0, value = 0, size = sizeof value;
  LONG rc = RegQueryValueExW(key, L"ScreenSaveUsePassword", nullptr, &type,
                             reinterpret_cast<BYTE*>(&value), &size);
  if (rc == ERROR_FILE_NOT_FOUND) {
    read.kind = PasswordValueKind::Missing;
  } else if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) {
    read.kind = PasswordValueKind::NotDword;
  } else {
    read.kind = PasswordValueKind::Dword;
    read.value = value;
  }
  RegCloseKey(key);
  return read;
}

uint32_t TPicMainForm::FetchSystemDirectory(char* buffer, uint32_t size) {
  return GetSystemDirectoryA(buffer, size);
}

VerifyAnswer TPicMainForm::VerifyPassword(const std::string& libraryPath) {
  using VerifyScreenSavePwdFn = BOOL(WINAPI*)(HWND);
  HMODULE library = LoadSystemLibrary(libraryPath);
  if (!library) return VerifyAnswer::LibraryMissing;
  auto verify = reinterpret_cast<VerifyScreenSavePwdFn>(
      reinterpret_cast<void*>(GetProcAddress(library, "VerifyScreenSavePwd")));
  VerifyAnswer answer = VerifyAnswer::ExportMissing;
  if (verify) answer = verify(Handle()) ? VerifyAnswer::Accepted : VerifyAnswer::Refused;
  FreeLibrary(library);
  return answer;
}

void TPicMainForm::SetCursorVisible(bool visible) { ShowCursor(visible ? TRUE : FALSE); }

void TPicMainForm::CloseSaver() {
  SetScreensaverActive(true);
  ShowCursor(TRUE);
  Close();
}

void TPicMainForm::FormClose() {
  // The sound is stopped before its file is deleted: a playing file cannot be deleted.
  if (!soundFile_.empty()) {
    sndPlaySoundW(nullptr, 0);
    if (FileExists(soundFile_)) DeleteFileW(soundFile_.c_str());
  }
  SetScreensaverActive(true);
  ShowCursor(TRUE);
}

void TPicMainForm::FormDestroy() {
  prefetch_.reset();  // stops and joins the worker first
  playList_.clear();
  scales_.clear();
}

// ---- messages -------------------------------------------------------------------------------

LRESULT TPicMainForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the paint fills the background itself
    case WM_PAINT:
      Paint();
      return 0;
    case WM_TIMER:
      if (wParam == kMainTimerId) MainTimerTimer();
      return 0;
    case WM_SYSCOMMAND:
      if (wParam == SC_SCREENSAVE) return 1;
      break;
    case kDpiChanged:
      // The window keeps covering its monitor; only the captions change size.
      SetCaptionDpi(LOWORD(wParam));
      return 0;
    case WM_CLOSE:
      if (closing_) return 0;
      closing_ = true;
      FormClose();
      DestroyWindow(Handle());
      return 0;
    default:
      break;
  }
  bool mouse = ClassifyMouse(message) != MouseInput::None;
  if (SaverInput(message, wParam, mouse && OverLabel(lParam))) return 0;
  return Window::HandleMessage(message, wParam, lParam);
}

// Keys and mouse messages of the slideshow window and of the monitor covers: true when the
// message was one. Keys are not passed on, so Alt+F4 makes no close command of its own; the
// caption labels take no mouse input.
bool TPicMainForm::SaverInput(UINT message, WPARAM wParam, bool overLabel) {
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
    if (KeyMessageTriesToClose(message, wParam)) TryCloseSaver();
    return true;
  }
  MouseInput kind = ClassifyMouse(message);
  if (kind == MouseInput::None) return false;
  if (!overLabel) kind == MouseInput::Press ? TryCloseSaver() : SpendMoveAllowance();
  return true;
}
