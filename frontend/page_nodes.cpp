/*
 * Manages page nodes and the widgets they refer to, from adding a child to detaching a whole
 * subtree.
 */
#include "frontend/page_nodes.h"

namespace frontend {

PageItemNode::~PageItemNode() { DetachWidgets(); }

PageItemNode* PageItemNode::AddChild(const PageNodeRow& row, PageItemRecord record) {
  children_.push_back(std::make_unique<PageItemNode>(row, record));
  return children_.back().get();
}

void PageItemNode::RemoveChild(PageItemNode* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it)
    if (it->get() == child) {
      children_.erase(it);
      return;
    }
}

// Works from the leaves up; dropping each reference makes a repeated call, as from the children's
// own destructors, harmless.
void PageItemNode::DetachWidgets() {
  for (auto& child : children_) child->DetachWidgets();
  if (widget_ && widget_->parent()) widget_->RemoveFromParent();
  widget_.Reset();
}

}  // namespace frontend
