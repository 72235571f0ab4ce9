/*
 * Maps fan curves to pixels and back by way of whole percents, so a duty comes back as that of its
 * rounded percent: 100 becomes 39 % and returns as 99.
 */
#include "frontend/board/fan_pixels.h"

namespace frontend::board {
namespace {

constexpr float kDegreesAcross = 100.0f, kPercent = 100.0f, kHalf = 0.5f;

// Kept apart so that no multiply-add is fused: the stored points depend on this rounding.
float Product(float a, float b) {
  volatile float p = a * b;
  return p;
}

}  // namespace

CurvePixels ToFanCurvePixels(const FanCurve& curve, uint32_t width, uint32_t height) {
  CurvePixels out{};
  for (size_t i = 0; i < kCurvePoints; i++) {
    out.x[i] = int32_t(Product(float(width), float(curve.t[i])) / kDegreesAcross + kHalf);
    float percent = float(uint32_t(DutyToPercent(curve.d[i])));
    // Pixel y grows downward, hence the subtraction; duty 153 is 60 %, and 246 - 147.6 + 0.5 =
    // 98.9 truncates to 98.
    out.y[i] = int32_t(float(height) - Product(percent, float(height)) / kPercent + kHalf);
  }
  return out;
}

FanCurve FromFanCurvePixels(const CurvePixels& pixels) {
  FanCurve out{};
  for (size_t i = 0; i < kCurvePoints; i++) {
    float t = Product(float(pixels.x[i]), kDegreesAcross) / float(kFanEditorWidth) + kHalf;
    // Left of the box reads as 0 degrees; converting a negative float to unsigned would be
    // undefined.
    out.t[i] = t < 0 ? 0 : uint32_t(t);
    float p =
        Product(float(kFanEditorHeight) - float(pixels.y[i]), kPercent) / float(kFanEditorHeight) + kHalf;
    out.d[i] = PercentToDuty(p < 0 ? 0 : uint32_t(p));
  }
  return out;
}

// Whole-number division truncates: duty 153 gives 246 - 147 = 99.
void FanPointPosition(uint32_t degrees, uint32_t duty, int32_t* x, int32_t* y) {
  *x = int32_t(degrees * kFanEditorWidth / 100);
  *y = int32_t(kFanEditorHeight) - int32_t(DutyToPercent(duty) * kFanEditorHeight / 100);
}

}  // namespace frontend::board
