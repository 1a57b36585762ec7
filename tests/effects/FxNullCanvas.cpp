/*
 * Discards copies without drawing; one canvas counts each call, whatever its rectangles.
 */
#include "FxNullCanvas.h"

void FxNullCanvas::Copy(const FxRect&, const FxRect&) {}

void FxCountingCanvas::Copy(const FxRect&, const FxRect&) { ++count; }
