#pragma once
// The memory that decoding pictures may take at once in one program. picpack's build and every
// part of PicShow Maker that decodes (thumbnails, saves) reserve a picture's estimated cost (from
// its header) before decoding it and give it back afterwards, so the peak stays within one budget
// however many processors there are. A decode that costs more than the whole budget waits until
// nothing else is reserved and then runs alone.
#include <condition_variable>
#include <cstdint>
#include <mutex>

// The budget for a machine with `physicalBytes` of memory: a quarter of it, at most 2 GB.
uint64_t DecodeMemoryBudget(uint64_t physicalBytes);
// The budget for this machine.
uint64_t DecodeMemoryBudget();

class DecodeBudget {
 public:
  explicit DecodeBudget(uint64_t bytes) : total_(bytes) {}
  DecodeBudget(const DecodeBudget&) = delete;
  DecodeBudget& operator=(const DecodeBudget&) = delete;

  // Waits until `bytes` fit beside what is reserved (a cost over the whole budget: until nothing
  // is reserved), then reserves them.
  void Reserve(uint64_t bytes);
  // Reserves `bytes` when they fit now; false (nothing reserved) otherwise.
  bool TryReserve(uint64_t bytes);
  // Gives back bytes reserved before.
  void Release(uint64_t bytes);

  uint64_t Total() const { return total_; }
  uint64_t Reserved() const;

 private:
  bool Fits(uint64_t bytes) const { return reserved_ == 0 || (bytes <= total_ && reserved_ <= total_ - bytes); }

  const uint64_t total_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  uint64_t reserved_ = 0;
};

// Bytes reserved for one decode while it lasts.
class DecodeReservation {
 public:
  DecodeReservation(DecodeBudget& budget, uint64_t bytes) : budget_(budget), bytes_(bytes) { budget_.Reserve(bytes_); }
  ~DecodeReservation() { budget_.Release(bytes_); }
  DecodeReservation(const DecodeReservation&) = delete;
  DecodeReservation& operator=(const DecodeReservation&) = delete;

 private:
  DecodeBudget& budget_;
  const uint64_t bytes_;
};

// The program's one budget, of DecodeMemoryBudget() bytes.
DecodeBudget& ProgramDecodeBudget();
