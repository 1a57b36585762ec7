#include "engine/MonitorShow.h"

#include "ui/Dpi.h"

namespace {

constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED

}  // namespace

void ShowPreparedPicture(TFxImage& image, Label& localCaption, const SlideshowStep& step,
                         PreparedPicture& picture, const std::wstring& localCaptionText) {
  image.SetBounds(step.left, step.top, step.width, step.height);
  image.SetEffect(step.effect);
  localCaption.SetText(localCaptionText);
  image.SetBoxWidth(step.boxWidth);
  // A stretched or scaled picture already has the control's size. The worker has made it a
  // DIB section already, unless GDI could not (then it is copied here).
  if (picture.shown) {
    image.SetPicture(std::move(static_cast<ShownFxPicture&>(*picture.shown).picture));
  } else {
    image.SetPicture(picture.bitmap);
  }
}

void PaintShowWindow(HWND window, BackBuffer& backBuffer, TFxImage& image, HBRUSH background,
                     const std::function<TransitionInput(const MSG&)>& input,
                     const std::function<void()>& eachFrame) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  HDC buffer = backBuffer.Dc();
  // Background wherever the picture does not paint: the control keeps its area for the
  // transition, which reveals the new picture over what was shown there.
  GdiRegion fill(CreateRectRgnIndirect(&ps.rcPaint));
  RECT bounds = image.BoundsRect();
  if (image.HasPicture() && image.Opaque()) {
    GdiRegion imageRegion(CreateRectRgnIndirect(&bounds));
    CombineRgn(fill.Get(), fill.Get(), imageRegion.Get(), RGN_DIFF);
  }
  FillRgn(buffer, fill.Get(), background);
  backBuffer.Present(dc, ps.rcPaint);

  // The captions stand above the picture: their strips are shown composed after each batch of
  // the transition, and once more at the end.
  int saved = SaveDC(dc);
  backBuffer.ExcludeCaptions(dc);
  image.Paint(buffer, dc,
              [&backBuffer, dc, &eachFrame](const RECT& changed) {
                backBuffer.PresentCaptions(dc, changed);
                if (eachFrame) eachFrame();
              },
              input);
  RestoreDC(dc, saved);
  backBuffer.PresentCaptions(dc, bounds);
  EndPaint(window, &ps);
}

void DrawShowMotionFrame(HWND window, BackBuffer& backBuffer, TFxImage& image) {
  HDC dc = GetDC(window);
  const int saved = SaveDC(dc);
  backBuffer.ExcludeCaptions(dc);
  RECT changed{};
  image.MotionFrame(backBuffer.Dc(), dc, changed);
  RestoreDC(dc, saved);
  // The captions stand still over the moving picture: composed over each frame.
  backBuffer.PresentCaptions(dc, changed);
  ReleaseDC(window, dc);
}

MonitorShow::MonitorShow(HWND owner, const RECT& monitor, const GdiBrush& background, Host& host)
    : background_(background), host_(host), width_(monitor.right - monitor.left),
      height_(monitor.bottom - monitor.top) {
  Create(L"TPicMonitorShow", L"", WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
         monitor.left, monitor.top, width_, height_, owner);
  image_ = std::make_unique<TFxImage>(Handle());
  image_->ReserveTransitions(width_, height_);
  globalCaption_ = std::make_unique<Label>(Handle(), Label::Edge::Top);
  localCaption_ = std::make_unique<Label>(Handle(), Label::Edge::Bottom);
  dpi_ = static_cast<UINT>(WindowDpi(Handle()));
  LayoutCaptions();
  buffer_ = std::make_unique<BackBuffer>(*globalCaption_, *localCaption_);
  buffer_->Reset(Handle(), background_.Get());
}

void MonitorShow::LayoutCaptions() {
  captionFont_ = std::make_unique<GdiFont>(host_.MonitorCaptionFont(dpi_));
  const COLORREF color = host_.MonitorCaptionColor();
  const bool outline = host_.MonitorCaptionOutline();
  for (Label* caption : {globalCaption_.get(), localCaption_.get()}) {
    caption->SetColor(color);
    caption->Layout(captionFont_->Get(), outline);
  }
  InvalidateRect(Handle(), nullptr, FALSE);
}

bool MonitorShow::OverLabel(LPARAM lParam) const {
  POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  return globalCaption_->Contains(p) || localCaption_->Contains(p);
}

void MonitorShow::Paint() {
  PaintShowWindow(Handle(), *buffer_, *image_, background_.Get(),
                  [this](const MSG& msg) { return host_.MonitorTransitionInput(msg); },
                  [this] { host_.MonitorTransitionFrame(); });
  host_.MonitorTransitionEnded();
}

LRESULT MonitorShow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the paint fills the background itself
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SYSCOMMAND:
      if (wParam == SC_SCREENSAVE) return 1;
      break;
    case kDpiChanged:
      // The window keeps covering its monitor; only the captions change size.
      dpi_ = LOWORD(wParam);
      LayoutCaptions();
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      host_.MonitorInput(message, wParam, false);
      return 0;
    default:
      if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
        host_.MonitorInput(message, wParam, OverLabel(lParam));
        return 0;
      }
      break;
  }
  return Window::HandleMessage(message, wParam, lParam);
}
