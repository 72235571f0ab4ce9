#include "gui/controls/graph/fan_curve_container.h"

#include <cmath>

#include "gui/controls/owner_events.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/root_container.h"
#include "gui/toolkit/render/compositor.h"
#include "gui/toolkit/text/label_box.h"
#include "platform/byte_reader.h"

namespace gui {

namespace {
constexpr float kPercent = 100.0f, kRound = 0.5f;
constexpr char16_t kDegreeSign = u'\u00B0';
}  // namespace

CFanCurveContainer::CFanCurveContainer(CWidget* parent) : CControlContainer(parent) {
  CWidget* layer = new CWidget(client());
  layer_ = layer;
  layout_ = CRefPtr<CCurvePointLayout>(new CCurvePointLayout);
  layer->SetLayout(layout_.get());
  layout_->on_checked = [this](CWidget* point) {
    if (CWidget* w = widget()) w->RequestRender();
    ShowTooltip(point);
  };
  widget()->SetNeedsRender(true);
  widget()->SetEnabled(true);
}

void CFanCurveContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  for (const AttributeEntry& a : attributes) {
    platform::ByteReader reader(a.value);
    if (a.id == attribute::kFanCurves) {
      curves_ = FanCurveSet::FromBytes(a.value);
      fan_off_ = curves_.FanOff();
      mode_ = curves_.word(FanCurveSet::kMode);
      fan_id_ = curves_.word(FanCurveSet::kFanId);
    } else if (a.id == attribute::kOriginX) {
      origin_x_ = int32_t(reader.U32());
    } else if (a.id == attribute::kOriginY) {
      origin_y_ = int32_t(reader.U32());
    }
  }
  widget()->RequestRender();
}

void CFanCurveContainer::SetProfile(FanProfile profile) {
  profile_ = profile;
  bool manual = profile == FanProfile::Manual;
  const auto& points = layout_->points();
  // The first and last points are the curve's fixed ends: never shown.
  for (size_t i = 0; i < points.size(); i++)
    if (CWidget* p = points[i].get()) p->SetVisible(manual && i >= 1 && i + 1 < points.size());
  layout_->SetActive(manual);
  layer_->Relayout();
  widget()->RequestRender();
}

std::array<int32_t, 2 * CFanCurveContainer::kPoints> CFanCurveContainer::GetPoints() const {
  std::array<int32_t, 2 * kPoints> out{};
  for (size_t i = 0; i < kPoints; i++)
    if (CWidget* p = layout_->point(i)) out[i] = p->left(), out[i + kPoints] = p->top();
  return out;
}

void CFanCurveContainer::CommitPoints() {
  for (size_t i = 0; i < kPoints; i++)
    if (CWidget* p = layout_->point(i)) curves_.SetPoint(FanCurveSet::kManualCurve, i, p->left(), p->top());
  curves_.SetFanOff(fan_off_);
  curves_.SetWord(FanCurveSet::kMode, mode_);
  if (profile_ == FanProfile::Manual) changed_ = false;
}

void CFanCurveContainer::RevertPoints() {
  if (profile_ != FanProfile::Manual) return;
  for (size_t i = 0; i < kPoints; i++)
    if (CWidget* p = layout_->point(i)) {
      p->SetLeft(curves_.T(FanCurveSet::kManualCurve, i));
      p->SetTop(curves_.D(FanCurveSet::kManualCurve, i));
    }
  CommitPoints();
  changed_ = false;
}

std::u16string CFanCurveContainer::TooltipText(int32_t x, int32_t y) {
  int32_t duty = int32_t(std::trunc((float(kBoxHeight) - float(y)) * kPercent / float(kBoxHeight) + kRound));
  return u"Temperature: " + SignedToDecimal(CCurvePointLayout::Temperature(x)) + kDegreeSign + u"C" +
         u"\nFan Power Duty: " + SignedToDecimal(duty) + u"%";
}

void CFanCurveContainer::ShowTooltip(CWidget* point) {
  CGuiContext* context = widget() ? widget()->context() : nullptr;
  if (!context || !point) return;
  CContainer* c = point->container();
  CStyledContainer* styled = c ? c->AsStyled() : nullptr;
  if (!styled || !styled->drag().active()) return;
  ShowTooltipAtPointer(point);
}

void CFanCurveContainer::ShowTooltipAtPointer(CWidget* point) {
  CGuiContext* context = widget()->context();
  CWidget* screen = context->compositor().root();
  int32_t cx = context->application().PointerX(), cy = context->application().PointerY();
  // Too close to the screen's right or bottom edge there is no room for it: none is shown, and one shown a
  // moment ago would read an old value.
  if (!screen || cx + kTooltipRoomRight >= screen->width() || cy + kTooltipRoomBelow >= screen->height())
    return HideTooltip();
  ShowTooltipAt(point, cx, cy + kTooltipBelow);
}

