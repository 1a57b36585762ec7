/*
 * Redraws one terminal line in place by returning to its start, with drawn_ tying the calls
 * together: Update sets it once a line is out, and Finish, also run by the destructor, ends that
 * line just once.
 */
#include "Progress.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

Progress::Progress(std::ostream& out, bool enabled, size_t total)
    : out_(out), enabled_(enabled), total_(total), start_(std::chrono::steady_clock::now()) {}

Progress::~Progress() { Finish(); }

void Progress::Update(size_t done, uint64_t bytes) {
  if (!enabled_) return;
  auto now = std::chrono::steady_clock::now();
  // The first draw and the one with done at total_ skip the 200 ms limit, so a fast run still ends
  // on its full count.
  if (drawn_ && done < total_ && now - lastDraw_ < std::chrono::milliseconds(200)) return;
  lastDraw_ = now;
  std::string line = Line(done, total_, bytes, std::chrono::duration<double>(now - start_).count());
  // Blanks over the rest of a longer earlier line.
  size_t length = line.size();
  if (length < lastLength_) line.append(lastLength_ - length, ' ');
  lastLength_ = length;
  out_ << '\r' << line << std::flush;
  drawn_ = true;
}

void Progress::Finish() {
  if (drawn_) out_ << '\n' << std::flush;
  drawn_ = false;
}

std::string Progress::Line(size_t done, size_t total, uint64_t bytes, double seconds) {
  char line[128];
  // With no time elapsed the rate is 0 rather than a division by zero.
  double rate = seconds > 0 ? done / seconds : 0.0;
  std::snprintf(line, sizeof line, "%zu/%zu pictures, %.1f MB written, %.1f pictures/s", done,
                total, bytes / 1e6, rate);
  return line;
}

bool Progress::ErrorIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(fileno(stderr)) != 0;
#endif
}
