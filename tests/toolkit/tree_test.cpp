// A tree of nodes driven by keys and clicks: Right expands, Down walks into the children (indented), Up walks
// back, Left collapses, Enter activates.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "gui/toolkit/containers/tree_node_container.h"
#include "gui/toolkit/containers/vertical_list_container.h"
#include "gui/toolkit/image/image_cache.h"
#include "platform/uefi/simple_text.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {
namespace {

// What the nodes report: activations (event 9 with 0) apart from the focus's help reports (9 with 3).
struct Owner : IControlOwner {
  void OnControlEvent(uint64_t value, uint32_t code, const void* data) override {
    uint32_t report = 0;
    if (data) std::memcpy(&report, data, sizeof(report));
    if (code == CTreeNodeContainer::kActivateEvent && report == CTreeNodeContainer::kHelpReport)
      help.push_back(value);
    else
      events.push_back({value, code});
  }
  std::vector<std::pair<uint64_t, uint32_t>> events;
  std::vector<uint64_t> help;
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
  // Every node that took the focus asked for its help, in the order the focus went.
  EXPECT_EQ(owner.help, (std::vector<uint64_t>{1, 2, 4, 5, 4, 2, 1}));
}

// Collapsing a node hides its children and leaves their own states: expanded again, the tree opens as it
// was left. Each node is as tall as its layout's extent (margins included) and one indent narrower than
// its parent, the top level too; the layout of each node on the focus path records the focused child.
TEST_F(TreeTest, CollapseKeepsTheSubtreeAndTheLayoutRecordsExtentAndFocus) {
  constexpr int32_t kHeader = CTreeNodeContainer::kHeaderHeight;
  EXPECT_EQ(root->client()->width(), content()->width() - CTreeNodeContainer::kExpandZone);
  EXPECT_EQ(first->client()->width(), root->content()->width() - CTreeNodeContainer::kExpandZone);
  Key(efi::scan::kRight);
  Key(efi::scan::kDown);
  Key(efi::scan::kRight);
  ASSERT_TRUE(first->expanded());
  EXPECT_EQ(root->widget()->height(), 4 * kHeader);
  Key(efi::scan::kDown);
  ASSERT_EQ(Focused(), grandchild->widget());
  // The caption comes before the layout: the order lists hold the child nodes alone.
  EXPECT_EQ(first->layout().focused_child(), 0);
  EXPECT_EQ(root->layout().focused_child(), 0);
  Key(efi::scan::kDown);
  ASSERT_EQ(Focused(), second->widget());
  EXPECT_EQ(root->layout().focused_child(), 1);
  EXPECT_EQ(first->layout().focused_child(), 0);

  context->focus().SetFocus(root->widget());
  Key(efi::scan::kLeft);
  EXPECT_EQ(root->widget()->height(), kHeader);
  EXPECT_TRUE(first->expanded());
  Key(efi::scan::kRight);
  EXPECT_TRUE(grandchild->widget()->visible());
  EXPECT_EQ(root->widget()->height(), 4 * kHeader);

  // A start y of 5 (attribute 343) stands above the header and again below the last child.
  const std::vector<uint8_t> five{5, 0, 0, 0};
  const AttributeEntry margin[] = {{343, five}};
  second->ApplyAttributes(margin);
  Passes(1);
  EXPECT_EQ(second->widget()->height(), kHeader + 2 * 5);
  EXPECT_EQ(root->widget()->height(), 4 * kHeader + 2 * 5);
}

// A node's state set again while it is open clears its expanded flag but leaves its children shown; Left
// still closes it.
TEST_F(TreeTest, LeftClosesANodeWhoseStateWasSetWhileOpen) {
  Key(efi::scan::kRight);
  ASSERT_TRUE(first->widget()->visible());
  root->SetState(ControlState::Normal);
  Passes(1);
  ASSERT_TRUE(first->widget()->visible());
  Key(efi::scan::kLeft);
  EXPECT_FALSE(first->widget()->visible());
  EXPECT_EQ(root->widget()->height(), CTreeNodeContainer::kHeaderHeight);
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
  // The activation zone: the header's last 23 pixels, the header one indent narrower than the tree's column.
  const int32_t zone = root->client()->width() - 10;
  pointer.Left(zone, 10);
  pointer.Move(zone, 10);
  Passes(3);
  ASSERT_EQ(owner.events.size(), 1u);
}

struct IconSource : IImageSource {
  std::vector<uint8_t> ReadFile(std::string_view) override { return {}; }
  std::vector<uint8_t> ReadVolumeFile(const efi::Guid&) override { return {}; }
  std::vector<uint8_t> ReadResource(const efi::Guid&, uint16_t id) override { return icons[id]; }
  std::map<uint16_t, std::vector<uint8_t>> icons;
};

// A tree in a list, as the factory builds it: expandable and its icons come from the attributes, the
// expand icon shows the state at the header's left, each level is narrower by one indent, a focused node
// keeps its header in the view and page keys walk the nodes a page at a time.
using TreeInListTest = Session;

TEST_F(TreeInListTest, AttributesIconsAndPages) {
  constexpr uint16_t kCollapsedId = 7, kExpandedId = 8;
  constexpr uint32_t kCollapsedColour = 0xFFFF0000, kExpandedColour = 0xFF00FF00;
  constexpr int32_t kView = 100, kWidth = 200, kNodes = 12;
  IconSource icons;
  icons.icons[kCollapsedId] = Png(10, 10, kCollapsedColour);
  icons.icons[kExpandedId] = Png(10, 10, kExpandedColour);
  context->SetImageSource(&icons);
  auto* list = new CVerticalListContainer(content());
  list->widget()->SetSize(kWidth, kView);
  const std::vector<uint8_t> on{1}, collapsed{kCollapsedId, 0}, expanded{kExpandedId, 0};
  const AttributeEntry parent_attributes[] = {{CTreeNodeContainer::kExpandableAttribute, on},
                                              {CTreeNodeContainer::kCollapsedIcon, collapsed},
                                              {CTreeNodeContainer::kExpandedIcon, expanded}};
  auto make = [&](CWidget* parent) {
    auto* node = new CTreeNodeContainer(parent);
    node->widget()->SetWidth(kWidth);
    node->Enable(true);
    node->widget()->SetFocusCandidate(true);
    node->SetState(ControlState::Normal);
    node->RegisterFocus();
    return node;
  };
  CTreeNodeContainer* top = make(list->content());
  top->ApplyAttributes(parent_attributes);
  std::vector<CTreeNodeContainer*> nodes{top};
  for (int i = 1; i < kNodes; i++) nodes.push_back(make(top->content()));
  context->focus().SetFocus(top->widget());
  Passes(2);
  EXPECT_EQ(display.Pixel(3, CTreeNodeContainer::kIconLine), kCollapsedColour);
  keys.Press(efi::scan::kRight);
  Passes(2);
  ASSERT_TRUE(top->expanded());
  EXPECT_EQ(display.Pixel(3, CTreeNodeContainer::kIconLine), kExpandedColour);
  display.SavePng("toolkit_tree.png");
  EXPECT_EQ(nodes[1]->client()->width(), top->content()->width() - CTreeNodeContainer::kExpandZone);
  // Down onto the fifth node, whose header is below the view: it is pulled up to the view's bottom.
  for (int i = 0; i < 4; i++) keys.Press(efi::scan::kDown), Passes(1);
  ASSERT_EQ(context->focus().current(), nodes[4]->widget());
  EXPECT_EQ(nodes[4]->widget()->AbsoluteY() + CTreeNodeContainer::kHeaderHeight,
            list->client()->AbsoluteY() + kView);
  int32_t before = list->content()->top();
  keys.Press(efi::scan::kPageDown);
  Passes(2);
  EXPECT_LE(list->content()->top(), before - kView);
  int32_t paged = list->content()->top();
  EXPECT_NE(context->focus().current(), nodes[4]->widget());
  keys.Press(efi::scan::kPageUp);
  Passes(2);
  EXPECT_GE(list->content()->top(), paged + kView);
  context->SetImageSource(nullptr);
  context->ReleaseTrees();
}

// A node that pulls its header into the view moves the list at once and records that move as the list's
// scroll: a scroll the list still runs ends where the node put it, not where the list was.
TEST_F(TreeInListTest, AHeaderPulledIntoViewIsTheListsScrollRecord) {
  constexpr int32_t kView = 100, kWidth = 200, kNodes = 8;
  auto* list = new CVerticalListContainer(content());
  list->widget()->SetSize(kWidth, kView);
  std::vector<CTreeNodeContainer*> nodes;
  for (int i = 0; i < kNodes; i++) {
    auto* node = new CTreeNodeContainer(list->content());
    node->widget()->SetWidth(kWidth);
    node->Enable(true);
    node->widget()->SetFocusCandidate(true);
    node->SetState(ControlState::Normal);
    node->RegisterFocus();
    nodes.push_back(node);
  }
  Passes(2);
  EXPECT_EQ(nodes[0]->client()->width(), list->content()->width() - CTreeNodeContainer::kExpandZone);
  list->AnimateScrollToChild(list->content(), nodes[0]->widget(), list->client(), 0, ScrollAxis::Vertical,
                             ScrollAlign::Start);
  context->focus().SetFocus(nodes[6]->widget());
  int32_t pulled = list->content()->top();
  ASSERT_LT(pulled, 0);
  EXPECT_EQ(nodes[6]->widget()->AbsoluteY() + CTreeNodeContainer::kHeaderHeight,
            list->client()->AbsoluteY() + kView);
  list->OnAnimationStep(0, 1.0);
  EXPECT_EQ(list->content()->top(), pulled);
  context->ReleaseTrees();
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
