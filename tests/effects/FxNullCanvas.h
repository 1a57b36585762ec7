#pragma once
// Canvases for the benchmark: one that does nothing with a copy and one that counts copies.
// Their Copy is defined in FxNullCanvas.cpp, out of sight of the loops that call it, so that
// both the effect routine and the plain reference loop pay one real virtual call per copy.
#include <cstddef>

#include <effects/FxCanvas.h>

class FxNullCanvas : public FxCanvas {
 public:
  explicit FxNullCanvas(const FxRect& clip) : clip_(clip) {}
  FxRect SourceClipRect() const override { return clip_; }
  void Copy(const FxRect& dst, const FxRect& src) override;

 private:
  FxRect clip_;
};

class FxCountingCanvas : public FxCanvas {
 public:
  explicit FxCountingCanvas(const FxRect& clip) : clip_(clip) {}
  FxRect SourceClipRect() const override { return clip_; }
  void Copy(const FxRect& dst, const FxRect& src) override;
  size_t count = 0;

 private:
  FxRect clip_;
};
