// What the controls ask of a running session: its scale, its message box, showing the page again, a modal
// list's choice, the clock and the pause of the timed value refresh.
#pragma once
#include <cstdint>

#include "frontend/geometry.h"
#include "gui/controls/owner_events.h"
#include "gui/toolkit/core/ref_counted.h"
#include "gui/toolkit/core/update_list.h"

namespace frontend {

class CSessionControlServices : public gui::IControlServices {
 public:
  explicit CSessionControlServices(const ScreenGeometry& geometry);
  ~CSessionControlServices();
  CSessionControlServices(const CSessionControlServices&) = delete;
  CSessionControlServices& operator=(const CSessionControlServices&) = delete;
  double VerticalScale() override { return geometry_.scale_y; }
  double HorizontalScale() override { return geometry_.scale_x; }
  // The session's own one-button box: the control that asked keeps its value and gets the focus back.
  void MessageBox(std::u16string_view title, std::u16string_view text) override;
  // The page that holds the item is refreshed and the item's control takes the focus once the control that
  // asked is done with its key or its focus change (a focus moved from inside a focus change would be lost).
  void ShowPageAgain(uint64_t owner_value) override;
  // A selection list that is up takes the line as its choice and ends.
  bool TakeModalChoice(int16_t index) override;
  bool ReadTime(efi::Time& time) override;
  void SetTimedRefresh(bool on) override;
  std::u16string SwitchCaption(bool on) override;

 private:
  class CPageAgain;
  ScreenGeometry geometry_;
  gui::CRefPtr<CPageAgain> page_again_;
};

// Off while a control's drop-down list is open: the pages' timed value refresh waits for it. On when a
// session starts.
bool TimedRefreshOn();

}  // namespace frontend
