// CFanCurveContainer: the editable fan curve. Five point widgets (the page's point items) live in the point
// layer, whose CCurvePointLayout keeps them ordered while one is dragged; the chosen profile's curve is drawn
// as a line, and a tooltip shows the temperature and duty of the point dragged, pointed at or focused.
// Positions are pixels in the curve box; the page converts them to degrees and duty.
#pragma once
#include "gui/controls/graph/curve_chart_container.h"
#include "gui/controls/graph/curve_point_layout.h"
#include "gui/controls/graph/fan_curve_set.h"
#include "gui/toolkit/control/control_container.h"

namespace gui {

class CFanCurveContainer : public CControlContainer {
 public:
  static constexpr int32_t kBoxHeight = 246, kTooltipWidth = 140, kTooltipHeight = 25, kTooltipBelow = 32,
                           kTooltipGap = 4;
  // The room a tooltip at the pointer needs to the screen's right and bottom edges.
  static constexpr int32_t kTooltipRoomRight = 115, kTooltipRoomBelow = 57;
  static constexpr uint32_t kCurveColour = 0xFFF2B700, kCommittedColour = 0xFFCCCCCC,
                            kLiveColour = 0xFFFF0000;
  static constexpr double kLineWidth = 2.0;
  static constexpr size_t kPoints = FanCurveSet::kPoints;

  explicit CFanCurveContainer(CWidget* parent);

  CWidget* pointLayer() const { return layer_.get(); }
  CCurvePointLayout* pointLayout() const { return layout_.get(); }
  const FanCurveSet& curves() const { return curves_; }
  FanProfile profile() const { return profile_; }
  bool changed() const { return changed_; }
  bool fanOff() const { return fan_off_; }
  void SetFanOff(bool off) {
    fan_off_ = off;
    changed_ = true;
    widget()->RequestRender();
  }

  void SetProfile(FanProfile profile);
  // x of the five points, then their y.
  std::array<int32_t, 2 * kPoints> GetPoints() const;
  void CommitPoints();
  void RevertPoints();
  // The tooltip text for a point at (x, y) in the box.
  static std::u16string TooltipText(int32_t x, int32_t y);
  // A point's tooltip while the pointer rests on it (under the pointer) or while it has the keyboard focus
  // (under the point). The tooltip is moved inside the screen where it would cross an edge.
  enum class TooltipAnchor { Pointer, Point };
  void ShowPointTooltip(CWidget* point, TooltipAnchor anchor);
  void HidePointTooltip() { HideTooltip(); }
  // The lines drawn last: the committed curve, then the live one (Manual) or the profile's curve.
  const std::vector<std::vector<std::pair<int32_t, int32_t>>>& drawn() const { return drawn_; }

  // The points made for the editor's children go on the point layer.
  CWidget* ChildHost() const override { return layer_.get(); }
  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void Draw(cairo_t* canvas) override;
  void OnRelease(const PointerArgs& at) override;
  bool OnKey(ActionCode action) override { return false; }
  void OnMessage(uint32_t code) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 protected:
  ~CFanCurveContainer() override = default;

 private:
  void ShowTooltip(CWidget* point);
  void ShowTooltipAt(CWidget* point, int32_t x, int32_t y);
  void ShowTooltipAtPointer(CWidget* point);
  void HideTooltip();
  std::vector<std::pair<int32_t, int32_t>> ManualOutline(const std::array<int32_t, kPoints>& t,
                                                         const std::array<int32_t, kPoints>& d,
                                                         int32_t last_d) const;

  CWeakPtr<CWidget> layer_;
  CRefPtr<CCurvePointLayout> layout_;
  int32_t origin_x_ = 0, origin_y_ = 0;
  FanCurveSet curves_;
  FanProfile profile_ = FanProfile::Manual;
  bool fan_off_ = false, changed_ = false;
  uint32_t mode_ = 0, fan_id_ = 0;
  std::vector<std::vector<std::pair<int32_t, int32_t>>> drawn_;
};

}  // namespace gui
