#pragma once
// PicShow Maker's right panel: the selected pictures' settings (caption, display time, placement,
// effect, motion, with the live effect preview) and the show's settings (top caption, background,
// the captions' style with a sample drawn as the show draws it, size to shrink to, code page,
// screens, motion, order, music, Setup title and logo). Every row comes from the one table of
// maker/PanelTable.h: it makes the row's controls, lays them out, fills them from the show and
// applies their changes to it. The panel is a child window that scrolls when the window is too
// low for it.
#include <windows.h>

#include <base/Bitmap24.h>
#include <builder/ShowDocument.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "maker/EffectPreview.h"
#include "maker/PanelTable.h"
#include "ui/CaptionText.h"
#include "ui/Window.h"

// What the panel asks of the window that holds the show.
class PanelOwner {
 public:
  // Applies `change` to the show as one edit named `action` (for Undo); edits with the same
  // non-empty `merge` key in a row make one step.
  virtual void EditShow(const std::string& action, const std::string& merge, const std::function<void()>& change) = 0;
  // The next edit starts a step of its own (a text box lost the focus).
  virtual void EndTyping() = 0;
  // A picture's thumbnail, for the effect preview.
  virtual const Bitmap24& PictureOf(const ShowPicture& picture) = 0;
  // The caption marks changed (the status bar names them).
  virtual void CaptionMarksChanged() = 0;

 protected:
  ~PanelOwner() = default;
};

class ShowPanels : public Window {
 public:
  static constexpr int DesignWidth = 300;  // at 96 DPI

  ShowPanels(HWND parent, HFONT font, int dpi, ShowDocument& doc, const std::vector<size_t>& selection,
             PanelOwner& owner);

  // The first selected picture's settings into the picture's rows (enabled while one is selected).
  void ShowSelection();
  // The show's settings into the show's rows.
  void ShowShowSettings();
  // Another DPI: the controls' sizes follow (their font is set by the window).
  void SetDpi(int dpi);
  // Plays the effect towards the first selected picture, from the picture before it.
  void PlayPreview();
  // The preview shows nothing (a picture it showed may have gone).
  void ClearPreview();
  // Names the caption characters the code page cannot hold; empty when every one fits.
  const std::wstring& CaptionMarks() const { return captionMarks_; }
  // The height the rows take at the window's DPI, for the window's least size.
  int ContentHeight() const { return contentHeight_; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int Px(int pixels) const;
  void CreateRows();
  void Layout();
  int MostScroll() const;
  void ScrollTo(int position);
  void ScrollIntoView(HWND control);
  void OnCommand(int id, int code, HWND control);
  void Apply(const maker::PanelRow& row, HWND control);
  void CheckCaption();
  void ChooseColour(int id, std::string& value);
  // The sample of the captions' style: its look, height and drawing.
  GdiFont SampleFont() const;
  CaptionLook SampleLook(HFONT font) const;
  int SampleHeight() const;
  void DrawCaptionSample(HDC dc, const RECT& area) const;
  void ShowCaptionSample();
  void ChooseFile(int id, const wchar_t* title, const wchar_t* typeName, const wchar_t* pattern,
                  const wchar_t* noneText, FilePart ShowSettings::*file);

  ShowDocument& doc_;
  const std::vector<size_t>& selection_;
  PanelOwner& owner_;
  HFONT font_;
  int dpi_;
  std::unique_ptr<EffectPreview> preview_;
  CaptionPainter samplePainter_;
  int sampleHeight_ = 0;  // as laid out
  std::vector<std::pair<HWND, HWND>> windows_;  // each row's label (or heading) and control
  HWND tooltip_ = nullptr;
  std::wstring captionMarks_;
  int contentHeight_ = 0;
  int scroll_ = 0;
  bool filling_ = false;  // the panel itself is changing controls: no notifications apply
};
