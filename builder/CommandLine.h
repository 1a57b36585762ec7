#pragma once
// Pieces shared by picpack's subcommands: the usage failure (exit code 2) and number parsing.
#include <stdexcept>
#include <string>

class UsageError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A whole decimal number from low to high; fails with UsageError naming the option.
int OptionNumber(const std::string& text, int low, int high, const std::string& option);
