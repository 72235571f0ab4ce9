// The list, tree and placement layouts.
#include <gtest/gtest.h>

#include <vector>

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

// A removed child leaves no gap: the layout runs once the child is out.
TEST_F(LayoutTest, RemovedChildTakesNoRoom) {
  CWidget* box = new CWidget(content());
  CRefPtr<CListLayout> list = new CListLayout;
  list->SetStartOffset(10);
  box->SetLayout(list.get());
  CWidget* a = Child(box, 50, 20);
  CWidget* b = Child(box, 50, 20);
  CWidget* c = Child(box, 50, 20);
  box->RemoveChild(b);
  EXPECT_EQ(a->top(), 10);
  EXPECT_EQ(c->top(), 30);

  CWidget* node = new CWidget(content());
  CRefPtr<CTreeLayout> tree = new CTreeLayout;
  node->SetLayout(tree.get());
  CWidget* only = Child(node, 100, 23);
  node->RemoveChild(only);
  EXPECT_EQ(tree->extent(), 0);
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

// Children placed around fixed ones, from either corner; `fixed` are {x, y, w, h}, `placed` {w, h} with the
// place each must land on.
TEST_F(LayoutTest, PlacementFindsTheFirstFreePlace) {
  struct Box {
    int32_t x, y, w, h;
  };
  struct Case {
    const char* what;
    PlacementOrigin origin;
    int32_t width, height, gap_x, gap_y;
    std::vector<Box> fixed, placed;  // placed: {expected x, expected y, w, h}
  };
  // Two tall obstacles and a column of short ones: every row takes three steps before it wraps.
  std::vector<Box> crowded = {{0, 0, 20, 100}, {20, 0, 20, 100}};
  for (int32_t i = 0; i < 6; i++) crowded.push_back({60, 10 * i, 50, 10});
  // More fixed children than the 200 that a row is made for: the last of them still keeps its place.
  std::vector<Box> many;
  for (int32_t i = 0; i < 201; i++) many.push_back({10 * i, 0, 10, 10});
  const Case cases[] = {
      {"bottom-right, free", PlacementOrigin::BottomRight, 300, 100, 0, 0, {}, {{240, 80, 50, 20}}},
      {"bottom-right, left of an obstacle",
       PlacementOrigin::BottomRight,
       300,
       100,
       0,
       0,
       {{200, 70, 100, 30}},
       {{135, 80, 50, 20}}},
      {"many rows of obstacles", PlacementOrigin::TopLeft, 300, 200, 0, 0, crowded, {{40, 60, 200, 5}}},
      {"201 obstacles in a row", PlacementOrigin::TopLeft, 3000, 20, 0, 0, many, {{2010, 0, 10, 10}}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    CWidget* row = new CWidget(content());
    row->SetSize(t.width, t.height);
    CRefPtr<CPlacementLayout> place = new CPlacementLayout;
    place->SetOrigin(t.origin);
    place->SetHorizontalGap(t.gap_x);
    place->SetVerticalGap(t.gap_y);
    row->SetLayout(place.get());
    for (const Box& f : t.fixed) {
      CWidget* w = new CWidget(row);
      w->SetNoParentRelayout(true);
      w->SetPosition(f.x, f.y);
      w->SetSize(f.w, f.h);
      row->ChildAdded(w);
    }
    std::vector<CWidget*> children;
    for (const Box& p : t.placed) children.push_back(Child(row, p.w, p.h));
    for (size_t i = 0; i < children.size(); i++) {
      EXPECT_EQ(children[i]->left(), t.placed[i].x);
      EXPECT_EQ(children[i]->top(), t.placed[i].y);
    }
    row->RemoveFromParent();
  }
}

// A layout that recorded no child leaves the order alone; one that recorded more than 200 keeps them all.
TEST_F(LayoutTest, RestoreOrderOfNoneAndOfMany) {
  CWidget* bare = new CWidget(content());
  CRefPtr<CListLayout> unused = new CListLayout;
  CWidget* x = new CWidget(bare);
  CWidget* y = new CWidget(bare);
  bare->SetLayout(unused.get());
  x->BringToFront();
  unused->RestoreOrder(*bare);
  EXPECT_EQ(bare->children()[0].get(), y);
  EXPECT_EQ(bare->children()[1].get(), x);

  CWidget* box = new CWidget(content());
  CRefPtr<CListLayout> list = new CListLayout;
  box->SetLayout(list.get());
  std::vector<CWidget*> added;
  for (int i = 0; i < 201; i++) added.push_back(Child(box, 10, 1));
  added.front()->BringToFront();
  list->RestoreOrder(*box);
  ASSERT_EQ(box->children().size(), added.size());
  for (size_t i = 0; i < added.size(); i++) EXPECT_EQ(box->children()[i].get(), added[i]) << i;
  EXPECT_EQ(added.back()->top(), 200);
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
