#pragma once
// A windowless text label drawn by its parent: one line of centred text on a transparent
// background, with menu-caption ampersands (an ampersand underlines the next character; two show
// one). The label keeps the height of one line even when its text is empty.
#include <windows.h>

#include <string>

class Label {
 public:
  enum class Edge { Top, Bottom };

  Label(HWND parent, Edge edge) : parent_(parent), edge_(edge) {}

  // Lays the label across the full width of the parent's client area, at its edge, one line of
  // the font high.
  void Layout(HFONT font);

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
};
