#pragma once
// The one failure type of the program. Failures travel as exceptions carrying the message the
// user sees in the error box ("Stream read error", "unrecognized JPEG stream", ...).
#include <stdexcept>
#include <string>

class AppError : public std::runtime_error {
 public:
  explicit AppError(const std::string& message) : std::runtime_error(message) {}
};
