/*
 * Keeps a label's place and look, and asks the parent to repaint its rectangle after each change.
 * Layout has to run first, as it supplies the font and the bounds.
 */
#include "ui/Label.h"

#include "ui/WinGdi.h"

void Label::Layout(HFONT font, bool outline) {
  font_ = font;
  outline_ = outline;
  RECT client{};
  GetClientRect(parent_, &client);
  HDC dc = GetDC(parent_);
  // Measured with the same look Draw uses, so the outline fits.
  int height = CaptionLineHeight(dc, CaptionLook{font_, color_, outline_});
  ReleaseDC(parent_, dc);
  bounds_ = client;
  if (edge_ == Edge::Top) {
    bounds_.bottom = client.top + height;
  } else {
    bounds_.top = client.bottom - height;
  }
  Invalidate();
}

void Label::SetText(const std::wstring& text) {
  if (text == text_) return;
  text_ = text;
  Invalidate();
}

void Label::SetColor(COLORREF color) {
  color_ = color;
  Invalidate();
}

void Label::Draw(HDC dc) const { painter_.Draw(dc, bounds_, text_, CaptionLook{font_, color_, outline_}); }
