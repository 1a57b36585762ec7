/*
 * Keeps the undo and redo steps of a show as snapshots, and hands back full copies of them. An
 * edit passes its starting state to Record, which clears the redo steps and puts a snapshot on the
 * undo deque. Undo and Redo both run through Swap, which moves one step across and snapshots the
 * present state in exchange. Snapshots share unchanged pictures through const pointers, so a kept
 * picture must never be altered in place. State numbers travel with the steps, which lets an undo
 * arrive back at the saved number.
 */
#include "ShowHistory.h"

#include <tuple>
#include <unordered_map>
#include <utility>

namespace {

bool SameSource(const PictureSource& a, const PictureSource& b) {
  return std::tie(a.file, a.record, a.offset, a.length, a.form) == std::tie(b.file, b.record, b.offset, b.length, b.form);
}

// Compares each field of ShowPicture. A field added there must be added here too, or a picture
// that differs only in it would be shared with the older step and undo would bring back the wrong
// value.
bool SamePicture(const ShowPicture& a, const ShowPicture& b) {
  return SameSource(a.source, b.source) &&
         std::tie(a.width, a.height, a.name, a.caption, a.local, a.wait, a.placement, a.effect, a.motion,
                  a.dateTaken, a.problem) == std::tie(b.width, b.height, b.name, b.caption, b.local, b.wait,
                                                      b.placement, b.effect, b.motion, b.dateTaken, b.problem);
}

// Where a picture's bytes are: the pictures of two states are matched by it. In the path's own
// characters, which need no conversion on any system.
fs::path::string_type PictureKey(const ShowPicture& picture) {
  // The key only narrows the search: the offset tells apart records of one file, and SamePicture
  // still decides whether two pictures are equal.
  fs::path::string_type key = picture.source.file.native();
  key += fs::path::value_type('#');
  for (char digit : std::to_string(picture.source.offset)) key += fs::path::value_type(digit);
  return key;
}

}  // namespace

ShowHistory::Kept ShowHistory::Keep(const ShowState& state) const {
  Kept kept{state.doc.show, {}, state.doc.openProblems, state.selection};
  // The pictures of the step kept last, by where their bytes are.
  std::unordered_multimap<fs::path::string_type, std::shared_ptr<const ShowPicture>> earlier;
  // Also called from Swap, after the step was popped, so the comparison is with the undo step that
  // remains at the end, or with none.
  const Step* last = !undo_.empty() ? &undo_.back() : nullptr;
  if (last) {
    for (const auto& picture : last->state.pictures) earlier.emplace(PictureKey(*picture), picture);
  }
  kept.pictures.reserve(state.doc.pictures.size());
  for (const ShowPicture& picture : state.doc.pictures) {
    std::shared_ptr<const ShowPicture> shared;
    auto [from, to] = earlier.equal_range(PictureKey(picture));
    for (auto it = from; it != to && !shared; ++it) {
      if (SamePicture(*it->second, picture)) shared = it->second;
    }
    kept.pictures.push_back(shared ? shared : std::make_shared<const ShowPicture>(picture));
  }
  return kept;
}

ShowState ShowHistory::Restore(const Kept& kept) {
  ShowState state;
  state.doc.show = kept.show;
  state.doc.openProblems = kept.openProblems;
  state.doc.pictures.reserve(kept.pictures.size());
  for (const auto& picture : kept.pictures) state.doc.pictures.push_back(*picture);
  state.selection = kept.selection;
  return state;
}

void ShowHistory::Record(const ShowState& before, const std::string& action, const std::string& merge) {
  redo_.clear();
  // Must be worked out before merge_ takes the new key. A joining edit keeps no snapshot, since
  // the step already holds the state before the first edit of the run.
  const bool joins = !merge.empty() && merge == merge_ && !undo_.empty();
  merge_ = merge;
  if (!joins) {
    // current_ is still the number of `before` here. From a cleared history, the first edit keeps
    // a step with number 0 and makes state 1; undoing it returns to 0, and another edit then makes
    // 2, so 1 is not used twice.
    undo_.push_back(Step{Keep(before), action, current_});
    if (undo_.size() > depth_) undo_.pop_front();
  }
  // Every edit makes a new state, also one that joins a step: the saved state is left behind.
  current_ = next_++;
}

