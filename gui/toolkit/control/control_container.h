// CControlContainer: the base of every control and of the layout containers. It binds a control to a typed
// value and to an owner that hears its events, carries five looks (normal, focused, disabled, hover,
// hover-focused), applies attribute lists, turns navigation keys into container messages and scrolls content
// to a child.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "gui/toolkit/app/animation.h"
#include "gui/toolkit/control/styled_container.h"
#include "gui/toolkit/control/value_types.h"
#include "gui/toolkit/input/focus_manager.h"
#include "platform/uefi/base.h"

namespace gui {

class CTextLabel;

// One attribute of a list: its id and its value bytes.
struct AttributeEntry {
  uint32_t id;
  std::span<const uint8_t> value;
};

namespace attribute {
inline constexpr uint32_t kLeft = 301, kTop = 302, kWidth = 303, kHeight = 304, kTextColour = 305,
                          kBackground = 306, kTextBuffer = 308, kFontGuid = 309, kFontSize = 310,
                          kTextAlignment = 312, kNormalFile = 313, kFocusedText = 314, kDisabledText = 315,
                          kHoverText = 316, kHoverFocusedText = 317, kHorizontalMargin = 322,
                          kVerticalMargin = 323, kFocusedFile = 324, kHoverFile = 326,
                          kHoverFocusedFile = 327, kAlpha = 329, kAutoHeight = 330, kAutoWidth = 331,
                          kAutoSize = 332, kEnabled = 335, kFocusedBackground = 336, kHoverBackground = 337,
                          kHoverFocusedBackground = 338, kDisabledBackground = 339,
                          kFirstLayoutParameter = 340, kLastLayoutParameter = 347, kTrackFocusPath = 366,
                          kFirstImageGuid = 367, kFirstImageId = 372, kFill = 393, kBorder = 394,
                          kShadow = 395, kKeyRedirect = 409, kFirstBorderColour = 1000,
                          kFirstFillColour = 1005, kFocusPathText = 1024;
}  // namespace attribute

enum class ControlState : int32_t { Normal = 0, Disabled = 1, Hidden = 2 };
enum class Look : size_t { Normal = 0, Focused = 1, Disabled = 2, Hover = 3, HoverFocused = 4 };
inline constexpr size_t kLooks = 5;
inline constexpr efi::Guid kImagePackageGuid = efi::MakeGuid("CC5840D2-D8EA-459E-BAF4-349AC710EBBE");
inline constexpr uint16_t kArrowCursor = 2560, kHandCursor = 2561;

// Hears a control's events: the owner value given at binding, the event code and its data.
class IControlOwner {
 public:
  virtual void OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) = 0;

 protected:
  ~IControlOwner() = default;
};

enum class ScrollAxis : int32_t { Vertical = 0, Horizontal = 1 };
enum class ScrollAlign : int32_t { Start = 1, End = 2 };

class CControlContainer : public CStyledContainer, public IAnimationClient {
 public:
  static constexpr uint32_t kScrollMs = 100;
  static constexpr uint64_t kNoOwner = 0, kNoOwnerToo = ~uint64_t(0);

  explicit CControlContainer(CWidget* parent);
  CControlContainer* AsControl() override { return this; }
  // The widget into which the widgets of this control's child items are placed: the control's own widget,
  // or the content widget of a container that lays its children out inside one.
  virtual CWidget* ChildHost() const { return widget(); }

