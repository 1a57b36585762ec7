#pragma once
// Borderless topmost windows in the show's background colour over every monitor but the primary
// one, which the slideshow window covers. Input on them goes to the slideshow window's handling,
// so it counts as input there does; they are owned by the slideshow window and close with it.
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "ui/WinGdi.h"
#include "ui/Window.h"

// The rectangles of the monitors beyond the primary, as the system lists them.
std::vector<RECT> SecondaryMonitorRects();

class MonitorCovers {
 public:
  // input(message, wParam) handles a key or mouse message that arrived on a cover.
  using Input = std::function<void(UINT, WPARAM)>;

  MonitorCovers(HWND owner, const GdiBrush& background, Input input);
  MonitorCovers(const MonitorCovers&) = delete;
  MonitorCovers& operator=(const MonitorCovers&) = delete;
  ~MonitorCovers();

  void Show() const;
  // Repaints the covers, after the background colour changed.
  void Invalidate() const;

 private:
  class Cover;
  Input input_;  // the covers refer to it
  std::vector<std::unique_ptr<Cover>> covers_;
};
