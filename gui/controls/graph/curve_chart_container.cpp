#include "gui/controls/graph/curve_chart_container.h"

#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/render/effects.h"
#include "gui/toolkit/render/image.h"
#include "platform/byte_reader.h"

namespace gui {

void StrokePolyline(cairo_t* canvas, const std::vector<std::pair<int32_t, int32_t>>& points, uint32_t argb,
                    double width) {
  if (points.size() < 2) return;
  cairo_save(canvas);
  SetSourceArgb(canvas, argb);
  cairo_set_line_width(canvas, width);
  cairo_move_to(canvas, points[0].first, points[0].second);
  for (size_t i = 1; i < points.size(); i++) cairo_line_to(canvas, points[i].first, points[i].second);
  cairo_stroke(canvas);
  cairo_restore(canvas);
}

std::vector<std::pair<int32_t, int32_t>> CurveOutline(const std::array<int32_t, FanCurveSet::kPoints>& t,
                                                      const std::array<int32_t, FanCurveSet::kPoints>& d,
                                                      int32_t ox, int32_t oy, int32_t height, int32_t width) {
  std::vector<std::pair<int32_t, int32_t>> points{{ox, height - oy}, {ox, oy + d[0]}};
  for (size_t i = 0; i < FanCurveSet::kPoints; i++) points.push_back({ox + t[i], oy + d[i]});
  points.push_back({width - ox, oy + d[FanCurveSet::kPoints - 1]});
  return points;
}

CCurveChartContainer::CCurveChartContainer(CWidget* parent) : CControlContainer(parent) {
  widget()->SetNeedsRender(true);
}

void CCurveChartContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  for (const AttributeEntry& a : attributes) {
    platform::ByteReader reader(a.value);
    switch (a.id) {
      case attribute::kWidth:
        count_ = reader.U32();
        samples_.assign(count_ ? count_ + 1 : 0, 0);
        break;
      case attribute::kFanCurves:
        curves_ = FanCurveSet::FromBytes(a.value);
        break;
      case attribute::kOriginX:
        origin_x_ = int32_t(reader.U32());
        break;
      case attribute::kOriginY:
        origin_y_ = int32_t(reader.U32());
        break;
      case attribute::kChartParameters:
        if (a.value.size() >= kParameterBytes) {
          mode_ = a.value[0] ? ChartMode::Curve : ChartMode::Graph;
          full_scale_ = platform::ByteReader(a.value.subspan(kFullScaleOffset)).U16();
        }
        break;
      case attribute::kCurveColour:
        curve_colour_ = reader.U32();
        break;
      default:
        break;
    }
  }
  widget()->SetDrawImage(true);
  widget()->RequestRender();
}

void CCurveChartContainer::PushSample(uint16_t sample) {
  if (count_ == 0) return;
  for (size_t i = 0; i + 1 < count_; i++) samples_[i] = samples_[i + 1];
  samples_[count_ - 1] = sample;
  widget()->RequestRender();
}

void CCurveChartContainer::SetState(ControlState state) {
  CControlContainer::SetState(state);
  widget()->SetVisible(state != ControlState::Hidden);
}

void CCurveChartContainer::Draw(cairo_t* canvas) {
  CControlContainer::Draw(canvas);
  drawn_.clear();
  if (mode_ == ChartMode::Curve)
    DrawCurve(canvas);
  else
    DrawGraph(canvas);
}

void CCurveChartContainer::DrawCurve(cairo_t* canvas) {
  uint32_t profile = curves_.word(FanCurveSet::kProfile);
  size_t curve = FanCurveSet::CurveOf(profile);
  // A profile word that names no curve draws nothing.
  if (curve >= FanCurveSet::kCurves) return;
  std::array<int32_t, FanCurveSet::kPoints> t{}, d{};
  for (size_t i = 0; i < FanCurveSet::kPoints; i++) t[i] = curves_.T(curve, i), d[i] = curves_.D(curve, i);
  // The manual curve starts at its first movable point: point 0 is not the user's.
  if (profile == uint32_t(FanProfile::Manual)) d[0] = d[1];
  drawn_ = CurveOutline(t, d, origin_x_, origin_y_, client()->height(), widget()->width());
  StrokePolyline(canvas, drawn_, curve_colour_, kCurveLine);
}

void CCurveChartContainer::DrawGraph(cairo_t* canvas) {
  // Without a full-scale value the samples have no height.
  if (count_ == 0 || full_scale_ == 0) return;
  int32_t h = widget()->height();
  cairo_new_path(canvas);
  cairo_move_to(canvas, 0, h);
  for (size_t i = 0; i < count_; i++) {
    int32_t y = h - int32_t(int64_t(h) * samples_[i] / full_scale_);
    cairo_line_to(canvas, double(i), y);
    drawn_.push_back({int32_t(i), y});
  }
  cairo_line_to(canvas, double(count_ - 1), h);
  cairo_line_to(canvas, 0, h);
  cairo_close_path(canvas);
  CGuiContext* context = widget()->context();
  CImage* fill = context ? context->images().ById(SlotGuid(size_t(Look::Normal)), kGraphFill) : nullptr;
  cairo_save(canvas);
  cairo_clip(canvas);
  if (fill && fill->width() > 0 && fill->height() > 0) {
    cairo_scale(canvas, double(widget()->width()) / fill->width(), double(h) / fill->height());
    cairo_set_source_surface(canvas, fill->bitmap(), 0, 0);
    cairo_paint(canvas);
  }
  cairo_restore(canvas);
  StrokePolyline(canvas, drawn_, kGraphLine, kCurveLine);
}

}  // namespace gui
