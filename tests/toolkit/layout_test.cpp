// The list, tree and placement layouts.
#include <gtest/gtest.h>

#include "gui/toolkit/layout/list_layout.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {
namespace {

using LayoutTest = Session;

CWidget* Child(CWidget* parent, int32_t w, int32_t h) {
  CWidget* c = new CWidget(parent);
  c->SetSize(w, h);
  parent->ChildAdded(c);
  return c;
}

TEST_F(LayoutTest, ListSkipsHiddenAndFixedChildren) {
  CWidget* box = new CWidget(content());
  CRefPtr<CListLayout> list = new CListLayout;
  list->SetStartOffset(10);
  list->SetSpacing(5);
  box->SetLayout(list.get());
  CWidget* a = Child(box, 50, 20);
  CWidget* hidden = Child(box, 50, 20);
  hidden->SetVisible(false);
  hidden->SetTop(300);
  CWidget* b = Child(box, 50, 20);
  CWidget* fixed = Child(box, 50, 20);
  fixed->SetNoParentRelayout(true);
  fixed->SetTop(200);
  CWidget* c = Child(box, 50, 20);
  box->Relayout();
  EXPECT_EQ(a->top(), 10);
  EXPECT_EQ(b->top(), 35);
  EXPECT_EQ(c->top(), 60);
  EXPECT_EQ(hidden->top(), 300);
  EXPECT_EQ(fixed->top(), 200);
}

TEST_F(LayoutTest, TreeIndentsAndMeasures) {
  CWidget* node = new CWidget(content());
  CRefPtr<CTreeLayout> tree = new CTreeLayout;
  tree->SetStartY(4);
  node->SetLayout(tree.get());
  EXPECT_EQ(tree->extent(), 0);
  CWidget* a = Child(node, 100, 23);
  CWidget* b = Child(node, 100, 23);
  EXPECT_EQ(a->left(), CTreeLayout::kIndent);
  EXPECT_EQ(b->top(), 27);
  EXPECT_EQ(tree->extent(), 54);
}

TEST_F(LayoutTest, PlacementWrapsAroundFixedChildren) {
  CWidget* row = new CWidget(content());
  row->SetSize(300, 100);
  CRefPtr<CPlacementLayout> place = new CPlacementLayout;
  place->SetHorizontalGap(8);
  place->SetVerticalGap(4);
  row->SetLayout(place.get());
  CWidget* fixed = new CWidget(row);
  fixed->SetNoParentRelayout(true);
  fixed->SetSize(100, 20);
  row->ChildAdded(fixed);
  CWidget* first = Child(row, 150, 20);
  CWidget* second = Child(row, 150, 20);
  EXPECT_EQ(first->left(), 108);
  EXPECT_EQ(second->left(), 0);
  EXPECT_EQ(second->top(), 24);
}

// A child brought to the front goes back to its place; removed children leave the order, and children the
// layout never recorded stay where they are.
TEST_F(LayoutTest, RestoreOrderDropsRemovedAndKeepsUnrecordedChildren) {
  CWidget* box = new CWidget(content());
  CRefPtr<CListLayout> list = new CListLayout;
  box->SetLayout(list.get());
  CWidget* caption = new CWidget(box);  // appended without telling the layout
  caption->SetNoParentRelayout(true);
  CWidget* a = Child(box, 10, 10);
  CWidget* b = Child(box, 10, 10);
  CWidget* c = Child(box, 10, 10);
  a->BringToFront();
  box->RemoveChild(b);
  list->RestoreOrder(*box);
  ASSERT_EQ(box->children().size(), 3u);
  EXPECT_EQ(box->children()[0].get(), caption);
  EXPECT_EQ(box->children()[1].get(), a);
  EXPECT_EQ(box->children()[2].get(), c);
  EXPECT_EQ(c->top(), 10);
}

}  // namespace
}  // namespace gui::test
