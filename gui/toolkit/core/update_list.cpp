#include "gui/toolkit/core/update_list.h"

namespace gui {

CUpdateNode::CUpdateNode(CUpdateList* list) {
  if (list) list->Link(this);
}

CUpdateNode::~CUpdateNode() {
  if (list_) list_->Unlink(this);
}

void CUpdateNode::Mark() {
  marked_ = true;
  if (list_) list_->pending_ = true;
}

CUpdateList::~CUpdateList() {
  // Nodes that outlive the list simply stop being run.
  while (head_) Unlink(head_);
}

void CUpdateList::Link(CUpdateNode* node) {
  node->list_ = this;
  node->next_ = head_;
  if (head_) head_->previous_ = node;
  head_ = node;
}

void CUpdateList::Unlink(CUpdateNode* node) {
  if (node->previous_) node->previous_->next_ = node->next_;
  if (node->next_) node->next_->previous_ = node->previous_;
  if (head_ == node) head_ = node->next_;
  node->previous_ = node->next_ = nullptr;
  node->list_ = nullptr;
}

size_t CUpdateList::size() const {
  size_t n = 0;
  for (CUpdateNode* node = head_; node; node = node->next_) n++;
  return n;
}

void CUpdateList::Run() {
  while (pending_) {
    pending_ = false;
    // A node's work may destroy nodes, this one included: hold the current and the next one.
    CRefPtr<CUpdateNode> node(head_);
    while (node) {
      CRefPtr<CUpdateNode> next(node->next_);
      if (node->marked_ && node->list_ == this) {
        node->marked_ = false;
        node->Run();
      }
      node = next;
    }
  }
}

}  // namespace gui
