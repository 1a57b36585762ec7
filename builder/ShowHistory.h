#pragma once
// Undo and redo for PicShow Maker's document. The document is plain data, so each step keeps a
// copy of the show as it was before the edit (no pixels), with the selection it had, and the name
// of the edit for the Edit menu ("Delete 3 pictures"). A picture that is the same as in the step
// kept before is shared with it, so a step costs a pointer a picture plus what the edit changed.
// Edits that continue one another (typing in one text box) share a step: they name the same
// `merge` key, and the step before the first of them is kept.
// The history also knows whether the show differs from what was last saved or opened: each state
// carries a number, and the saved one is remembered.
#include "ShowDocument.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// The show with the pictures that were selected in it (ascending indices).
struct ShowState {
  ShowDocument doc;
  std::vector<size_t> selection;
};

class ShowHistory {
 public:
  static constexpr size_t DefaultDepth = 200;
  explicit ShowHistory(size_t depth = DefaultDepth) : depth_(depth) {}

  // To be called before an edit is applied: `before` is the state the edit starts from, `action`
  // its name ("Delete 3 pictures"). An edit with a non-empty `merge` key equal to the last
  // recorded one's, with nothing undone, redone, saved or ended in between, joins that step.
  // Whatever was undone can no longer be redone.
  void Record(const ShowState& before, const std::string& action, const std::string& merge = "");
  // The next edit starts a step of its own even with the same merge key (the text box lost the
  // focus, another picture was selected).
  void EndMerge() { merge_.clear(); }

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // The name of the step Undo / Redo would take back or do again; empty when there is none.
  std::string UndoName() const { return undo_.empty() ? std::string() : undo_.back().action; }
  std::string RedoName() const { return redo_.empty() ? std::string() : redo_.back().action; }

  // Takes back the last step: returns the state before it; `current` is kept for Redo.
  // Only call when CanUndo().
  ShowState Undo(const ShowState& current);
  // Does the last undone step again: returns the state after it; `current` is kept for Undo.
  // Only call when CanRedo().
  ShowState Redo(const ShowState& current);

  // A new or opened show: no steps, and unchanged.
  void Clear();
  // The current state is what the file holds now (after a save).
  void MarkSaved() {
    saved_ = current_;
    merge_.clear();
  }
  // The show differs from the one last saved or opened (an edit that was undone again is no
  // change).
  bool Modified() const { return current_ != saved_; }

  // Bytes the kept states take (their texts and paths included), for the benchmark.
  size_t MemoryBytes() const;

 private:
  // A state as kept: its pictures shared with the step kept before where they are the same.
  struct Kept {
    ShowSettings show;
    std::vector<std::shared_ptr<const ShowPicture>> pictures;
    std::vector<std::string> openProblems;
    std::vector<size_t> selection;
  };
  struct Step {
    Kept state;
    std::string action;
    uint64_t id = 0;  // the number of the state kept in `state`
    static ShowState Swap(std::deque<Step>& from, std::deque<Step>& to, const ShowHistory& history,
                          const ShowState& current, uint64_t& currentId);
  };
  Kept Keep(const ShowState& state) const;
  static ShowState Restore(const Kept& kept);
  size_t depth_;
  std::deque<Step> undo_, redo_;
  std::string merge_;
  uint64_t current_ = 0, saved_ = 0, next_ = 1;
};
