// CPushButtonContainer: a button with a caption and a look per state. A click, Enter or (when so set) the
// focus reports owner event 9; hover and focus changes may be reported too.
#pragma once
#include <string>

#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/text/text_label.h"

namespace gui {

enum class ActivateOnFocus { No, Yes };
enum class ReportWhenDisabled { No, Yes };
enum class ReportHover { No, Yes };

namespace attribute {
inline constexpr uint32_t kButtonWidth = 351, kActivateOnFocus = 392, kCaptionBackground = 396,
                          kFocusedCaptionBackground = 397, kReportWhenDisabled = 399, kReportHover = 401;
}  // namespace attribute

namespace owner_event {
inline constexpr uint32_t kFocusGained = 26, kFocusLost = 27, kPointerIntoButton = 28,
                          kPointerOutOfButton = 29;
}  // namespace owner_event

class CPushButtonContainer : public CControlContainer {
 public:
  static constexpr double kTextSize = 20.0;
  static constexpr int32_t kDefaultCaptionWidth = 200, kCaptionGrowth = 4;
  static constexpr uint32_t kCaptionForeground = 0xFF404040;
  static constexpr uint8_t kFocusPathAlpha = 0x14;

  explicit CPushButtonContainer(CWidget* parent);

  CTextLabel* label() const { return label_; }
  const std::u16string& caption() const { return caption_; }
  void SetCaption(std::u16string_view text);
  void Activate();

  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void SetValue(std::vector<uint8_t> value) override;
  void SetState(ControlState state) override;
  void UpdateStateLook() override;
  void OnClick(const PointerArgs& at) override;
  bool OnKey(ActionCode action) override;
  void OnEnter(const PointerArgs& at) override;
  void OnLeave(const PointerArgs& at) override;
  void OnFocusIn() override;
  void OnFocusOut() override;
  void OnFocusPathChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 private:
  bool Inert() const { return state() != ControlState::Normal; }
  void ReportWith(uint32_t code, uint32_t data);

  std::u16string caption_;
  CTextLabel* label_;  // lives as long as the holder
  CWeakPtr<CWidget> holder_;
  int32_t caption_width_ = kDefaultCaptionWidth;
  ActivateOnFocus activate_on_focus_ = ActivateOnFocus::No;
  ReportWhenDisabled report_disabled_ = ReportWhenDisabled::No;
  ReportHover report_hover_ = ReportHover::No;
  uint32_t caption_background_ = 0, focused_caption_background_ = 0;
};

}  // namespace gui
