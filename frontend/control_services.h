// What the controls ask of a running session: its scale, its message box, the clock.
#pragma once
#include "frontend/geometry.h"
#include "gui/controls/owner_events.h"

namespace frontend {

class CSessionControlServices : public gui::IControlServices {
 public:
  explicit CSessionControlServices(const ScreenGeometry& geometry) : geometry_(geometry) {}
  double VerticalScale() override { return geometry_.scale_y; }
  double HorizontalScale() override { return geometry_.scale_x; }
  // The session's own one-button box: the control that asked keeps its value and gets the focus back.
  void MessageBox(std::u16string_view title, std::u16string_view text) override;
  bool ReadTime(efi::Time& time) override;

 private:
  ScreenGeometry geometry_;
};

}  // namespace frontend
