// The action item: which clicks and keys ask to remove or to open the entry.
#include "gui/controls/entry/action_item_container.h"
#include "gui/toolkit/core/widget.h"
#include "tests/controls/controls_fixture.h"

namespace gui::test {
namespace {

class ActionItemTest : public ControlsSession {
 protected:
  static constexpr int32_t kX = 20, kY = 20, kW = 200, kH = 30;
  CActionItemContainer* Make() {
    auto* item = new CActionItemContainer(content());
    item->widget()->SetPosition(kX, kY);
    item->widget()->SetSize(kW, kH);
    item->SetValueType(ValueType::Text);
    item->ApplyAttributes({});
    item->SetValue(TextValue(u"Boot order"));
    Bind(item);
    return item;
  }
  std::vector<uint64_t> Actions() const {
    std::vector<uint64_t> data;
    for (auto& e : owner.events)
      if (e.code == owner_event::kChosen) data.push_back(e.number);
    return data;
  }
};

TEST_F(ActionItemTest, PointerAndKeysReportRemoveOrOpen) {
  CActionItemContainer* item = Make();
  pointer.Left(kX + kW - 10, kY + kH / 2), pointer.Move(kX + kW - 10, kY + kH / 2);  // right-edge zone
  pointer.Left(kX + kW / 2, kY + kH / 2), pointer.Move(kX + kW / 2, kY + kH / 2);    // middle: nothing
  pointer.Other(kX + kW / 2, kY + kH / 2), pointer.Move(kX + kW / 2, kY + kH / 2);   // another button
  Settle();
  EXPECT_EQ(Actions(), (std::vector<uint64_t>{uint64_t(ItemAction::Remove), uint64_t(ItemAction::Open)}));
  owner.events.clear();
  keys.Press(CActionItemContainer::kDeleteScan);
  keys.Press(CActionItemContainer::kF4Scan);
  Enter();
  Settle();
  EXPECT_EQ(Actions(), (std::vector<uint64_t>{uint64_t(ItemAction::Remove), uint64_t(ItemAction::Open)}));
  owner.events.clear();
  item->SetState(ControlState::Disabled);
  keys.Press(CActionItemContainer::kDeleteScan);
  pointer.Left(kX + kW - 10, kY + kH / 2), pointer.Move(kX + kW - 10, kY + kH / 2);
  Settle();
  EXPECT_TRUE(Actions().empty());
}

TEST_F(ActionItemTest, RemovingTheEntryFromItsOwnReportIsSafe) {
  CActionItemContainer* item = Make();
  owner.on_event = [item](const OwnerEventRecord&) { item->widget()->RemoveFromParent(); };
  keys.Press(CActionItemContainer::kDeleteScan);
  Settle();
  EXPECT_EQ(Actions().size(), 1u);
}

TEST_F(ActionItemTest, AnIconBeforeTheTextAndTheActionIconWhileHovered) {
  auto* item = new CActionItemContainer(content());
  item->widget()->SetPosition(kX, kY);
  item->widget()->SetSize(kW, kH);
  item->SetValueType(ValueType::Text);
  std::vector<uint8_t> mode{1}, fits{1}, size = Le(16, 4), icon = Le(1839, 2), normal = Le(1840, 2),
                                         in_zone = Le(1841, 2);
  AttributeEntry list[] = {{attribute::kItemLayout, mode},   {attribute::kItemHostFits, fits},
                           {attribute::kItemIconSize, size}, {382, icon},
                           {attribute::kActionIcon, normal}, {attribute::kActionIconInZone, in_zone}};
  item->ApplyAttributes(list);
  item->SetValue(TextValue(u"Boot order"));
  Bind(item, false);
  // Icon two pixels in, the text five pixels after it; the entry as wide as both and the gaps.
  EXPECT_EQ(item->ItemIcon()->left(), CActionItemContainer::kIconEdge);
  EXPECT_EQ(item->LabelHost()->left(), 16 + CActionItemContainer::kIconGap);
  EXPECT_EQ(item->widget()->width(),
            item->label()->widget()->width() + 16 + CActionItemContainer::kIconRowExtra);
  EXPECT_TRUE(item->ItemIcon()->image() != nullptr);
  EXPECT_FALSE(item->ActionIcon()->visible());
  int32_t right = item->widget()->AbsoluteX() + item->widget()->width();
  pointer.Move(right - 40, kY + kH / 2);
  Settle();
  EXPECT_TRUE(item->ActionIcon()->visible());
}

}  // namespace
}  // namespace gui::test
