/*
 * Builds and prunes a tree of item nodes, taking widgets off the screen before their nodes go.
 */
#include "frontend/item_tree.h"

namespace frontend {

GuiItemNode::~GuiItemNode() { DetachWidgets(); }

GuiItemNode* GuiItemNode::AddChild(const LayoutRow& row, GuiItemRecord record) {
  // Nodes live on the heap, so returned pointers survive the vector's growth; `row` is kept by
  // reference and must outlive the node.
  children_.push_back(std::make_unique<GuiItemNode>(row, record));
  return children_.back().get();
}

void GuiItemNode::RemoveChild(GuiItemNode* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it)
    if (it->get() == child) {
      children_.erase(it);
      return;
    }
}

void GuiItemNode::DetachWidgets() {
  for (auto& child : children_) child->DetachWidgets();
  if (widget_ && widget_->parent()) widget_->RemoveFromParent();
  widget_.Reset();
}

}  // namespace frontend
