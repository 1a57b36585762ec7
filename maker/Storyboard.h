#pragma once
// The show being made in the Maker's window: its pictures in order, each with its own settings,
// and the moves the window offers on a selection (up, down, to a place, out, sorted). Portable.
#include <builder/FileIo.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class Placement { Fit, Fill, Centred, Stretched };

inline constexpr int RandomEffect = -1;

struct StoryPicture {
  uint64_t id = 0;          // stays with the picture through every move
  fs::path path;
  std::string caption;      // bottom caption, UTF-8
  int wait = 3;             // display time in units of 2 seconds, 0 to 99
  Placement placement = Placement::Fit;
  int effect = RandomEffect;  // 0 to 41, or RandomEffect
  int boxWidth = 5;
  bool selected = false;
};

class Storyboard {
 public:
  const std::vector<StoryPicture>& Pictures() const { return pictures_; }
  std::vector<StoryPicture>& Pictures() { return pictures_; }
  size_t Size() const { return pictures_.size(); }

  // Appends pictures at the end, in the order given; returns the first new index.
  size_t Append(const std::vector<fs::path>& paths);
  // Index of the picture with this id, or Size() when there is none.
  size_t IndexOf(uint64_t id) const;

  // Moves every selected picture one place up (towards the start) or down, keeping their
  // order; a selected picture already at the edge stays, and those behind it close up to it.
  void MoveSelectedBy(int step);
  // Moves the selected pictures, in their order, to stand before the picture that is at index
  // `before` now (Size(): to the end).
  void MoveSelectedTo(size_t before);
  void RemoveSelected();
  // Natural name order of the file names; by date taken (EXIF), undated after, by name.
  void SortByName();
  void SortByDate();

 private:
  std::vector<StoryPicture> pictures_;
  uint64_t nextId_ = 1;
};
