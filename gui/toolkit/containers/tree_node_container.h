// CTreeNodeContainer: one node of an expandable tree: a 23-pixel header with its caption, and below it,
// indented, the child nodes, shown while the node is expanded. Up and Down walk the visible nodes depth
// first; Left and Right collapse and expand; Enter activates. A node that takes the focus tells its owner, so
// that the item's help can follow the focus.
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
  // What the activation event carries: 0 when the node is activated, kHelpReport when it took the focus.
  static constexpr uint32_t kActivateReport = 0, kHelpReport = 3;
  static constexpr uint32_t kExpandableAttribute = 348, kExpandedIcon = 599, kCollapsedIcon = 600,
                            kSpareIcon = 601, kHoverIcon = 602, kHoverZoneIcon = 603;
  // The small icons sit on the header's middle line; the hover icon 5 pixels in from the right edge, over
  // a zone of its own.
  static constexpr int32_t kIconLine = 11, kIconRightInset = 5, kZoneLeftFromRight = 15, kZoneTop = 7,
                           kZoneBottom = 21;

  explicit CTreeNodeContainer(CWidget* parent, float vertical_scale = 1.0f, float horizontal_scale = 1.0f);

  // The widget the child nodes go into (after the caption).
  CWidget* content() const { return content_.get(); }
  CWidget* ChildHost() const override { return content(); }
  CTextLabel* caption() const { return caption_.get(); }
  void SetCaption(std::u16string_view text);
  void SetExpandable(bool expandable) { expandable_ = expandable; }
  bool expanded() const { return expanded_; }
  bool hidden() const { return hidden_; }
  const CTreeLayout& layout() const { return *layout_; }
  void Expand();
  void Collapse();
  void SetState(ControlState state) override;
  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void SetValue(std::vector<uint8_t> value) override;
  void SetIcons(uint16_t collapsed, uint16_t expanded, uint16_t hover, uint16_t hover_in_zone) {
    collapsed_icon_ = collapsed, expanded_icon_ = expanded, hover_icon_ = hover, zone_icon_ = hover_in_zone;
  }
  bool in_zone() const { return in_zone_; }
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
  void OnEnter(const PointerArgs& at) override;
  void OnLeave(const PointerArgs& at) override;

 protected:
  ~CTreeNodeContainer() override = default;

 private:
  static CTreeNodeContainer* NodeOf(CWidget* widget);
  CTreeNodeContainer* EnclosingNode() const;
  void ShowChildren(bool show);
  void Activate();
  void Resize();
  bool InZone(const PointerArgs& at) const;
  void DrawIcon(cairo_t* canvas, uint16_t id, int32_t right_x);
  // The vertical list the tree sits in, with its view and content, or null.
  class CVerticalListContainer* EnclosingList() const;
  void KeepHeaderInView();
  void PageUp();
  void PageDown();

  float horizontal_scale_, vertical_scale_;
  CWeakPtr<CWidget> content_;
  CWeakPtr<CTextLabel> caption_;
  CRefPtr<CTreeLayout> layout_;
  int32_t last_content_height_ = CTreeLayout::kNotLaidOut;
  bool expandable_ = false, expanded_ = false, hidden_ = false, in_zone_ = false;
  uint16_t collapsed_icon_ = 0, expanded_icon_ = 0, spare_icon_ = 0, hover_icon_ = 0, zone_icon_ = 0;
};

}  // namespace gui
