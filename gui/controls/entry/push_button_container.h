// CPushButtonContainer: a button with a caption, an optional icon beside or above it and a look per state
// (a picture or a background colour, caption colours, an icon). A click, Enter or (when so set) the focus
// reports owner event 9; hover and focus changes may be reported too.
#pragma once
#include <array>
#include <string>

#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/text/text_label.h"

namespace gui {

enum class ActivateOnFocus { No, Yes };
enum class ReportWhenDisabled { No, Yes };
enum class ReportHover { No, Yes };
// Where the icon goes: none, left of the caption, right of it, above it.
enum class ButtonLayout : uint32_t { CaptionOnly = 0, IconLeft = 1, IconRight = 2, IconAbove = 3 };

namespace attribute {
inline constexpr uint32_t kCaptionAlign = 312, kCaptionVerticalAlign = 328, kCaptionHolderHeight = 330,
                          kCaptionFits = 332, kCaptionLeft = 333, kHolderFits = 349, kIconSize = 350,
                          kButtonWidth = 351, kButtonLayout = 352, kActivateOnFocus = 392,
                          kCaptionBackground = 396, kFocusedCaptionBackground = 397,
                          kReportWhenDisabled = 399, kReportHover = 401, kCaptionFitsHeight = 406;
}  // namespace attribute

namespace owner_event {
inline constexpr uint32_t kFocusGained = 26, kFocusLost = 27, kPointerIntoButton = 28,
                          kPointerOutOfButton = 29;
}  // namespace owner_event

class CPushButtonContainer : public CControlContainer {
 public:
  static constexpr double kTextSize = 20.0;
  static constexpr int32_t kDefaultCaptionWidth = 200, kCaptionGrowth = 4;
  // Icon and caption side by side: the icon's edge gap, the gap between them and what a fitted button adds.
  static constexpr int32_t kIconEdge = 2, kIconGap = 5, kIconRowExtra = 9;
  // The room a centred caption keeps free at either edge of the button.
  static constexpr int32_t kCaptionEdge = 4;
  static constexpr uint32_t kCaptionForeground = 0xFF404040;
  static constexpr uint8_t kFocusPathAlpha = 0x14;

  explicit CPushButtonContainer(CWidget* parent);

  CTextLabel* label() const { return label_; }
  CTextLabel* TextLabel() const override { return label_; }
  CWidget* holder() const { return holder_.get(); }
  CWidget* icon() const { return icon_.get(); }
  const std::u16string& caption() const { return caption_; }
  ButtonLayout layout() const { return layout_; }
  void SetCaption(std::u16string_view text);
  void Activate();
  // The look pictures that also switch their look to show the picture instead of a colour.
  void SetFocusImage(std::span<const uint8_t> guid, uint16_t id);
  void SetHoverImage(std::span<const uint8_t> guid, uint16_t id);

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
  // The row of the state look that applies: the look whose colours and picture it takes, and whether the
  // button is only on the focus path.
  struct StateRow {
    Look look;
    bool focus_path;
  };
  bool Inert() const { return state() != ControlState::Normal; }
  void ReportWith(uint32_t code, uint32_t data);
  bool HasLookImage(Look look) const;
  bool HasIcons() const;
  StateRow CurrentRow() const;
  void ShowIcon(Look look);
  int32_t LabelHeight() const;
  void PlaceBesideIcon();
  void LayOut(bool from_value);

  std::u16string caption_;
  CTextLabel* label_;  // lives as long as the holder
  CWeakPtr<CWidget> holder_, icon_;
  ButtonLayout layout_ = ButtonLayout::CaptionOnly;
  HorizontalAlign align_ = HorizontalAlign::Centre;
  VerticalAlign vertical_align_ = VerticalAlign::Centre;
  int32_t caption_width_ = kDefaultCaptionWidth;
  ActivateOnFocus activate_on_focus_ = ActivateOnFocus::No;
  ReportWhenDisabled report_disabled_ = ReportWhenDisabled::No;
  ReportHover report_hover_ = ReportHover::No;
  uint32_t caption_background_ = 0, focused_caption_background_ = 0;
  uint8_t holder_alpha_ = 0;
  std::array<bool, kLooks> look_uses_image_{};
};

}  // namespace gui
