// CDateTimeContainer: what the date and the time control share. At rest the bound EFI_TIME shows as one line;
// Enter opens an editor in the control: three fields with an increase and a decrease button each, and the
// buttons Set and Cancel. Only Set writes the bound record. The subclasses name the three fields, how each is
// written and how it steps.
#pragma once
#include <array>
#include <string>

#include "gui/controls/entry/push_button_container.h"
#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/text/text_label.h"
#include "platform/uefi/base.h"

namespace gui {

namespace attribute {
inline constexpr uint32_t kFont = 309, kValueLeft = 333, kPanelLeft = 342, kPanelTop = 343,
                          kPanelHorizontalGap = 344, kPanelVerticalGap = 345;
// The pictures of the increase, decrease, Set and Cancel buttons, each for the normal, hover and focused
// look: as a firmware file, or as the GUID and the id of a package picture.
inline constexpr uint32_t kIncreaseFile = 519, kIncreaseHoverFile = 521, kIncreaseFocusedFile = 522,
                          kDecreaseFile = 523, kDecreaseHoverFile = 525, kDecreaseFocusedFile = 526,
                          kSetFile = 529, kSetHoverFile = 531, kSetFocusedFile = 532, kCancelFile = 533,
                          kCancelHoverFile = 535, kCancelFocusedFile = 536;
inline constexpr uint32_t kFieldWidth = 527, kFieldHeight = 528;
inline constexpr uint32_t kIncreaseGuid = 565, kIncreaseHoverGuid = 567, kIncreaseFocusedGuid = 568,
                          kDecreaseGuid = 569, kDecreaseHoverGuid = 571, kDecreaseFocusedGuid = 573,
                          kSetGuid = 574, kSetHoverGuid = 576, kSetFocusedGuid = 577, kCancelGuid = 578,
                          kCancelHoverGuid = 580, kCancelFocusedGuid = 581;
inline constexpr uint32_t kIncreaseId = 582, kIncreaseHoverId = 584, kIncreaseFocusedId = 585,
                          kDecreaseId = 586, kDecreaseHoverId = 588, kDecreaseFocusedId = 589, kSetId = 590,
                          kSetHoverId = 592, kSetFocusedId = 593, kCancelId = 594, kCancelHoverId = 596,
                          kCancelFocusedId = 597;
}  // namespace attribute

namespace owner_event {
// Sent when the editor opens and when it closes, with one of the two u32 values below.
inline constexpr uint32_t kEditorState = 23;
inline constexpr uint32_t kEditorOpened = 3001, kEditorClosed = 3002;
}  // namespace owner_event

class CDateTimeContainer : public CControlContainer, public IControlOwner {
 public:
  static constexpr size_t kFields = 3;
  static constexpr double kTextSize = 20.0;
  static constexpr int32_t kValueWidth = 300, kSetCaptionLeft = 30, kCancelCaptionLeft = 15;
  static constexpr uint32_t kFieldText = 0xFF404040;
  // Used until attributes 527 and 528 give the field size.
  static constexpr int32_t kDefaultFieldWidth = 60, kDefaultFieldHeight = 30;

  bool editing() const { return editing_; }
  CTextLabel* valueLabel() const { return value_label_; }
  CTextLabel* field(size_t i) const { return fields_[i]; }
  CPushButtonContainer* increase(size_t i) const { return increase_[i]; }
  CPushButtonContainer* decrease(size_t i) const { return decrease_[i]; }
  CPushButtonContainer* setButton() const { return set_; }
  CPushButtonContainer* cancelButton() const { return cancel_; }
  CWidget* panel() const { return panel_.get(); }
  int32_t working(size_t i) const { return working_[i]; }
  // The control's height while its editor is open (its owner may make room for it when it opens).
  int32_t EditorHeight() const { return (content_height_ < 0 ? 0 : content_height_) + 2 * VerticalMargin(); }
  // The field whose label shows the selection.
  size_t selected() const { return selected_; }

  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void SetValue(std::vector<uint8_t> value) override;
  void SetState(ControlState state) override;
  void UpdateStateLook() override;
  bool OnKey(ActionCode action) override;
  void OnMessage(uint32_t code) override;
  void OnClick(const PointerArgs& at) override {}
  void OnEnter(const PointerArgs& at) override {}
  void OnLeave(const PointerArgs& at) override {}
  void OnReleaseElsewhere(const PointerArgs& at) override;
  void OnFocusIn() override;
  void OnFocusOut() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  // The events of the editor's own buttons.
  void OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) override;

 protected:
  CDateTimeContainer(CWidget* parent, uint32_t value_colour);
  ~CDateTimeContainer() override = default;

  // The three fields read from and written to the record, in field order.
  virtual std::array<int32_t, kFields> Read(const efi::Time& time) const = 0;
  virtual void Write(efi::Time& time, const std::array<int32_t, kFields>& fields) const = 0;
  // The field's value one step up or down, with the others as they stand.
  virtual int32_t Step(size_t field, bool up, const std::array<int32_t, kFields>& fields) const = 0;
  // A field's text: padded fields have a blank on each side.
  virtual bool Padded(size_t field) const = 0;
  virtual int32_t Digits(size_t field) const = 0;

 private:
  enum class Button : uint64_t { Increase = 1, Decrease = 4, Set = 7, Cancel = 8 };
  void Open();
  void Close();
  void Commit();
  void Cancel();
  void StepField(size_t field, bool up);
  void Select(size_t field);
  void ShowField(size_t field);
  void LayOutPanel();
  bool IsEditorPart(const CWidget* w) const;
  std::vector<CWidget*> FocusList() const;
  std::vector<CPushButtonContainer*> Group(size_t group) const;
  void ApplyImageAttribute(const AttributeEntry& a);
  void ReportState(uint32_t state);
  std::vector<CPushButtonContainer*> Buttons() const;

  CTextLabel* value_label_;  // the labels and buttons live as long as the client widget
  std::u16string value_text_;
  bool editing_ = false;
  CWeakPtr<CWidget> panel_;
  std::array<CPushButtonContainer*, kFields> increase_{}, decrease_{};
  std::array<CTextLabel*, kFields> fields_{};
  CPushButtonContainer* set_ = nullptr;
  CPushButtonContainer* cancel_ = nullptr;
  std::array<int32_t, kFields> working_{};
  size_t selected_ = 0;
  int32_t field_width_ = kDefaultFieldWidth, field_height_ = kDefaultFieldHeight;
  int32_t panel_left_ = 0, panel_top_ = 0, panel_gap_x_ = 0, panel_gap_y_ = 0;
  int32_t content_height_ = -1;
  // The package pictures of the four button groups in three looks each: GUID and id arrive in separate
  // attributes.
  struct PackageImage {
    efi::Guid guid = kImagePackageGuid;
    uint16_t id = 0;
  };
  static constexpr size_t kButtonGroups = 4, kButtonLooks = 3;
  std::array<std::array<PackageImage, kButtonLooks>, kButtonGroups> images_{};
};

}  // namespace gui
