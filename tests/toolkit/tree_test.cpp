// A tree of nodes driven by keys and clicks: Right expands, Down walks into the children (indented), Up walks
// back, Left collapses, Enter activates.
#include <gtest/gtest.h>

#include "gui/toolkit/containers/tree_node_container.h"
#include "platform/uefi/simple_text.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {
namespace {

struct Owner : IControlOwner {
  void OnControlEvent(uint64_t value, uint32_t code, const void*) override {
    events.push_back({value, code});
  }
  std::vector<std::pair<uint64_t, uint32_t>> events;
};

class TreeTest : public Session {
 protected:
  CTreeNodeContainer* Node(CWidget* parent, uint64_t owner_value, bool expandable) {
    auto* node = new CTreeNodeContainer(parent);
    node->widget()->SetWidth(parent->width() > 0 ? parent->width() : 300);
    node->SetExpandable(expandable);
    node->SetOwner(&owner);
    node->SetOwnerValue(owner_value);
    node->Enable(true);
    node->widget()->SetFocusCandidate(true);
    node->SetState(ControlState::Normal);
    node->RegisterFocus();
    return node;
  }
  void SetUp() override {
    root = Node(content(), 1, true);
    first = Node(root->content(), 2, true);
    grandchild = Node(first->content(), 3, false);
    second = Node(root->content(), 4, false);
    after = Node(content(), 5, false);
    after->widget()->SetTop(200);
    context->focus().SetFocus(root->widget());
    Passes(1);
  }
  void TearDown() override { context->ReleaseTrees(); }
  void Key(uint16_t scan, char16_t c = 0) {
    keys.Press(scan, c);
    Passes(1);
  }
  CWidget* Focused() { return context->focus().current(); }

  Owner owner;
  CTreeNodeContainer *root = nullptr, *first = nullptr, *grandchild = nullptr, *second = nullptr,
                     *after = nullptr;
};

TEST_F(TreeTest, KeysWalkExpandAndCollapse) {
  EXPECT_FALSE(first->widget()->visible());
  EXPECT_EQ(root->widget()->height(), CTreeNodeContainer::kHeaderHeight);
  Key(efi::scan::kRight);
  EXPECT_TRUE(root->expanded());
  EXPECT_TRUE(first->widget()->visible());
  EXPECT_EQ(first->widget()->left(), CTreeLayout::kIndent);
  EXPECT_EQ(root->widget()->height(), 3 * CTreeNodeContainer::kHeaderHeight);
  Key(efi::scan::kDown);
  EXPECT_EQ(Focused(), first->widget());
  Key(efi::scan::kDown);  // the first child is collapsed: on to its sibling
  EXPECT_EQ(Focused(), second->widget());
  Key(efi::scan::kDown);  // the end of the subtree: on to the next top-level node
  EXPECT_EQ(Focused(), after->widget());
  Key(efi::scan::kUp);  // back onto the expanded root: its deepest last shown node
  EXPECT_EQ(Focused(), second->widget());
  Key(efi::scan::kUp);
  Key(efi::scan::kUp);
  EXPECT_EQ(Focused(), root->widget());
  Key(efi::scan::kLeft);
  EXPECT_FALSE(root->expanded());
  EXPECT_FALSE(first->widget()->visible());
  EXPECT_EQ(root->widget()->height(), CTreeNodeContainer::kHeaderHeight);
  Key(0, u'\r');
  ASSERT_EQ(owner.events.size(), 1u);
  EXPECT_EQ(owner.events[0], (std::pair<uint64_t, uint32_t>{1, CTreeNodeContainer::kActivateEvent}));
}

TEST_F(TreeTest, ClicksOnTheLeftToggleAndOnTheRightActivate) {
  pointer.Left(20, 10);
  pointer.Move(20, 10);
  Passes(3);
  EXPECT_TRUE(root->expanded());
  pointer.Left(21, 10);
  pointer.Move(21, 10);
  Passes(3);
  EXPECT_TRUE(root->expanded());
  EXPECT_TRUE(owner.events.empty());
  pointer.Left(310, 10);  // the activation zone: the header's last 23 pixels
  pointer.Move(310, 10);
  Passes(3);
  ASSERT_EQ(owner.events.size(), 1u);
}

// A node removed while focused, with its subtree: the walk goes on from what is left.
TEST_F(TreeTest, FocusedNodeRemoved) {
  Key(efi::scan::kRight);
  Key(efi::scan::kDown);
  first->widget()->RemoveFromParent();
  Key(efi::scan::kDown);
  Key(efi::scan::kUp);
  Passes(2);
}

}  // namespace
}  // namespace gui::test
