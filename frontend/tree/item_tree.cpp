/*
 * Maintains the links of the item tree, searches it, and stores the attribute values that each
 * node carries. Every insertion goes through InsertChildNodeAfter, which sets the owning and the
 * back links together; RemoveChildNode undoes them and hands ownership back. The searches share
 * one pre-order walk over the same links.
 */
#include "frontend/tree/item_tree.h"

#include <algorithm>

#include "frontend/tree/item_event_handler.h"

namespace frontend {

void AttributeList::Append(uint32_t code, std::span<const uint8_t> value) {
  // The size is cut before it is narrowed to 16 bits, so a 20-byte value is stored with length 16.
  Stored entry{code, uint16_t(std::min(value.size(), kMostValueBytes)), {}};
  std::copy_n(value.begin(), entry.length, entry.bytes.begin());
  stored_.push_back(entry);
  Reindex();
}

void AttributeList::Clear() {
  stored_.clear();
  entries_.clear();
}

const gui::AttributeEntry* AttributeList::Find(uint32_t code) const {
  // Runs backwards so that a later entry overrides an earlier one; the test comes before the
  // decrement, so an empty list ends at once.
  for (size_t i = entries_.size(); i-- > 0;)
    if (entries_[i].id == code) return &entries_[i];
  return nullptr;
}

// The entries point into the stored values, which move when the list grows.
void AttributeList::Reindex() {
  entries_.clear();
  entries_.reserve(stored_.size());
  for (const Stored& entry : stored_) entries_.push_back({entry.code, {entry.bytes.data(), entry.length}});
}

// The children go after this body, as members, so the recursion is only as deep as the tree has
// levels.
GuiItemNode::~GuiItemNode() {
  // A node that goes takes its widget off the screen, so that no control reports for a freed record.
  if (gui::CContainer* own = container.get(); own && own->widget() && own->widget()->parent())
    own->widget()->RemoveFromParent();
  // A tree that goes is no longer heard: the handler never looks into a freed tree for a late report.
  if (!parent_) CurrentItemEvents().UnregisterTree(this);
  // Siblings are freed one after another, not by a recursion as deep as the list is long.
  std::unique_ptr<GuiItemNode> next = std::move(next_);
  while (next) next = std::move(next->next_);
}

GuiItemNode* GuiItemNode::last_child() const {
  // No tail pointer is kept, so each append walks all the children.
  GuiItemNode* child = first_child_.get();
  while (child && child->next_) child = child->next_.get();
  return child;
}

size_t GuiItemNode::child_count() const {
  size_t count = 0;
  for (GuiItemNode* child = first_child_.get(); child; child = child->next_.get()) count++;
  return count;
}

gui::CControlContainer* GuiItemNode::control() const {
  gui::CContainer* own = container.get();
  return own ? own->AsControl() : nullptr;
}

void AppendChildNode(GuiItemNode& parent, std::unique_ptr<GuiItemNode> node) {
  InsertChildNodeAfter(parent, parent.last_child(), std::move(node));
}

// `after` must be null or a child of `parent`; this is not checked.
void InsertChildNodeAfter(GuiItemNode& parent, GuiItemNode* after, std::unique_ptr<GuiItemNode> node) {
  if (!node) return;
  node->parent_ = &parent;
  node->previous_ = after;
  std::unique_ptr<GuiItemNode>& slot = after ? after->next_ : parent.first_child_;
  // The rest of the chain moves into the node first; otherwise filling the slot would free it.
  // Inserting B after A in A, C gives B the link to C, then A the link to B.
  node->next_ = std::move(slot);
  if (node->next_) node->next_->previous_ = node.get();
  slot = std::move(node);
}

std::unique_ptr<GuiItemNode> RemoveChildNode(GuiItemNode& parent, GuiItemNode* node) {
  // Pointing at the owning link lets the first child and later ones be unlinked the same way.
  std::unique_ptr<GuiItemNode>* slot = &parent.first_child_;
  while (*slot && slot->get() != node) slot = &(*slot)->next_;
  if (!*slot) return nullptr;
  std::unique_ptr<GuiItemNode> removed = std::move(*slot);
  *slot = std::move(removed->next_);
  if (*slot) (*slot)->previous_ = removed->previous_;
  // Without a parent the node counts as a root, also for its destructor.
  removed->parent_ = nullptr;
  removed->previous_ = nullptr;
  return removed;
}

namespace {

// Searches `node`, its later siblings and all below them. Callers therefore test their start node
// themselves and pass its first child, or its siblings would be searched too.
template <typename Match>
GuiItemNode* FindInPreOrder(GuiItemNode* node, Match&& match) {
  for (; node; node = node->next()) {
    if (match(*node)) return node;
    if (GuiItemNode* found = FindInPreOrder(node->first_child(), match)) return found;
  }
  return nullptr;
}

}  // namespace

GuiItemNode* FindItemNode(GuiItemNode* node, uint32_t key) {
  if (!node) return nullptr;
  return FindInPreOrder(node->first_child(), [key](const GuiItemNode& n) { return n.set_key == key; });
}

GuiItemNode* FindNodeByRecord(const GuiItemRecord* record, GuiItemNode* node) {
  if (!node || !record) return nullptr;
  if (node->record.get() == record) return node;
  return FindInPreOrder(node->first_child(),
                        [record](const GuiItemNode& n) { return n.record.get() == record; });
}

GuiItemNode* FindNodeById(GuiItemNode* node, uint32_t id) {
  if (!node) return nullptr;
  if (node->id == id) return node;
  return FindInPreOrder(node->first_child(), [id](const GuiItemNode& n) { return n.id == id; });
}

}  // namespace frontend
