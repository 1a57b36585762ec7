#include "maker/Storyboard.h"

#include <builder/Inputs.h>

#include <algorithm>
#include <map>

size_t Storyboard::Append(const std::vector<fs::path>& paths) {
  const size_t first = pictures_.size();
  for (const fs::path& path : paths) {
    StoryPicture picture;
    picture.id = nextId_++;
    picture.path = path;
    pictures_.push_back(std::move(picture));
  }
  return first;
}

size_t Storyboard::IndexOf(uint64_t id) const {
  for (size_t i = 0; i < pictures_.size(); ++i) {
    if (pictures_[i].id == id) return i;
  }
  return pictures_.size();
}

void Storyboard::MoveSelectedBy(int step) {
  const size_t n = pictures_.size();
  if (step < 0) {
    for (size_t i = 1; i < n; ++i) {
      if (pictures_[i].selected && !pictures_[i - 1].selected) std::swap(pictures_[i], pictures_[i - 1]);
    }
  } else {
    for (size_t i = n; i-- > 1;) {
      if (pictures_[i - 1].selected && !pictures_[i].selected) std::swap(pictures_[i], pictures_[i - 1]);
    }
  }
}

void Storyboard::MoveSelectedTo(size_t before) {
  before = std::min(before, pictures_.size());
  std::vector<StoryPicture> moved, head, tail;
  for (size_t i = 0; i < pictures_.size(); ++i) {
    StoryPicture& p = pictures_[i];
    (p.selected ? moved : (i < before ? head : tail)).push_back(std::move(p));
  }
  pictures_ = std::move(head);
  for (StoryPicture& p : moved) pictures_.push_back(std::move(p));
  for (StoryPicture& p : tail) pictures_.push_back(std::move(p));
}

void Storyboard::RemoveSelected() {
  pictures_.erase(std::remove_if(pictures_.begin(), pictures_.end(),
                                 [](const StoryPicture& p) { return p.selected; }),
                  pictures_.end());
}

void Storyboard::SortByName() {
  std::stable_sort(pictures_.begin(), pictures_.end(), [](const StoryPicture& a, const StoryPicture& b) {
    return NaturalLess(PathToUtf8(a.path.filename()), PathToUtf8(b.path.filename()));
  });
}

void Storyboard::SortByDate() {
  // The builder's own date order, applied to the pictures by their paths.
  std::vector<InputPicture> inputs;
  for (const StoryPicture& p : pictures_) inputs.push_back(InputPicture{p.path, {}, {}, 0});
  ReadDates(inputs);
  std::map<fs::path, std::string> dates;
  for (const InputPicture& input : inputs) dates[input.path] = input.dateTaken;
  std::stable_sort(pictures_.begin(), pictures_.end(), [&](const StoryPicture& a, const StoryPicture& b) {
    const std::string& da = dates[a.path];
    const std::string& db = dates[b.path];
    if (da.empty() != db.empty()) return db.empty();
    if (da != db) return da < db;
    return NaturalLess(PathToUtf8(a.path.filename()), PathToUtf8(b.path.filename()));
  });
}
