// A setup page row: its highlight follows hover and focus, its owner hears focus entering and leaving, and
// its placement mode decides who takes Left, Right and Tab.
#include <gtest/gtest.h>

#include "gui/toolkit/containers/control_row_container.h"
#include "gui/toolkit/containers/page_container.h"
#include "gui/toolkit/containers/vertical_list_container.h"
#include "platform/uefi/simple_text.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {
namespace {

constexpr uint32_t kFocused = 0xFF3050A0, kHover = 0xFF202840;

struct Owner : IControlOwner {
  void OnControlEvent(uint64_t, uint32_t code, const void* data) override {
    events.push_back(data ? 100 + *static_cast<const uint32_t*>(data) : code);
  }
  std::vector<uint32_t> events;
};

class Item : public CControlContainer {
 public:
  Item(CWidget* parent, int32_t width) : CControlContainer(parent) {
    widget()->SetSize(width, 20);
    widget()->SetFocusCandidate(true);
    Enable(true);
    RegisterFocus();
  }
};

class RowTest : public Session {
 protected:
  void SetUp() override {
    page = new CPageContainer(content());
    page->widget()->SetSize(300, 200);
    row = new CControlRowContainer(page->widget());
    row->SetOwner(&owner);
    Bytes focused = Le(kFocused), hover = Le(kHover);
    AttributeEntry colours[] = {{attribute::kFocusedBackground, focused},
                                {attribute::kHoverBackground, hover}};
    row->ApplyAttributes(colours);
    row->widget()->SetPosition(0, 40);
    row->widget()->SetSize(300, 30);
    a = new Item(row->content(), 100);
    b = new Item(row->content(), 100);
    Passes(1);
  }
  // The rows report to the owner while the session ends: it goes first.
  void TearDown() override { context->ReleaseTrees(); }
  using Bytes = std::vector<uint8_t>;
  static Bytes Le(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
  uint32_t Highlight() { return row->highlight()->background(); }

  Owner owner;
  CPageContainer* page = nullptr;
  CControlRowContainer* row = nullptr;
  Item *a = nullptr, *b = nullptr;
};

TEST_F(RowTest, HighlightFollowsHoverAndFocus) {
  EXPECT_EQ(row->highlight()->height(), 24);
  EXPECT_EQ(b->widget()->left(), 100);
  pointer.Move(10, 45);
  Passes(1);
  EXPECT_EQ(Highlight(), kHover);
  context->focus().SetFocus(a->widget());
  EXPECT_EQ(Highlight(), kFocused);
  pointer.Move(10, 150);
  Passes(1);
  EXPECT_EQ(Highlight(), kFocused);
  context->focus().DropFocus(a->widget());
  EXPECT_EQ(Highlight(), 0u);
  EXPECT_EQ(owner.events, (std::vector<uint32_t>{3, 103}));
}

// A row with a focus picture shows it on the whole row, for the pointer and for the focus, instead of the
// highlight colour.
TEST_F(RowTest, FocusPictureReplacesTheHighlight) {
  const Bytes package(sizeof(efi::Guid), 0x5A);
  constexpr uint16_t kPicture = 9;
  row->SetFocusedImage(package, kPicture);
  pointer.Move(10, 45);
  Passes(1);
  EXPECT_TRUE(row->widget()->DrawsImage());
  pointer.Move(10, 150);
  Passes(1);
  EXPECT_FALSE(row->widget()->DrawsImage());
  context->focus().SetFocus(a->widget());
  EXPECT_TRUE(row->widget()->DrawsImage());
  EXPECT_EQ(Highlight(), 0u);
  context->focus().DropFocus(a->widget());
  EXPECT_FALSE(row->widget()->DrawsImage());
}

// A row of auto height takes the height of its placed controls, and follows them when one is added.
TEST_F(RowTest, AutoHeightFollowsTheControls) {
  const Bytes on{1};
  AttributeEntry auto_height[] = {{attribute::kAutoHeight, on}};
  row->ApplyAttributes(auto_height);
  Passes(1);
  EXPECT_EQ(row->client()->height(), 20);
  EXPECT_EQ(row->highlight()->height(), 14);
  new Item(row->content(), 200);  // no room left on the first line
  Passes(2);
  EXPECT_EQ(row->client()->height(), row->content()->height());
  EXPECT_GT(row->client()->height(), 20);
}

// Arrows within the row pass over a hidden control and reach a control held inside a group, then wrap.
TEST_F(RowTest, ArrowsInRowSkipHiddenAndEnterGroups) {
  uint8_t arrows_in_row[] = {uint8_t(RowKeys::ArrowsInRow)};
  AttributeEntry mode[] = {{CControlRowContainer::kPlacementAttribute, arrows_in_row}};
  row->ApplyAttributes(mode);
  b->widget()->SetVisible(false);
  CWidget* group = new CWidget(row->content());
  group->SetSize(60, 20);
  Item* inner = new Item(group, 40);
  context->focus().SetFocus(a->widget());
  keys.Press(efi::scan::kRight);
  Passes(1);
  EXPECT_EQ(context->focus().current(), inner->widget());
  keys.Press(efi::scan::kRight);
  Passes(1);
  EXPECT_EQ(context->focus().current(), a->widget());
  keys.Press(efi::scan::kLeft);
  Passes(1);
  EXPECT_EQ(context->focus().current(), inner->widget());
}

// Mode 3 places the controls from the bottom-right corner, right to left.
TEST_F(RowTest, PlacementModeThreeFillsFromTheCorner) {
  uint8_t from_corner[] = {3};
  AttributeEntry mode[] = {{CControlRowContainer::kPlacementAttribute, from_corner}};
  row->ApplyAttributes(mode);
  Passes(1);
  int32_t width = row->content()->width(), height = row->content()->height();
  EXPECT_EQ(b->widget()->left(), width - 100 - 10);
  EXPECT_EQ(b->widget()->top(), height - 20);
  EXPECT_EQ(a->widget()->left(), width - 100 - 10 - 100 - 15);
  EXPECT_EQ(a->widget()->top(), height - 20);
}

TEST_F(RowTest, PlacementModeDecidesWhoTakesTheArrows) {
  auto* second = new CControlRowContainer(page->widget());
  second->widget()->SetPosition(0, 80);
  second->widget()->SetSize(300, 30);
  Item* c = new Item(second->content(), 100);
  context->focus().SetFocus(a->widget());
  keys.Press(efi::scan::kRight);
  Passes(1);
  // Mode 0: the page takes Right and moves on to the next row.
  EXPECT_EQ(context->focus().current(), c->widget());
  uint8_t tab_in_row[] = {1};
  AttributeEntry mode[] = {{CControlRowContainer::kPlacementAttribute, tab_in_row}};
  row->ApplyAttributes(mode);
  context->focus().SetFocus(a->widget());
  keys.Press(0, u'\t');
  Passes(1);
  EXPECT_EQ(context->focus().current(), b->widget());
  keys.Press(0, u'\t');
  Passes(1);
  EXPECT_EQ(context->focus().current(), a->widget());
}

// Rows of auto height given no height of their own, stacked by a list: each is as high as its controls with
// the start offset above and below them, and the list puts them one under another.
TEST_F(RowTest, AutoHeightRowsStackInAList) {
  auto* list = new CVerticalListContainer(content());
  list->widget()->SetPosition(0, 0);
  list->widget()->SetSize(300, 300);
  const Bytes on{1}, ten = Le(10);
  AttributeEntry sets[] = {{attribute::kAutoHeight, on},
                           {attribute::kFirstLayoutParameter + 2, ten},
                           {attribute::kFirstLayoutParameter + 3, ten},
                           {attribute::kFirstLayoutParameter + 4, ten},
                           {attribute::kFirstLayoutParameter + 5, ten}};
  std::vector<CControlRowContainer*> rows;
  for (int i = 0; i < 3; i++) {
    auto* r = new CControlRowContainer(list->content());
    r->ApplyAttributes(sets);
    r->widget()->SetWidth(300);
    new Item(r->content(), 100);
    new Item(r->content(), 100);
    rows.push_back(r);
  }
  // Before the first frame is drawn, and still after a few passes.
  for (int passes : {0, 3}) {
    Passes(passes);
    for (size_t i = 0; i < rows.size(); i++) {
      CWidget* w = rows[i]->widget();
      EXPECT_EQ(rows[i]->client()->height(), 40) << passes << " " << i;
      EXPECT_EQ(w->height(), rows[i]->client()->top() + 40) << passes << " " << i;
      EXPECT_EQ(rows[i]->highlight()->height(), 34) << passes << " " << i;
      if (i) {
        EXPECT_EQ(w->top(), rows[i - 1]->widget()->top() + rows[i - 1]->widget()->height()) << i;
      }
    }
  }
}

}  // namespace
}  // namespace gui::test
