#pragma once
// The progress line of long work on a terminal: pictures done of the total, bytes written and
// the rate, redrawn in place on standard error. Silent when the output is no terminal or the user
// asked for quiet.
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

class Progress {
 public:
  Progress(std::ostream& out, bool enabled, size_t total);
  ~Progress();
  // Called after each picture; redraws at most a few times a second, and always for the last.
  void Update(size_t done, uint64_t bytes);
  // Ends the line, so what follows starts on a fresh one.
  void Finish();

  // The line's text, e.g. "12/40 pictures, 84.2 MB written, 3.1 pictures/s".
  static std::string Line(size_t done, size_t total, uint64_t bytes, double seconds);
  // True when standard error is a terminal.
  static bool ErrorIsTerminal();

 private:
  std::ostream& out_;
  bool enabled_;
  size_t total_;
  bool drawn_ = false;
  size_t lastLength_ = 0;
  std::chrono::steady_clock::time_point start_, lastDraw_;
};
