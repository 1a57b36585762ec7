/*
 * Counts bytes reserved for decodes under one mutex: Reserve sleeps until its bytes fit, and
 * Release wakes the sleepers.
 */
#include "DecodeBudget.h"

#include "FileIo.h"

#include <algorithm>

uint64_t DecodeMemoryBudget(uint64_t physicalBytes) {
  // 8 GB or more gives 2 GB; 4 GB gives 1 GB.
  return std::min<uint64_t>(physicalBytes / 4, uint64_t{2} << 30);
}

uint64_t DecodeMemoryBudget() { return DecodeMemoryBudget(PhysicalMemoryBytes()); }

void DecodeBudget::Reserve(uint64_t bytes) {
  std::unique_lock<std::mutex> lock(mutex_);
  released_.wait(lock, [&] { return Fits(bytes); });
  reserved_ += bytes;
}

bool DecodeBudget::TryReserve(uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!Fits(bytes)) return false;
  reserved_ += bytes;
  return true;
}

void DecodeBudget::Release(uint64_t bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Clamped, since the unsigned count would wrap below zero.
    reserved_ -= std::min(bytes, reserved_);
  }
  // Waiters want different amounts, so all wake and test again.
  released_.notify_all();
}

uint64_t DecodeBudget::Reserved() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reserved_;
}

DecodeBudget& ProgramDecodeBudget() {
  static DecodeBudget budget(DecodeMemoryBudget());
  return budget;
}
