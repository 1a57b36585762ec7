#pragma once
// Captions drawn as the show draws them: one line of centred text on a transparent background,
// with menu-caption ampersands (an ampersand underlines the next character; two show one), and,
// with an outline, the soft shade of base/CaptionOutline behind the text, so that it reads on any
// picture. The slideshow's caption labels and PicShow Maker's sample of the caption style both
// draw through it.
#include <windows.h>

#include <package/Settings.h>

#include <string>

#include "ui/WinGdi.h"

// The plain captions: 13-pixel MS Sans Serif; texts in a named code page (any script) take
// Microsoft Sans Serif, the outline font of the same design, to which Windows links fonts for
// the scripts a face lacks (FontLink SystemLink), where the bitmap font would draw boxes.
inline constexpr int PlainCaptionSize = 13;
inline constexpr wchar_t PlainCaptionFace[] = L"MS Sans Serif";
inline constexpr wchar_t AnyScriptCaptionFace[] = L"Microsoft Sans Serif";

struct CaptionLook {
  HFONT font = nullptr;
  COLORREF color = 0;
  bool outline = false;
};

// Whether the system has a font of this face (a face name longer than a LOGFONT holds never).
bool SystemHasFontFace(const std::wstring& face);

// The captions' face: the style's when the system has it; else, for a style's size (the bitmap
// font has a few sizes only) or texts of any script, AnyScriptCaptionFace; else PlainCaptionFace.
std::wstring CaptionFace(const std::wstring& styleFace, bool sized, bool anyScript);
// The captions' font: characters of `size` pixels at 96 DPI, scaled to `dpi`.
GdiFont CaptionFont(const std::wstring& face, int size, UINT dpi);
// The captions' colour: the style's; else white on a black background (0) and the window-text
// colour on any other. System colours are looked up.
COLORREF CaptionTextColor(const CaptionStyle& style, ColorValue background);

// The height of one caption line: the font's, and the outline's reach above and below it.
int CaptionLineHeight(HDC dc, const CaptionLook& look);

class CaptionPainter {
 public:
  // Draws text centred across bounds, at its top; nothing for an empty text.
  void Draw(HDC dc, const RECT& bounds, const std::wstring& text, const CaptionLook& look) const;

 private:
  // Makes the outline's shade of the text in this look, unless it is the one made last: a
  // premultiplied 32-bit bitmap of the text's size and the reach around it.
  void PrepareOutline(HDC dc, const std::wstring& text, const CaptionLook& look) const;

  mutable std::wstring text_;
  mutable LOGFONTW font_{};
  mutable COLORREF shadeColor_ = 0;
  mutable SIZE textSize_{};
  mutable int reach_ = 0;
  mutable GdiBitmap shade_;  // before shadeDc_, so the DC lets go of it before it is deleted
  mutable MemoryDc shadeDc_;
};
