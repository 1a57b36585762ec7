/*
 * Chooses the font and colour of a caption and paints its single line, optionally over a soft
 * outline. The free functions supply what goes into a CaptionLook, and CaptionPainter::Draw paints
 * with it. For an outlined look, Draw first has PrepareOutline measure the text and build the
 * shade bitmap, then blends that shade and puts the text on top. The shade and its measurements
 * stay in the painter's mutable members, so repeated drawing of the same caption reuses them.
 */
#include "ui/CaptionText.h"

#include <base/CaptionOutline.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

int CALLBACK FaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;  // one is enough
}

// Shared by the measuring, the shade and the final text, so the glyphs fall on the same pixels in
// each; DT_NOCLIP lets overhanging strokes run past the measured box.
constexpr UINT kLineFormat = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP;

}  // namespace

bool SystemHasFontFace(const std::wstring& face) {
  // An empty name would make the enumeration match every font, and lfFaceName needs room for its
  // terminating zero, so 31 characters is the longest name that passes.
  if (face.empty() || face.size() >= LF_FACESIZE) return false;
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  std::copy(face.begin(), face.end(), wanted.lfFaceName);
  bool found = false;
  MemoryDc dc(CreateCompatibleDC(nullptr));
  EnumFontFamiliesExW(dc.Get(), &wanted, FaceFound, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

std::wstring CaptionFace(const std::wstring& styleFace, bool sized, bool anyScript) {
  if (SystemHasFontFace(styleFace)) return styleFace;
  return sized || anyScript ? AnyScriptCaptionFace : PlainCaptionFace;
}

GdiFont CaptionFont(const std::wstring& face, int size, UINT dpi) {
  // The negative height asks for character height rather than cell height; size 13 at 144 DPI
  // gives -20, as MulDiv rounds 19.5 up.
  return GdiFont(face.c_str(), -MulDiv(size, static_cast<int>(dpi), 96), DEFAULT_CHARSET);
}

COLORREF CaptionTextColor(const CaptionStyle& style, ColorValue background) {
  if (!style.color) return background == 0 ? RGB(255, 255, 255) : GetSysColor(COLOR_WINDOWTEXT);
  // With the SystemColorBase bit set, the low byte is a GetSysColor index, not a red value.
  if (*style.color & SystemColorBase) return GetSysColor(static_cast<int>(*style.color & 0xFF));
  return *style.color & 0x00FFFFFF;
}

int CaptionLineHeight(HDC dc, const CaptionLook& look) {
  TEXTMETRICW metrics{};
  {
    SelectIn select(dc, look.font);
    GetTextMetricsW(dc, &metrics);
  }
  return metrics.tmHeight + (look.outline ? 2 * CaptionOutlineReach(metrics.tmHeight) : 0);
}

void CaptionPainter::Draw(HDC dc, const RECT& bounds, const std::wstring& text, const CaptionLook& look) const {
  if (text.empty()) return;
  SelectIn select(dc, look.font);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColor = SetTextColor(dc, look.color);
  if (!look.outline) {
    RECT r = bounds;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_TOP | DT_SINGLELINE);
  } else {
    PrepareOutline(dc, text, look);
    // Text wider than bounds spills equally on both sides: 240 pixels in a width of 200 starts 20
    // left of bounds.
    const int left = bounds.left + (bounds.right - bounds.left - textSize_.cx) / 2;
    if (shadeDc_) {
      const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
      const int w = textSize_.cx + 2 * reach_, h = textSize_.cy + 2 * reach_;
      GdiAlphaBlend(dc, left - reach_, bounds.top, w, h, shadeDc_.Get(), 0, 0, w, h, blend);
    }
    RECT r{left, bounds.top + reach_, left + textSize_.cx, bounds.top + reach_ + textSize_.cy};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, kLineFormat);
  }
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
}

void CaptionPainter::PrepareOutline(HDC dc, const std::wstring& text, const CaptionLook& look) const {
  LOGFONTW font{};
  GetObjectW(look.font, sizeof font, &font);
  const COLORREF shadeColor = CaptionOutlineColor(look.color & 0x00FFFFFF);
  // Fonts are compared by description, since a handle value can be reused for another font. An
  // empty shadeDc_ means the last attempt made no shade, so it is tried again.
  if (shadeDc_ && text == text_ && shadeColor == shadeColor_ && std::memcmp(&font, &font_, sizeof font) == 0) {
    return;
  }
  shadeDc_.Reset();  // lets go of the old shade before it is deleted
  shade_.Reset();
  text_ = text;
  font_ = font;
  shadeColor_ = shadeColor;

  // dc has the font selected.
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  RECT measure{};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measure, DT_CALCRECT | kLineFormat);
  textSize_ = SIZE{measure.right - measure.left, std::max<LONG>(measure.bottom - measure.top, metrics.tmHeight)};
  reach_ = CaptionOutlineReach(metrics.tmHeight);
  const int w = textSize_.cx + 2 * reach_, h = textSize_.cy + 2 * reach_;
  if (textSize_.cx <= 0) return;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // rows from the top down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  GdiBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  MemoryDc shadeDc(CreateCompatibleDC(dc));
  if (!bitmap || !shadeDc) return;  // no shade: the text alone
  // The bitmap stays selected, because Draw blends straight from this DC.
  SelectObject(shadeDc.Get(), bitmap.Get());

  // The glyphs' coverage: the text in white on the black of a new bitmap.
  {
    SelectIn select(shadeDc.Get(), look.font);
    SetBkMode(shadeDc.Get(), TRANSPARENT);
    SetTextColor(shadeDc.Get(), RGB(255, 255, 255));
    RECT r{reach_, reach_, reach_ + textSize_.cx, reach_ + textSize_.cy};
    DrawTextW(shadeDc.Get(), text.c_str(), static_cast<int>(text.size()), &r, kLineFormat);
  }
  // GDI may batch its drawing, so it must finish before the pixels are read directly.
  GdiFlush();
  uint8_t* pixels = static_cast<uint8_t*>(bits);
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  std::vector<uint8_t> coverage(count);
  for (size_t i = 0; i < count; ++i) {
    // Smoothed text can differ per colour channel; the strongest counts, so 40, 120, 200 gives
    // 200.
    coverage[i] = std::max({pixels[4 * i], pixels[4 * i + 1], pixels[4 * i + 2]});
  }
  const std::vector<uint8_t> alpha = CaptionOutlineAlpha(coverage, w, h, reach_);
  // Premultiplied, as AlphaBlend takes a bitmap with its own opacity.
  const unsigned blue = GetBValue(shadeColor), green = GetGValue(shadeColor), red = GetRValue(shadeColor);
  // Overwrites the white glyphs with the shade: a red of 200 at alpha 128 is stored as 100.
  for (size_t i = 0; i < count; ++i) {
    const unsigned a = alpha[i];
    pixels[4 * i] = static_cast<uint8_t>(blue * a / 255);
    pixels[4 * i + 1] = static_cast<uint8_t>(green * a / 255);
    pixels[4 * i + 2] = static_cast<uint8_t>(red * a / 255);
    pixels[4 * i + 3] = static_cast<uint8_t>(a);
  }
  shade_ = std::move(bitmap);
  shadeDc_ = std::move(shadeDc);
}
