#include "ui/Label.h"

#include "ui/WinGdi.h"

void Label::Layout(HFONT font) {
  font_ = font;
  RECT client{};
  GetClientRect(parent_, &client);
  HDC dc = GetDC(parent_);
  TEXTMETRICW metrics{};
  {
    SelectIn select(dc, font_);
    GetTextMetricsW(dc, &metrics);
  }
  ReleaseDC(parent_, dc);
  int height = metrics.tmHeight;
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

void Label::Draw(HDC dc) const {
  if (text_.empty()) return;
  SelectIn select(dc, font_);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColor = SetTextColor(dc, color_);
  RECT r = bounds_;
  DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &r, DT_CENTER | DT_TOP | DT_SINGLELINE);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
}
