// CPopupContainer: the frame of every modal popup. A page that keeps the keyboard focus inside itself: the
// arrows and Tab cycle through its visible rows and wrap at the ends.
#pragma once
#include "gui/toolkit/app/timer_manager.h"
#include "gui/toolkit/containers/page_container.h"

namespace gui {

namespace attribute {
inline constexpr uint32_t kPopupTimer = 354;
}  // namespace attribute

enum class Cycle { Backward, Forward };

class CPopupContainer : public CPageContainer {
 public:
  explicit CPopupContainer(CWidget* parent);
  ~CPopupContainer() override;

  // Gives the focus to the next (or previous) focusable widget of the visible rows, however deep a row holds
  // it, wrapping around; false when no row holds another one.
  bool CycleFocus(Cycle direction);

  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void OnMessage(uint32_t code) override;
  // A popup's children are its rows, which the arrows and Tab cycle through.
  CWidget* ChildHost() const override { return client(); }
  // The popup's timer is no input: it reports whether or not the popup itself takes input (a popup built
  // from a table is not enabled; its rows are).
  void OnTimerTick() override { ReportToOwner(kTimerEvent); }

 private:
  TimerId timer_ = kNoTimer;
};

}  // namespace gui
