#pragma once
// How a transition is paced by the clock: its copies are spread evenly over kTransitionMs, so
// that however fast or slow the display, a transition takes the same time and ends whole.
// The screensaver's player and the Maker's preview both pace by it, and moving pictures by
// PacedProgress.
#include <cstddef>
#include <cstdint>

// How long a transition takes on the screen.
inline constexpr uint32_t kTransitionMs = 1500;

// The share of `durationMs` that `elapsedMs` is: 0 before the start, 1 once it is over. A
// transition's progress, and a moving picture's along its path, are read from the same clock.
inline double PacedProgress(double elapsedMs, double durationMs) {
  if (elapsedMs <= 0 || durationMs <= 0) return elapsedMs > 0 ? 1.0 : 0.0;
  return elapsedMs >= durationMs ? 1.0 : elapsedMs / durationMs;
}

// How many of a transition's `total` copies are due `elapsedMs` after it started:
// total × elapsed / kTransitionMs, and all of them once its time is up.
inline size_t CopiesDue(size_t total, double elapsedMs) {
  if (elapsedMs >= kTransitionMs) return total;
  if (elapsedMs <= 0) return 0;
  return static_cast<size_t>(static_cast<double>(total) * elapsedMs / kTransitionMs);
}
