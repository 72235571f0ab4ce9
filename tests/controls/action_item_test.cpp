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

}  // namespace
}  // namespace gui::test
