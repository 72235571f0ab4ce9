// CClockContainer: the firmware clock as three lines (date, hours and minutes, weekday), read every tick,
// with a small settings button in its top right corner. Clicking it or its button, or pressing Enter, asks
// the owner for the date and time dialog. A text is set only when it
// changed, so a clock that shows the same minute repaints nothing.
#pragma once
#include <array>
#include <string>

#include "gui/controls/entry/push_button_container.h"
#include "gui/toolkit/app/timer_manager.h"
#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/text/text_label.h"
#include "textui/day_of_week.h"

namespace gui {

class CClockContainer : public CControlContainer, public ITimerCallback, public IControlOwner {
 public:
  static constexpr double kTimeSize = 32.0, kSmallSize = 12.0;
  static constexpr uint32_t kTextColour = 0xFFFFFFFF;
  static constexpr int32_t kSideWidth = 70, kSideHeight = 15, kTimeWidth = 82, kTimeHeight = 36,
                           kTimeLeft = 70, kDateNudge = 4, kTimeNudge = 2, kButtonSize = 18,
                           kButtonLeft = 152;
  static constexpr char16_t kSampleDate[] = u"20130101";

  explicit CClockContainer(CWidget* parent);
  ~CClockContainer() override;

  CTextLabel* DateLabel() const { return date_; }
  CTextLabel* TimeLabel() const { return time_; }
  CTextLabel* WeekdayLabel() const { return weekday_; }
  CPushButtonContainer* SettingsButton() const { return settings_.get(); }
  void Activate();
  // Reads the clock and shows what changed.
  void Refresh();
  // The weekday names in the language shown, Sunday first; an empty name keeps the English one.
  static constexpr size_t kDaysInWeek = textui::kDaysPerWeek;
  void SetWeekdayNames(std::array<std::u16string, kDaysInWeek> names);

  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void SetState(ControlState state) override;
  void UpdateStateLook() override;
  void OnTimerTick() override { Refresh(); }
  void OnClick(const PointerArgs& at) override;
  bool OnKey(ActionCode action) override;
  void OnEnter(const PointerArgs& at) override;
  void OnLeave(const PointerArgs& at) override;
  void OnFocusIn() override;
  void OnFocusOut() override;
  // The settings button's events.
  void OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) override;

 private:
  bool Inert() const { return state() != ControlState::Normal; }
  static void Show(CTextLabel* label, std::u16string& shown, std::u16string text);

  CTextLabel* date_;  // the three labels live as long as the client widget
  CTextLabel* time_;
  CTextLabel* weekday_;
  CWeakPtr<CPushButtonContainer> settings_;
  std::u16string date_text_, time_text_, weekday_text_;
  std::array<std::u16string, kDaysInWeek> weekday_names_;
  TimerId timer_ = kNoTimer;
};

}  // namespace gui
