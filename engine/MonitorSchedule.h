#pragma once
// Which picture each monitor shows next, and when, for a show that plays on every monitor of the
// desktop. The monitors come in a fixed order (the primary first, then left to right, top to
// bottom). One play-list position is dealt from, in the order the monitors change: monitor k
// shows its first picture k/N of the first picture's display time after the primary, so that no
// two transitions start together, and each monitor then changes after the display time of the
// picture it shows. So with equal display times monitor k shows pictures k, k + N, k + 2N, ...
//
// Matched to its shape, a monitor taller than wide takes the next picture taller than wide, a
// wider one the next wider one, and a square one the next picture of any shape. "Next" looks at
// most kMatchLookahead pictures ahead of the dealing position (the shapes are learnt picture by
// picture, from the record headers, never for the whole show up front); when none of them has
// the shape, the monitor takes the picture at the position. A picture taken ahead of the position
// is passed over when the position reaches it, so every picture is still dealt once a round.
//
// In random order the pictures are dealt from the passes of a ShuffledOrder instead of the play
// list, spread over the number of monitors: the monitors, showing every Nth picture of the
// sequence, never show the same picture at once when the show has enough pictures.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include <package/Settings.h>

#include "engine/ShuffledOrder.h"

// A monitor's rectangle on the virtual desktop.
struct MonitorArea {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The order the show counts monitors in: the primary (at `primary`) first, then the others by
// their left edge, then by their top edge. Returns indices into `monitors`.
std::vector<size_t> OrderMonitors(const std::vector<MonitorArea>& monitors, size_t primary);

enum class Shape : uint8_t { Unknown, Landscape, Portrait, Square };
Shape ShapeOf(int32_t width, int32_t height);

// Pictures looked at ahead of the dealing position for one of the monitor's shape.
constexpr size_t kMatchLookahead = 8;

// The shapes of the play list's pictures, as far as they are known.
class PictureShapes {
 public:
  virtual ~PictureShapes() = default;
  // Unknown when the picture cannot be read (it is then never matched).
  virtual Shape ShapeAt(int32_t picture) = 0;
};

class MonitorSchedule {
 public:
  // One change: the monitor's next picture and when it appears, in ms from the show's start.
  struct Change {
    size_t monitor = 0;
    uint64_t atMs = 0;
    int32_t picture = 0;
  };
  // monitorShapes: each monitor's shape, in the show's order. pictureCount: pictures in the play
  // list (at least 1). firstDisplayMs: the first picture's display time, over which the first
  // changes are spread; when it is 0 (shown for good), they follow spacingMs apart instead.
  MonitorSchedule(std::vector<Shape> monitorShapes, size_t pictureCount, MonitorMode mode,
                  uint32_t firstDisplayMs, uint32_t spacingMs);

  // Deals from passes in random order from now on (random: as ShuffledOrder takes it).
  void Shuffle(RandomBelow random);

  // The change that comes next (the earliest; at the same moment the monitor first in order), its
  // picture chosen now. Nothing when every monitor keeps its picture for good.
  std::optional<Change> Next(PictureShapes& shapes);
  // The change returned last has been shown; its picture stays for displayMs (0: for good).
  void Shown(const Change& change, uint32_t displayMs);

 private:
  int32_t Deal(Shape want, PictureShapes& shapes);
  int32_t TakeAtPosition();
  // Places in the sequence dealt from: the play list over and over, or the shuffled passes.
  static size_t After(size_t place) { return place + 1; }
  size_t PictureAt(size_t place);

  const std::vector<Shape> monitorShapes_;
  const size_t pictureCount_;
  const MonitorMode mode_;
  static constexpr uint64_t kNever = UINT64_MAX;
  std::vector<uint64_t> due_;  // each monitor's next change, or kNever
  size_t position_ = 0;  // the place in the sequence dealt next
  bool TakenAhead(size_t place) const;
  bool EraseTakenAhead(size_t place);
  // Places dealt before the position reached them (few: each within kMatchLookahead of it).
  std::vector<size_t> takenAhead_;
  // In random order: the pictures of the places from upcomingFirst_ on, drawn as they are needed.
  std::unique_ptr<ShuffledOrder> shuffled_;
  std::deque<size_t> upcoming_;
  size_t upcomingFirst_ = 0;
};
