#pragma once
// What stops PicShow Maker from saving a show, decided from the document alone before anything
// is asked or written, in the words its window shows.
#include "ShowDocument.h"

#include <cstddef>
#include <string>

// Why the show cannot be saved as it is, in sentences ending with what to do; empty when it can.
// In order: no pictures; none of them readable; over the package's limits; a caption the code
// page cannot hold (the top caption, else the first picture's that will be saved).
std::string SaveProblems(const ShowDocument& doc);

// The pictures a save leaves out: those with a problem, which the window shows with a badge.
size_t PicturesLeftOut(const ShowDocument& doc);
