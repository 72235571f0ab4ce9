// CCaptionContainer: a text item: captions, labels, help texts, links to sub-pages. It shows its value's text
// in a label, colours text and background by look, may size itself to the text and reports a click.
#pragma once
#include <string>

#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/text/text_label.h"

namespace gui {

class CCaptionContainer : public CControlContainer {
 public:
  static constexpr double kTextSize = 20.0;
  static constexpr int32_t kLabelWidth = 300;
  static constexpr uint32_t kLabelForeground = 0xFF404040;
  static constexpr uint32_t kVerticalAlignment = 328, kNominalHeight = 402;

  explicit CCaptionContainer(CWidget* parent);

  CTextLabel* label() const { return label_; }
  CTextLabel* TextLabel() const override { return label_; }
  const std::u16string& text() const { return text_; }

  // Sizes the caption to its label when the label sizes itself to the text.
  void FitToLabel();

  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void SetValue(std::vector<uint8_t> value) override;
  void SetState(ControlState state) override;
  void UpdateStateLook() override;
  void OnClick(const PointerArgs& at) override;
  void OnEnter(const PointerArgs& at) override;
  void OnLeave(const PointerArgs& at) override;
  void OnFocusIn() override;
  void OnFocusOut() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 protected:
  ~CCaptionContainer() override = default;
  bool Inert() const { return state() != ControlState::Normal; }

 private:
  std::u16string text_;
  CTextLabel* label_;  // lives as long as the client widget
  int32_t nominal_height_ = 0;
};

}  // namespace gui