// Undo and Redo alike: the step at the end of `from` becomes the current state, and the current
// state goes to the end of `to` under the same name.
ShowState ShowHistory::Step::Swap(std::deque<Step>& from, std::deque<Step>& to, const ShowHistory& history,
                                  const ShowState& current, uint64_t& currentId) {
  Step step = std::move(from.back());
  from.pop_back();
  // Keeps the present state under its own number, so this has to come before currentId is
  // overwritten.
  to.push_back(Step{history.Keep(current), step.action, currentId});
  currentId = step.id;
  return Restore(step.state);
}

ShowState ShowHistory::Undo(const ShowState& current) {
  // Without this, typing on under the same key could join an older step, and the state just
  // returned to would not be kept.
  merge_.clear();
  return Step::Swap(undo_, redo_, *this, current, current_);
}

ShowState ShowHistory::Redo(const ShowState& current) {
  merge_.clear();
  return Step::Swap(redo_, undo_, *this, current, current_);
}

void ShowHistory::Clear() {
  undo_.clear();
  redo_.clear();
  merge_.clear();
  // Restarting the numbers is possible only because the steps that carried old ones are gone.
  current_ = saved_ = 0;
  next_ = 1;
}

namespace {

// A capacity up to 15 is taken to lie inside the string object, which sizeof already counts; a
// capacity of 31 adds 32 bytes with the terminator.
size_t TextBytes(const std::string& text) { return text.capacity() > 15 ? text.capacity() + 1 : 0; }

size_t PathBytes(const fs::path& path) { return (path.native().capacity() + 1) * sizeof(fs::path::value_type); }

size_t FilePartBytes(const FilePart& part) { return PathBytes(part.file); }

size_t PictureBytes(const ShowPicture& p) {
  return sizeof p + PathBytes(p.source.file) + TextBytes(p.name) + TextBytes(p.caption) + TextBytes(p.dateTaken) +
         TextBytes(p.problem);
}

size_t SettingsBytes(const ShowSettings& show) {
  size_t bytes = sizeof show;
  for (const std::string* text : {&show.caption, &show.background, &show.musicName, &show.previewName,
                                  &show.setupTitle, &show.setupFileName, &show.globalWait, &show.globalSize,
                                  &show.globalTransition, &show.globalScale, &show.captionStyle.color,
                                  &show.captionStyle.size, &show.captionStyle.font, &show.captionStyle.shadow}) {
    bytes += TextBytes(*text);
  }
  return bytes + FilePartBytes(show.music) + FilePartBytes(show.preview) + FilePartBytes(show.setupLogo);
}

}  // namespace

size_t ShowHistory::MemoryBytes() const {
  // Each shared picture is counted once, with its control block.
  std::unordered_map<const ShowPicture*, size_t> pictures;
  size_t bytes = 0;
  for (const auto* steps : {&undo_, &redo_}) {
    for (const Step& step : *steps) {
      const Kept& kept = step.state;
      bytes += sizeof step + TextBytes(step.action) + SettingsBytes(kept.show) +
               kept.pictures.capacity() * sizeof(kept.pictures[0]) + kept.selection.capacity() * sizeof(size_t);
      for (const std::string& line : kept.openProblems) bytes += sizeof line + TextBytes(line);
      // emplace leaves an existing entry alone, so a picture held by several steps adds its bytes
      // once.
      for (const auto& picture : kept.pictures) pictures.emplace(picture.get(), PictureBytes(*picture) + 16);
    }
  }
  for (const auto& entry : pictures) bytes += entry.second;
  return bytes;
}
