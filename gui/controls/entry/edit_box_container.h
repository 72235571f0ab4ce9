// CEditBoxContainer: text entry for numbers, strings and passwords. Typed characters go to the end of a
// bounded edit buffer; Enter checks the text against the value's limits and commits it, "+" and "-" step a
// number, and a refused entry brings the committed text back.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/text/text_label.h"

namespace gui {

enum class AutoCommit { Off, On };
enum class Edited { No, Yes };

// Which key made a string box commit: read by other modules while that commit's callbacks run.
namespace edit_key_source {
inline constexpr uint64_t kPlus = 1, kMinus = 2;
}  // namespace edit_key_source
extern uint64_t EditKeySourceFlags;

namespace attribute {
inline constexpr uint32_t kEditVerticalAlign = 312, kEditTextLeft = 333, kAutoCommit = 355;
}  // namespace attribute

class CEditBoxContainer : public CControlContainer {
 public:
  static constexpr double kTextSize = 20.0;
  static constexpr int32_t kTextInset = 6;
  static constexpr char16_t kDefaultMask = u'*';
  static constexpr uint32_t kEditFill = 0x33FFFFFF;
  // A password character the owner replaced with one of these is refused.
  static constexpr char16_t kRefusedCharacter = 0, kRefusedToo = 0x2000;
  static constexpr uint32_t kNetworkPasswordItem = 0x1003A;
  static constexpr char16_t kErrorTitle[] = u"ERROR", kRangeMessage[] = u"Invalid Input Range";

  explicit CEditBoxContainer(CWidget* parent);
  ~CEditBoxContainer() override;

  CTextLabel* label() const { return label_; }
  const std::u16string& CommittedText() const { return committed_; }
  // The text being edited; nothing while the box has no edit buffer.
  std::optional<std::u16string> EditText() const;
  uint16_t MinimumLength() const { return min_length_; }
  uint16_t MaximumLength() const { return max_length_; }
  // The item type of the owner's record: the network page's password field commits on Enter. The front
  // end tells it; 0 means another kind of item.
  void SetOwnerItemType(uint32_t type) { owner_item_type_ = type; }

  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void SetValueType(ValueType type) override;
  void SetConstraints(std::unique_ptr<Constraints> constraints) override;
  void SetValue(std::vector<uint8_t> value) override;
  void SetState(ControlState state) override;
  void UpdateStateLook() override;

  bool OnKey(ActionCode action) override;
  void OnClick(const PointerArgs& at) override;
  void OnReleaseElsewhere(const PointerArgs& at) override;
  void OnEnter(const PointerArgs& at) override;
  void OnLeave(const PointerArgs& at) override;
  void OnFocusIn() override;
  void OnFocusOut() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 private:
  bool IsNumber() const;
  bool IsPassword() const { return valueType() == ValueType::Password; }
  bool IsString() const { return valueType() == ValueType::String || valueType() == ValueType::Text; }
  bool HasBuffer() const { return buffer_.has_value(); }
  bool Inert() const { return state() != ControlState::Normal; }
  void ComputeLengths();
  void ShowBuffer();
  void RestoreCommitted();
  void ReplaceBuffer(const std::u16string& text);
  void Wipe(std::u16string& text);
  bool TypeCharacter(ActionCode action, char16_t ch);
  bool Character(ActionCode action);
  bool PlusMinus(ActionCode action);
  bool EnterPath();
  void CommitEdit();
  bool IsValueInRange(uint64_t value) const;
  uint64_t StepValue(uint64_t value, ActionCode action) const;
  bool SnapToStep(uint64_t& value) const;
  std::optional<uint64_t> ParseBuffer() const;
  std::u16string Format(uint64_t value) const;
  void ReportEvent(uint32_t code, const void* data);

  std::u16string committed_;
  char16_t mask_ = kDefaultMask;
  std::optional<std::u16string> buffer_;  // at most max_length_ characters
  uint16_t min_length_ = 0, max_length_ = 0;
  DisplayFlag display_ = DisplayFlag::Signed;
  CTextLabel* label_;  // lives as long as the client widget
  AutoCommit auto_commit_ = AutoCommit::Off;
  Edited edited_ = Edited::No;
  uint32_t owner_item_type_ = 0;
};

}  // namespace gui
