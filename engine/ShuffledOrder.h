#pragma once
// Shows in random order: each pass through the show plays every picture once, in a new random
// order, and a picture never comes again within `spread` pictures of itself across the seam
// between two passes (spread 2: never twice in a row; with pictures on N monitors each showing
// the sequence N apart, spread N keeps the monitors from showing the same picture at once).
// Where the show has too few pictures for that (fewer than 2 × (spread − 1)), as far as it can.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/SlideshowStep.h"

class ShuffledOrder {
 public:
  ShuffledOrder(size_t count, size_t spread, RandomBelow random);

  // The index of the next picture to play.
  size_t Next();

 private:
  void NewPass();

  size_t count_;
  size_t spread_;
  RandomBelow random_;
  std::vector<size_t> pass_;
  size_t at_ = 0;
};