void CFanCurveContainer::ShowPointTooltip(CWidget* point, TooltipAnchor anchor) {
  CGuiContext* context = widget() ? widget()->context() : nullptr;
  if (!context || !point || !point->visible()) return;
  if (anchor == TooltipAnchor::Pointer)
    ShowTooltipAtPointer(point);
  else
    ShowTooltipAt(point, point->AbsoluteX(), point->AbsoluteY() + point->height() + kTooltipGap);
}

void CFanCurveContainer::ShowTooltipAt(CWidget* point, int32_t x, int32_t y) {
  CGuiContext* context = widget() ? widget()->context() : nullptr;
  CWidget* tip = context ? context->compositor().tooltip() : nullptr;
  CWidget* screen = context ? context->compositor().root() : nullptr;
  if (!tip || !screen) return;
  tip->SetSize(kTooltipWidth, kTooltipHeight);
  if (tip->container() && tip->container()->IsKind(CLabelBox::kKind))
    static_cast<CLabelBox*>(tip->container())->SetText(TooltipText(point->left(), point->top()));
  // Whole on the screen: a tooltip that would cross the right edge moves left, one that would cross the
  // bottom goes above the place it belongs to.
  if (x + tip->width() > screen->width()) x = screen->width() - tip->width();
  if (y + tip->height() > screen->height()) y = y - kTooltipBelow - tip->height();
  tip->SetPosition(x < 0 ? 0 : x, y < 0 ? 0 : y);
  tip->SetVisible(true);
  tip->BringToFront();
}

void CFanCurveContainer::HideTooltip() {
  CGuiContext* context = widget() ? widget()->context() : nullptr;
  CWidget* tip = context ? context->compositor().tooltip() : nullptr;
  if (!tip) return;
  tip->SetPosition(0, 0);
  tip->SetSize(0, 0);
  tip->SetVisible(false);
  tip->SendToBack();
}

void CFanCurveContainer::OnRelease(const PointerArgs& at) {
  CRefPtr<CContainer> keep(this);
  CRefPtr<CWidget> keep_widget(widget());
  CControlContainer::OnRelease(at);
  widget()->RequestRender();
  HideTooltip();
  changed_ = true;
  Report(owner_event::kChosen);
}

void CFanCurveContainer::OnMessage(uint32_t code) {
  if (CWidget* w = widget()) w->MessageToContainerAncestor(code);
}

void CFanCurveContainer::OnWidthChanged() {
  client()->SetWidth(widget()->width() - 2 * HorizontalMargin());
  layer_->SetWidth(client()->width());
}

void CFanCurveContainer::OnHeightChanged() {
  client()->SetHeight(widget()->height() - 2 * VerticalMargin());
  layer_->SetHeight(client()->height());
}

std::vector<std::pair<int32_t, int32_t>> CFanCurveContainer::ManualOutline(
    const std::array<int32_t, kPoints>& t, const std::array<int32_t, kPoints>& d, int32_t last_d) const {
  int32_t ox = origin_x_, oy = origin_y_, h = client()->height(), w = widget()->width();
  // With the fan off below the first point, the line runs along the bottom up to it and rises there.
  std::vector<std::pair<int32_t, int32_t>> line{{ox, h - oy}};
  line.push_back(fan_off_ ? std::pair{ox + t[1], h - oy} : std::pair{ox, oy + d[1]});
  line.push_back({ox + t[1], oy + d[1]});
  line.push_back({ox + t[1], oy + d[1]});
  for (size_t i = 2; i < kPoints; i++) line.push_back({ox + t[i], oy + d[i]});
  line.push_back({w - ox, oy + last_d});
  return line;
}

void CFanCurveContainer::Draw(cairo_t* canvas) {
  CControlContainer::Draw(canvas);
  drawn_.clear();
  if (layout_->points().empty()) return;
  std::array<int32_t, kPoints> t{}, d{};
  if (profile_ != FanProfile::Manual) {
    size_t curve = FanCurveSet::CurveOf(uint32_t(profile_));
    if (curve >= FanCurveSet::kCurves) return;
    for (size_t i = 0; i < kPoints; i++) t[i] = curves_.T(curve, i), d[i] = curves_.D(curve, i);
    drawn_.push_back(CurveOutline(t, d, origin_x_, origin_y_, client()->height(), widget()->width()));
    StrokePolyline(canvas, drawn_.back(), kCurveColour, kLineWidth);
    return;
  }
  constexpr size_t kManual = FanCurveSet::kManualCurve;
  for (size_t i = 0; i < kPoints; i++) t[i] = curves_.T(kManual, i), d[i] = curves_.D(kManual, i);
  drawn_.push_back(ManualOutline(t, d, d[kPoints - 1]));
  StrokePolyline(canvas, drawn_.back(), kCommittedColour, kLineWidth);
  for (size_t i = 0; i < kPoints; i++)
    if (CWidget* p = layout_->point(i)) t[i] = p->left(), d[i] = p->top();
  drawn_.push_back(ManualOutline(t, d, d[kPoints - 1]));
  StrokePolyline(canvas, drawn_.back(), kLiveColour, kLineWidth);
}

}  // namespace gui
