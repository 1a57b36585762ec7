#pragma once
// Helpers shared by the package tests.
#include <base/AppError.h>
#include <base/Bitmap24.h>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

// Expects `action` to fail with an AppError of exactly `message`.
template <typename Action>
void ExpectAppError(Action action, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "no failure, expected: " << message;
  } catch (const AppError& error) {
    EXPECT_EQ(error.what(), message);
  }
}

// A width x height picture of one colour.
inline Bitmap24 Filled(int width, int height, uint8_t b, uint8_t g, uint8_t r) {
  Bitmap24 bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bitmap.Row(y)[3 * x] = b;
      bitmap.Row(y)[3 * x + 1] = g;
      bitmap.Row(y)[3 * x + 2] = r;
    }
  }
  return bitmap;
}

// Names parameterized cases after their `name` member.
struct CaseName {
  template <typename Param>
  std::string operator()(const testing::TestParamInfo<Param>& info) const {
    std::string name = info.param.name;
    for (char& ch : name) {
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
  }
};

namespace {
// Case tables print as their names in test output (found by argument-dependent lookup, since
// the tests' case structs live in this file's unnamed namespace).
template <typename Case>
auto operator<<(std::ostream& out, const Case& c) -> decltype(c.name, out) {
  return out << c.name;
}
}  // namespace
