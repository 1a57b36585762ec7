/*
 * Picks the monitor that changes next and the picture it gets. Next takes the earliest entry of
 * due_, has Deal choose a picture and parks the monitor at kNever; the caller must hand the change
 * to Shown, or that monitor gets no further change. Deal and TakeAtPosition work with places in an
 * endless sequence, which PictureAt turns into picture indices. position_ and takenAhead_ together
 * record which places are already dealt.
 */
#include "engine/MonitorSchedule.h"

#include <algorithm>
#include <cstddef>

std::vector<size_t> OrderMonitors(const std::vector<MonitorArea>& monitors, size_t primary) {
  auto before = [&](size_t a, size_t b) {
    if ((a == primary) != (b == primary)) return a == primary;
    if (monitors[a].left != monitors[b].left) return monitors[a].left < monitors[b].left;
    return monitors[a].top < monitors[b].top;
  };
  // An insertion sort: a handful of monitors, and stable.
  std::vector<size_t> order;
  for (size_t m = 0; m < monitors.size(); ++m) {
    // Moves left only past monitors that sort strictly later, so ties keep their input order. With
    // left edges 1920, 0 and -1280 and primary 1, the order grows from 0 to 1, 0 and then 1, 2, 0.
    size_t at = order.size();
    while (at > 0 && before(m, order[at - 1])) --at;
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), m);
  }
  return order;
}

Shape ShapeOf(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return Shape::Unknown;
  if (width > height) return Shape::Landscape;
  if (height > width) return Shape::Portrait;
  return Shape::Square;
}

MonitorSchedule::MonitorSchedule(std::vector<Shape> monitorShapes, size_t pictureCount,
                                 MonitorMode mode, uint32_t firstDisplayMs, uint32_t spacingMs)
    : monitorShapes_(std::move(monitorShapes)),
      pictureCount_(std::max<size_t>(pictureCount, 1)),
      mode_(mode),
      due_(monitorShapes_.size(), kNever) {
  const uint64_t n = monitorShapes_.size();
  for (uint64_t k = 0; k < n; ++k) {
    // With three monitors and 6000 ms the changes fall at 0, 2000 and 4000; with 0 ms and a
    // spacing of 500, at 0, 500 and 1000. The 64-bit k keeps the product from overflowing.
    due_[k] = firstDisplayMs > 0 ? firstDisplayMs * k / n : uint64_t{spacingMs} * k;
  }
}

void MonitorSchedule::Shuffle(RandomBelow random) {
  shuffled_ = std::make_unique<ShuffledOrder>(pictureCount_, monitorShapes_.size(), std::move(random));
  upcoming_.clear();
  upcomingFirst_ = position_;
}

size_t MonitorSchedule::PictureAt(size_t place) {
  // Places keep counting past the end of the list: with 10 pictures, place 23 is picture 3.
  if (!shuffled_) return place % pictureCount_;
  // Places before the position and every place taken ahead are never asked for again.
  size_t keep = position_;
  for (size_t taken : takenAhead_) keep = std::min(keep, taken);
  while (upcomingFirst_ < keep && !upcoming_.empty()) {
    upcoming_.pop_front();
    ++upcomingFirst_;
  }
  while (place >= upcomingFirst_ + upcoming_.size()) upcoming_.push_back(shuffled_->Next());
  // Pictures drawn while looking ahead stay queued, so asking for the same place again gives the
  // same picture. If the queue starts at place 5, place 7 is its third entry.
  return upcoming_[place - upcomingFirst_];
}

std::optional<MonitorSchedule::Change> MonitorSchedule::Next(PictureShapes& shapes) {
  size_t earliest = 0;
  for (size_t k = 1; k < due_.size(); ++k) {
    // The strict comparison leaves a tie with the lower index.
    if (due_[k] < due_[earliest]) earliest = k;
  }
  if (due_.empty() || due_[earliest] == kNever) return std::nullopt;
  Change change;
  change.monitor = earliest;
  change.atMs = due_[earliest];
  change.picture = Deal(monitorShapes_[earliest], shapes);
  due_[earliest] = kNever;  // until it has been shown
  return change;
}

void MonitorSchedule::Shown(const Change& change, uint32_t displayMs) {
  if (change.monitor >= due_.size()) return;
  // Counts from the scheduled time, not from when the picture really appeared, so delays do not
  // add up: due at 2000 and shown for 6000 gives 8000.
  due_[change.monitor] = displayMs > 0 ? change.atMs + displayMs : kNever;
}

bool MonitorSchedule::TakenAhead(size_t picture) const {
  return std::find(takenAhead_.begin(), takenAhead_.end(), picture) != takenAhead_.end();
}

bool MonitorSchedule::EraseTakenAhead(size_t picture) {
  auto at = std::find(takenAhead_.begin(), takenAhead_.end(), picture);
  if (at == takenAhead_.end()) return false;
  takenAhead_.erase(at);
  return true;
}

int32_t MonitorSchedule::TakeAtPosition() {
  // A picture taken ahead counts as dealt when the position reaches it. Fewer are taken ahead than
  // there are pictures, since each was taken past a picture still to be dealt.
  while (EraseTakenAhead(position_)) position_ = After(position_);
  const size_t picture = PictureAt(position_);
  // Leaves position_ on a place not yet dealt. From position 4 with 5 and 6 taken ahead, it moves
  // to 5 and then on to 7.
  position_ = After(position_);
  while (EraseTakenAhead(position_)) position_ = After(position_);
  return static_cast<int32_t>(picture);
}

int32_t MonitorSchedule::Deal(Shape want, PictureShapes& shapes) {
  const bool matching = mode_ == MonitorMode::Match && (want == Shape::Landscape || want == Shape::Portrait);
  if (!matching) return TakeAtPosition();
  while (EraseTakenAhead(position_)) position_ = After(position_);
  size_t candidate = position_;
  const size_t lookahead = std::min(kMatchLookahead, pictureCount_);
  // Places already taken use up a step but not the lookahead; the step limit ends the search after
  // one list's length.
  for (size_t steps = 0, looked = 0; steps < pictureCount_ && looked < lookahead;
       ++steps, candidate = After(candidate)) {
    if (TakenAhead(candidate)) continue;
    ++looked;
    const size_t picture = PictureAt(candidate);
    if (shapes.ShapeAt(static_cast<int32_t>(picture)) != want) continue;
    // A match at the position itself must advance it, not be noted as taken ahead.
    if (candidate == position_) return TakeAtPosition();
    // position_ stays put, so the pictures skipped here still wait for the next monitors.
    takenAhead_.push_back(candidate);
    return static_cast<int32_t>(picture);
  }
  return TakeAtPosition();
}