  // Binding, in the order the widget factory uses.
  void SetOwnerValue(uint64_t value) { owner_value_ = value; }
  uint64_t OwnerValue() const { return owner_value_; }
  virtual void ApplyAttributes(std::span<const AttributeEntry> attributes);
  void SetOwner(IControlOwner* owner) { owner_ = owner; }
  virtual void SetValueKind(ValueKind kind) { value_kind_ = kind; }
  virtual void SetConstraints(std::unique_ptr<Constraints> constraints) {
    constraints_ = std::move(constraints);
  }
  virtual void SetValueType(ValueType type) { value_type_ = type; }
  virtual void SetValue(std::vector<uint8_t> value) { value_ = std::move(value); }
  const std::vector<uint8_t>& value() const { return value_; }
  ValueType valueType() const { return value_type_; }
  ValueKind valueKind() const { return value_kind_; }
  const Constraints* constraints() const { return constraints_.get(); }
  IControlOwner* owner() const { return owner_; }
  uint32_t FontSize() const { return font_size_; }
  // The font that attribute 309 names (a firmware-file GUID), or null for the label's own.
  const efi::Guid* FontGuid() const { return font_guid_ ? &*font_guid_ : nullptr; }
  void SetFontGuid(std::span<const uint8_t> bytes);
  // Applies the font GUID and a non-zero font size to a label of this control.
  void ApplyFont(CTextLabel* label) const;
  // Bytes of attribute 308, kept for the board's forms; no control reads them.
  const std::vector<uint8_t>& TextBuffer() const { return text_buffer_; }
  uint32_t Background(Look look) const { return backgrounds_[size_t(look)]; }
  void SetTextColour(Look look, uint32_t colour) { text_colours_[size_t(look)] = colour; }
  void SetBackgroundColour(Look look, uint32_t colour) { backgrounds_[size_t(look)] = colour; }
  uint32_t StateBorder(Look look) const { return border_colours_[size_t(look)]; }
  uint32_t StateFill(Look look) const { return fill_colours_[size_t(look)]; }
  void Enable(bool enabled);
  virtual void SetState(ControlState state);
  ControlState state() const { return state_; }
  void RegisterFocus();

  bool hovered() const { return hovered_; }
  void SetHovered(bool hovered) { hovered_ = hovered; }
  void SetFocused(bool focused) { focused_ = focused; }
  bool focused() const { return focused_; }
  int32_t LayoutParameter(size_t index) const { return index < layout_.size() ? layout_[index] : 0; }
  uint32_t TextColour(Look look) const { return text_colours_[size_t(look)]; }
  // Text colour of a control on the way to the focus but not focused (attribute 1024).
  uint32_t FocusPathText() const { return focus_path_text_; }
  uint32_t BackgroundColour(Look look) const { return backgrounds_[size_t(look)]; }
  virtual void UpdateStateLook();
  Look CurrentLook() const;
  // The label that shows the control's text, when it has one: a text cut to the room is shown whole in the
  // screen's tooltip while the pointer rests on the control.
  virtual CTextLabel* TextLabel() const { return nullptr; }
  // The picture of a look from the image package (slots 0 to 4, look order) or of its icon (5 to 9); id 0
  // names none.
  const efi::Guid& SlotGuid(size_t slot) const { return slots_[slot].guid; }
  // A look's picture given as a whole firmware file (attributes 313, 324, 326, 327), or null.
  const efi::Guid* LookFile(Look look) const {
    const auto& file = look_files_[size_t(look)];
    return file ? &*file : nullptr;
  }
  // The look's firmware-file picture (id 0) or its image-package picture (id not 0); the widget keeps the
  // picture it shows until the look is shown.
  void SetNormalImage(std::span<const uint8_t> guid, uint16_t id) { SetLookImage(Look::Normal, guid, id); }
  void SetFocusedImage(std::span<const uint8_t> guid, uint16_t id) { SetLookImage(Look::Focused, guid, id); }
  void SetHoverImage(std::span<const uint8_t> guid, uint16_t id) { SetLookImage(Look::Hover, guid, id); }
  // Frees what the last attribute list left: the text buffer, the looks' firmware-file pictures, the font.
  void ReleaseAttributeBuffers();
  uint16_t SlotId(size_t slot) const { return slots_[slot].id; }
  void SetSlot(size_t slot, const efi::Guid& guid, uint16_t id) { slots_[slot] = {guid, id}; }
  // Shows a look's picture on `target`: true when the look has one.
  // A firmware-file picture wins over the look's image-package slot.
  bool ShowLookImage(CWidget* target, Look look);
  // Subclasses show the disabled look while greyed, whatever the state.
  bool greyed() const { return greyed_; }
  void SetGreyed(bool greyed) { greyed_ = greyed; }

