#include "ShowHistory.h"

#include <utility>

void ShowHistory::Record(const ShowState& before, const std::string& action, const std::string& merge) {
  redo_.clear();
  const bool joins = !merge.empty() && merge == merge_ && !undo_.empty();
  merge_ = merge;
  if (!joins) {
    undo_.push_back(Step{before, action, current_});
    if (undo_.size() > depth_) undo_.pop_front();
  }
  // Every edit makes a new state, also one that joins a step: the saved state is left behind.
  current_ = next_++;
}

ShowState ShowHistory::Undo(ShowState current) {
  merge_.clear();
  Step step = std::move(undo_.back());
  undo_.pop_back();
  redo_.push_back(Step{std::move(current), step.action, current_});
  current_ = step.id;
  return std::move(step.state);
}

ShowState ShowHistory::Redo(ShowState current) {
  merge_.clear();
  Step step = std::move(redo_.back());
  redo_.pop_back();
  undo_.push_back(Step{std::move(current), step.action, current_});
  current_ = step.id;
  return std::move(step.state);
}

void ShowHistory::Clear() {
  undo_.clear();
  redo_.clear();
  merge_.clear();
  current_ = saved_ = 0;
  next_ = 1;
}

namespace {

size_t TextBytes(const std::string& text) { return text.capacity() > 15 ? text.capacity() + 1 : 0; }

size_t PathBytes(const fs::path& path) { return (path.native().capacity() + 1) * sizeof(fs::path::value_type); }

size_t FilePartBytes(const FilePart& part) { return PathBytes(part.file); }

size_t StateBytes(const ShowState& state) {
  const ShowDocument& doc = state.doc;
  size_t bytes = sizeof state + state.selection.capacity() * sizeof(size_t);
  const ShowSettings& show = doc.show;
  for (const std::string* text : {&show.caption, &show.background, &show.musicName, &show.previewName,
                                  &show.setupTitle, &show.setupFileName, &show.globalWait, &show.globalSize,
                                  &show.globalTransition, &show.globalScale}) {
    bytes += TextBytes(*text);
  }
  bytes += FilePartBytes(show.music) + FilePartBytes(show.preview) + FilePartBytes(show.setupLogo);
  bytes += doc.pictures.capacity() * sizeof(ShowPicture);
  for (const ShowPicture& p : doc.pictures) {
    bytes += FilePartBytes(p.source) + TextBytes(p.name) + TextBytes(p.caption) + TextBytes(p.dateTaken) +
             TextBytes(p.problem);
  }
  for (const std::string& line : doc.openProblems) bytes += sizeof line + TextBytes(line);
  return bytes;
}

}  // namespace

size_t ShowHistory::MemoryBytes() const {
  size_t bytes = 0;
  for (const auto* steps : {&undo_, &redo_}) {
    for (const Step& step : *steps) bytes += StateBytes(step.state) + TextBytes(step.action);
  }
  return bytes;
}
