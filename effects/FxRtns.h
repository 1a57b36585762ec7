#pragma once
// The effect routine (unit FxRtns): copies the picture from the canvas pair's
// source to its destination box by box, in the order of one of 41 effects, in one synchronous
// call. Portable: the canvas is an interface (FxCanvas.h); nothing here knows about GDI.
#include <cstdint>

#include <effects/FxCanvas.h>
#include <effects/FxFrame.h>
#include <effects/FxRecordingCanvas.h>

// Plays effect `effect` (0 to 41; any other number draws nothing) from canvas's source to its
// destination with boxes of boxWidth pixels, and returns after the last copy.
void FxRtns(uint8_t effect, FxCanvas& canvas, uint8_t boxWidth);
