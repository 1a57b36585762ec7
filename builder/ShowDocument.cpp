// PicShow Maker's document: the storyboard's commands, opening a finished file into a show and
// saving a show through picpack's build pipeline.
#include "ShowDocument.h"

#include <base/AppError.h>

#include <algorithm>

int WaitFromSeconds(int seconds) {
  if (seconds <= 0) return 0;
  return std::min(MaxWait, (seconds + 1) / 2);
}

int SecondsFromWait(int wait) { return 2 * wait; }

int BoxWidthOf(Placement placement) { return placement == Placement::Stretched ? 5 : 4; }
