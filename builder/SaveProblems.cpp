/*
 * Turns a document into the first reason it cannot be saved, working from the whole show down to
 * single captions. It relies on the problem texts already stored in the pictures, so one not
 * checked yet counts as readable.
 */
#include "SaveProblems.h"

#include "CodePage.h"

#include <algorithm>

size_t PicturesLeftOut(const ShowDocument& doc) {
  return static_cast<size_t>(std::count_if(doc.pictures.begin(), doc.pictures.end(),
                                           [](const ShowPicture& p) { return !p.problem.empty(); }));
}

std::string SaveProblems(const ShowDocument& doc) {
  if (doc.pictures.empty()) return "The show has no pictures yet. Add pictures or a folder first.";
  // An empty show has returned above; here its 0 == 0 would pass for pictures that cannot be read.
  if (PicturesLeftOut(doc) == doc.pictures.size()) {
    return "None of the show's pictures can be read. Add pictures that can be read.";
  }
  const std::string overLimit = ShowLimitProblem(doc);
  if (!overLimit.empty()) {
    std::string sentence = overLimit;
    sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    return sentence + (sentence.back() == '.' ? "" : ".");
  }
  std::string unwritable = UnwritableText(doc.show.caption, doc.show.codePage);
  if (!unwritable.empty()) unwritable = "The top caption: " + unwritable;
  for (size_t i = 0; i < doc.pictures.size() && unwritable.empty(); ++i) {
    const ShowPicture& p = doc.pictures[i];
    if (!p.problem.empty()) continue;  // left out, so never written
    unwritable = UnwritableText(p.caption, doc.show.codePage);
    if (!unwritable.empty()) {
      // The number counts left-out pictures too: with the first unreadable, a bad caption on the
      // second is reported as picture 2.
      unwritable = "The caption of picture " + std::to_string(i + 1) + " (" + p.name + "): " + unwritable;
    }
  }
  if (unwritable.empty()) return "";
  return unwritable +
         ".\n\nChoose a code page that holds it (UTF-8 holds every character) or change the caption. "
         "Nothing was saved.";
}
