#pragma once
// A windowless text label drawn by its parent: one caption line (ui/CaptionText), centred text on
// a transparent background with menu-caption ampersands, with an outline when asked. The label
// keeps the height of one line, outline included, even when its text is empty.
#include <windows.h>

#include <string>

#include "ui/CaptionText.h"

class Label {
 public:
  enum class Edge { Top, Bottom };

  Label(HWND parent, Edge edge) : parent_(parent), edge_(edge) {}

  // Lays the label across the full width of the parent's client area, at its edge, one line of
  // the font high (and the outline's reach above and below it).
  void Layout(HFONT font, bool outline = false);

  const std::wstring& Text() const { return text_; }
  void SetText(const std::wstring& text);
  void SetColor(COLORREF color);
  COLORREF Color() const { return color_; }
  RECT Bounds() const { return bounds_; }
  bool Contains(POINT p) const { return PtInRect(&bounds_, p) != 0; }
  void Draw(HDC dc) const;

 private:
  void Invalidate() const { InvalidateRect(parent_, &bounds_, FALSE); }

  HWND parent_;
  Edge edge_;
  HFONT font_ = nullptr;
  RECT bounds_{};
  std::wstring text_;
  COLORREF color_ = 0;
  bool outline_ = false;
  CaptionPainter painter_;
};
