// The push button: what reports a click, when the owner hears nothing, and a click that closes the
// button's own dialog.
#include "gui/controls/entry/push_button_container.h"
#include "gui/toolkit/core/widget.h"
#include "tests/controls/controls_fixture.h"

namespace gui::test {
namespace {

class PushButtonTest : public ControlsSession {
 protected:
  CPushButtonContainer* Make(std::vector<AttributeEntry> attributes = {}) {
    auto* button = new CPushButtonContainer(content());
    button->widget()->SetPosition(20, 20);
    button->widget()->SetSize(100, 30);
    button->SetValueType(ValueType::Text);
    button->ApplyAttributes(attributes);
    button->SetValue(TextValue(u"Save"));
    Bind(button, false);
    return button;
  }
  void Click() { pointer.Left(50, 35), pointer.Move(50, 35), Settle(); }
  int Clicks() const {
    int n = 0;
    for (auto& e : owner.events) n += e.code == owner_event::kChosen;
    return n;
  }
};

TEST_F(PushButtonTest, ClickAndEnterReportAndFocusLossSaysSo) {
  CPushButtonContainer* button = Make();
  EXPECT_EQ(button->label()->text(), u"Save");
  Click();
  EXPECT_EQ(Clicks(), 1);
  button->RegisterFocus();
  context->focus().SetFocus(button->widget());
  Enter();
  Settle();
  EXPECT_EQ(Clicks(), 2);
  button->OnFocusOut();
  EXPECT_EQ(owner.events.back().code, owner_event::kFocusLost);
}

TEST_F(PushButtonTest, NothingIsReportedWithoutAnOwnerValueOrWhenDisabled) {
  for (uint64_t value : {CControlContainer::kNoOwner, CControlContainer::kNoOwnerToo}) {
    CPushButtonContainer* button = Make();
    button->SetOwnerValue(value);
    Click();
    button->Activate();
    EXPECT_TRUE(owner.events.empty());
    button->widget()->RemoveFromParent();
  }
  CPushButtonContainer* disabled = Make();
  disabled->SetState(ControlState::Disabled);
  Click();
  EXPECT_EQ(Clicks(), 0);
}

TEST_F(PushButtonTest, ActivateOnFocusReportsOnceAndIgnoresClicks) {
  std::vector<uint8_t> on{1};
  CPushButtonContainer* button = Make({{attribute::kActivateOnFocus, on}});
  button->RegisterFocus();
  context->focus().SetFocus(button->widget());
  Settle();
  EXPECT_EQ(Clicks(), 1);
  Click();
  EXPECT_EQ(Clicks(), 1);
}

TEST_F(PushButtonTest, AClickThatClosesTheButtonsDialogIsSafe) {
  CPushButtonContainer* button = Make();
  owner.on_event = [button](const OwnerEventRecord& e) {
    if (e.code == owner_event::kChosen) button->widget()->RemoveFromParent();
  };
  Click();
  EXPECT_EQ(Clicks(), 1);
}

}  // namespace
}  // namespace gui::test