  // Reports an event to the owner when there is one and the control may report.
  void Report(uint32_t code, const void* data = nullptr);
  // Reports whenever there is an owner, whatever the owner value and the widget's state.
  void ReportToOwner(uint32_t code, const void* data = nullptr);
  // Scrolls `content` so that `child` lines up with `view` at the start or end, animated or at once.
  void AnimateScrollToChild(CWidget* content, CWidget* child, CWidget* view, int32_t offset, ScrollAxis axis,
                            ScrollAlign align);
  void ScrollToChild(CWidget* content, CWidget* child, CWidget* view, int32_t offset, ScrollAlign align);
  // Moves `content` to `top` at once and records the move as this control's scroll (from where it was to
  // `top`), so that a scroll still running ends there instead of taking the content back.
  void JumpScroll(CWidget* content, int32_t top);
  CWidget* FocusNavigate(Navigate code);

  void OnEnter(const PointerArgs& at) override;
  void OnLeave(const PointerArgs& at) override;
  bool OnKey(ActionCode action) override;
  void OnFocusIn() override;
  void OnFocusOut() override;
  void OnMessage(uint32_t code) override;
  void OnFocusPathChanged() override;
  void OnAnimationStep(uint32_t id, double eased) override;

 protected:
  ~CControlContainer() override = default;
  // Gives `target` the keyboard focus of this control's session; nothing without a session or a target.
  void FocusOn(CWidget* target);

 private:
  struct ImageSlot {
    efi::Guid guid = kImagePackageGuid;
    uint16_t id = 0;
  };
  void ShowSlot(size_t slot);
  void ShowFile(Look look);
  void SetLookFile(Look look, std::span<const uint8_t> bytes);
  void SetLookImage(Look look, std::span<const uint8_t> guid, uint16_t id);
  void SetCursorImage(uint16_t id);
  bool MayReport() const;

  ControlState state_ = ControlState::Normal;
  bool hovered_ = false, focused_ = false, on_focus_path_ = false, greyed_ = false, whole_text_shown_ = false;
  uint64_t owner_value_ = kNoOwner;
  IControlOwner* owner_ = nullptr;
  ValueType value_type_{};
  ValueKind value_kind_{};
  std::vector<uint8_t> value_;
  std::unique_ptr<Constraints> constraints_;
  std::array<uint32_t, kLooks> text_colours_{0xFF404040, 0, 0, 0, 0};
  std::array<uint32_t, kLooks> backgrounds_{};
  std::array<uint32_t, kLooks> border_colours_{0xFFFFFFFF, 0xFFF2B700, 0, 0xFFF2B700, 0};
  std::array<uint32_t, kLooks> fill_colours_{0x33FFFFFF, 0x33FFFFFF, 0x0CFFFFFF, 0x33FFFFFF, 0};
  uint32_t focus_path_text_ = 0;
  std::array<ImageSlot, 2 * kLooks> slots_{};
  std::array<std::optional<efi::Guid>, kLooks> look_files_{};
  std::optional<efi::Guid> font_guid_;
  std::vector<uint8_t> text_buffer_;
  uint32_t font_size_ = 0, text_alignment_ = 0;
  std::array<int32_t, 8> layout_{-1, 0, 0, 0, 0, 0, 0, 0};
  std::unique_ptr<CAnimation> scroll_;
  CWeakPtr<CWidget> scroll_target_;
  int32_t scroll_start_x_ = 0, scroll_start_y_ = 0, scroll_end_x_ = 0, scroll_end_y_ = 0;
};

}  // namespace gui
