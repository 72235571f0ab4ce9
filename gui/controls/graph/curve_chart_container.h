// CCurveChartContainer: a read-only chart. In curve mode it draws the active profile's curve of a fan record;
// in graph mode a scrolling history of samples, the area under the line filled with the graph picture. It
// has the setup page's tick interface: a timer it is registered with reports owner event 23 at each tick.
#pragma once
#include <vector>

#include "gui/controls/graph/fan_curve_set.h"
#include "gui/toolkit/app/timer_manager.h"
#include "gui/toolkit/control/control_container.h"

namespace gui {

namespace attribute {
inline constexpr uint32_t kFanCurves = 361, kOriginX = 364, kOriginY = 365, kChartParameters = 387,
                          kCurveColour = 389;
}  // namespace attribute

enum class ChartMode : uint8_t { Graph = 0, Curve = 1 };

class CCurveChartContainer : public CControlContainer, public ITimerCallback {
 public:
  static constexpr uint32_t kTimerEvent = 23;
  static constexpr uint16_t kGraphFill = 1838;
  static constexpr uint32_t kDefaultCurveColour = 0xFFF2B700, kGraphLine = 0x77FFFFFF;
  static constexpr size_t kParameterBytes = 16, kFullScaleOffset = 6;
  static constexpr double kCurveLine = 1.0;

  explicit CCurveChartContainer(CWidget* parent);

  // Scrolls the history one place and stores the sample last.
  void PushSample(uint16_t sample);
  const std::vector<uint16_t>& samples() const { return samples_; }
  ChartMode mode() const { return mode_; }
  // The fan record whose active curve it draws (curve mode).
  const FanCurveSet& curves() const { return curves_; }
  // The points of the line drawn last (curve mode: eight; graph mode: one per sample).
  const std::vector<std::pair<int32_t, int32_t>>& drawn() const { return drawn_; }

  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void SetState(ControlState state) override;
  void Draw(cairo_t* canvas) override;
  void OnTimerTick() override { Report(kTimerEvent); }

 protected:
  ~CCurveChartContainer() override = default;

 private:
  void DrawCurve(cairo_t* canvas);
  void DrawGraph(cairo_t* canvas);
  std::vector<uint16_t> samples_;  // the chart's width in samples, plus one
  size_t count_ = 0;
  ChartMode mode_ = ChartMode::Graph;
  uint16_t full_scale_ = 0;
  FanCurveSet curves_;
  int32_t origin_x_ = 0, origin_y_ = 0;
  uint32_t curve_colour_ = kDefaultCurveColour;
  std::vector<std::pair<int32_t, int32_t>> drawn_;
};

// Draws an open line through the points (nothing for fewer than two).
void StrokePolyline(cairo_t* canvas, const std::vector<std::pair<int32_t, int32_t>>& points, uint32_t argb,
                    double width);
// The eight points of a curve: down the left edge, the five points, across to the right edge.
std::vector<std::pair<int32_t, int32_t>> CurveOutline(const std::array<int32_t, FanCurveSet::kPoints>& t,
                                                      const std::array<int32_t, FanCurveSet::kPoints>& d,
                                                      int32_t ox, int32_t oy, int32_t height, int32_t width);

}  // namespace gui
