// Fan curves between their units (degrees, duty 0..255) and the pixels of a curve box: the Ventra page's
// editor (495 x 246) and the one-page view's graph (236 x 143).
#pragma once
#include <cstdint>

#include "frontend/board/fan_model.h"

namespace frontend::board {

inline constexpr uint32_t kFanEditorWidth = 495, kFanEditorHeight = 246;
inline constexpr uint32_t kFanGraphWidth = 236, kFanGraphHeight = 143;

struct CurvePixels {
  int32_t x[kCurvePoints];
  int32_t y[kCurvePoints];
};

// Degrees to x (0..100 degrees across the width), duty to y (full duty at the top); single precision.
CurvePixels ToFanCurvePixels(const FanCurve& curve, uint32_t width, uint32_t height);
// The editor's points back to degrees and duty, always over the editor's box.
FanCurve FromFanCurvePixels(const CurvePixels& pixels);
// Where the editor's draggable point of (degrees, duty) starts, in whole pixels.
void FanPointPosition(uint32_t degrees, uint32_t duty, int32_t* x, int32_t* y);

}  // namespace frontend::board
