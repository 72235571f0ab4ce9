// COneOfContainer: the drop-down of a one-of question: a box with the current option's text and a drop
// button; Enter, a click or the button opens an option list under the box (above it when there is no room
// below), and a choice closes it and goes to the owner. Three options whose last is a status marker show a
// fixed status text instead (status mode).
#pragma once
#include <array>
#include <string>

#include "gui/controls/choice/option_list_container.h"
#include "gui/controls/entry/push_button_container.h"
#include "gui/toolkit/text/text_label.h"

namespace gui {

enum class ListState { Closed, Open };
enum class ValueLook { Choice, Status };
enum class PlaceAbove { No, Yes };

// The status marker of a one-of's third option: "[" ":" mode nn .. colour .... "]" then the text.
struct StatusMarker {
  static constexpr size_t kMostCharacters = 128;
  static constexpr uint32_t kWhite = 0xFFFFFFFF, kRed = 0xFFFF0037;
  ValueLook look = ValueLook::Choice;
  uint32_t colour = kWhite;
  std::u16string_view text;
};
std::optional<StatusMarker> ReadStatusMarker(std::u16string_view text);

namespace attribute {
inline constexpr uint32_t kOneOfVerticalAlign = 312, kLabelLeft = 333, kLabelRightInset = 334,
                          kPlaceAbove = 391, kDropHeight = 512, kDropWidth = 513;
}  // namespace attribute

class COneOfContainer : public CControlContainer, public IControlOwner {
 public:
  static constexpr double kTextSize = 20.0, kListGap = 2.0, kAboveGapFactor = 3.0;
  static constexpr int32_t kLabelWidth = 300, kDefaultDropSize = 20, kTextInset = 6;
  static constexpr uint32_t kBoxBorder = 0xFFFFFFFF, kLabelForeground = 0xFF404040, kArrowColour = 0xFFFFFFFF;
  static constexpr uint32_t kRestoreOrderMessage = 3, kRepaintMessage = 0x10009;

  explicit COneOfContainer(CWidget* parent);

  COptionListContainer* list() const { return list_.get(); }
  CPushButtonContainer* dropButton() const { return drop_.get(); }
  CTextLabel* label() const { return label_; }
  const std::u16string& text() const { return text_; }
  bool open() const { return list_state_ == ListState::Open; }
  ValueLook look() const { return value_look_; }

  void SetValueType(ValueType type) override;
  void SetValueKind(ValueKind kind) override;
  void SetConstraints(std::unique_ptr<Constraints> constraints) override;
  void SetValue(std::vector<uint8_t> value) override;
  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void SetState(ControlState state) override;
  void UpdateStateLook() override;
  void OpenList();
  void CloseList();

  void Draw(cairo_t* canvas) override;
  void OnClick(const PointerArgs& at) override;
  void OnReleaseElsewhere(const PointerArgs& at) override;
  bool OnKey(ActionCode action) override;
  void OnFocusIn() override;
  void OnFocusOut() override;
  void OnEnter(const PointerArgs& at) override;
  void OnLeave(const PointerArgs& at) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnMessage(uint32_t code) override {}

  // The list's events.
  void OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) override;

 protected:
  ~COneOfContainer() override;

 private:
  bool Inert() const { return state() != ControlState::Normal; }
  // The drop button's clicks: they toggle the list, taking the focus first when opening it.
  struct DropButtonOwner : IControlOwner {
    explicit DropButtonOwner(COneOfContainer& box) : box(box) {}
    void OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) override;
    COneOfContainer& box;
  };
  void ShowBox(bool on);
  // The drop button follows the control's state; in status mode, or with the control hidden, it is hidden.
  void UpdateDropButton();
  void PlaceDropButton();
  bool PointerOver(const CWidget* w) const;
  int32_t ListTop() const;
  double ArrowCentre() const;
  void FitLabel();
  // The drop button's picture for the look shown: a firmware file of attribute 313, 324 or 326, or none
  // (the box then draws an arrow under the button).
  const efi::Guid* DropPicture() const;

  CTextLabel* label_;  // lives as long as the client widget
  CWeakPtr<COptionListContainer> list_;
  CWeakPtr<CPushButtonContainer> drop_;
  DropButtonOwner drop_owner_{*this};
  std::u16string text_;
  ListState list_state_ = ListState::Closed;
  ValueLook value_look_ = ValueLook::Choice;
  std::array<uint32_t, 4> saved_text_{};
  PlaceAbove place_above_ = PlaceAbove::Yes;
  int32_t drop_width_ = kDefaultDropSize, drop_height_ = kDefaultDropSize;
  int32_t label_right_keep_ = 0;
  // The drop button's pictures in the normal, focused and hover look.
  std::optional<efi::Guid> drop_normal_, drop_focused_, drop_hover_;
};

}  // namespace gui
