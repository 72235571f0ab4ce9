// CTreeNodeContainer: one node of an expandable tree: a 23-pixel header with its caption, and below it,
// indented, the child nodes, shown while the node is expanded. Up and Down walk the visible nodes depth
// first; Left and Right collapse and expand; Enter activates.
#pragma once
#include <string_view>

#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/layout/list_layout.h"
#include "gui/toolkit/text/text_label.h"

namespace gui {

class CTreeNodeContainer : public CControlContainer {
 public:
  static const ContainerKind kKind;
  static constexpr int32_t kHeaderHeight = 23, kExpandZone = 20, kActivateZone = 23;
  static constexpr uint32_t kActivateEvent = 9;

  explicit CTreeNodeContainer(CWidget* parent, float vertical_scale = 1.0f);

  // The widget the child nodes go into (after the caption).
  CWidget* content() const { return content_.get(); }
  CTextLabel* caption() const { return caption_.get(); }
  void SetCaption(std::u16string_view text);
  void SetExpandable(bool expandable) { expandable_ = expandable; }
  bool expanded() const { return expanded_; }
  bool hidden() const { return hidden_; }
  void Expand();
  void Collapse();
  void SetState(ControlState state) override;
  // The nodes before and after this one in depth-first order among the visible ones.
  CWidget* PreviousNode();
  CWidget* NextNode();

  void Draw(cairo_t* canvas) override;
  void OnClick(const PointerArgs& at) override;
  bool OnKey(ActionCode action) override;
  void OnFocusIn() override;
  void OnFocusOut() override;
  void OnMessage(uint32_t code) override;
  void OnWidthChanged() override;

 protected:
  ~CTreeNodeContainer() override = default;

 private:
  static CTreeNodeContainer* NodeOf(CWidget* widget);
  CTreeNodeContainer* EnclosingNode() const;
  void ShowChildren(bool show);
  void Activate();
  void Resize();

  CWeakPtr<CWidget> content_;
  CWeakPtr<CTextLabel> caption_;
  CRefPtr<CTreeLayout> layout_;
  bool expandable_ = false, expanded_ = false, hidden_ = false;
};

}  // namespace gui
