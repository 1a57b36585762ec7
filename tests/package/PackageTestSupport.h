#pragma once
// Helpers shared by the package tests.
#include <base/AppError.h>
#include <base/Bitmap24.h>
#include <package/ByteSource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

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

// A file of `size` bytes whose first bytes are `head` and the rest zeros, as a sparse file reads,
// holding no memory for its size; it counts the bytes read from it.
class SparseSource final : public ByteSource {
 public:
  SparseSource(std::vector<uint8_t> head, uint64_t size) : head_(std::move(head)), size_(size) {}
  uint64_t Size() const override { return size_; }
  void ReadAt(uint64_t offset, void* out, size_t count) const override {
    if (!Fits(offset, count, size_)) FailStreamRead();
    bytesRead += count;
    auto* bytes = static_cast<uint8_t*>(out);
    std::memset(bytes, 0, count);
    if (offset < head_.size()) {
      std::copy_n(head_.begin() + static_cast<long>(offset), std::min<uint64_t>(count, head_.size() - offset), bytes);
    }
  }
  mutable uint64_t bytesRead = 0;

 private:
  std::vector<uint8_t> head_;
  uint64_t size_;
};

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
