// The push button: what reports a click, when the owner hears nothing, and a click that closes the
// button's own dialog.
#include "gui/controls/entry/push_button_container.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/render/compositor.h"
#include "gui/toolkit/text/label_box.h"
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

// A caption too long for its button ends in an ellipsis, and with the pointer on the button the screen's
// tooltip shows it whole; a caption that fits shows none.
TEST_F(PushButtonTest, ACutCaptionIsShownWholeUnderThePointer) {
  auto* tip = new CLabelBox(context->ScreenRoot(), 1.0f);
  context->compositor().SetTooltip(tip->widget());
  for (std::u16string caption : {u"Save", u"Recover the default favourites"}) {
    bool cut = caption != u"Save";
    CPushButtonContainer* button = Make();
    button->SetValue(TextValue(caption));
    pointer.Move(50, 35);
    Settle();
    EXPECT_EQ(button->label()->IsCut(), cut);
    EXPECT_EQ(tip->widget()->visible(), cut) << int(caption.size());
    if (cut) {
      EXPECT_EQ(tip->label()->text(), caption);
      EXPECT_LE(tip->widget()->left() + tip->widget()->width(), int32_t(kWidth));
    }
    pointer.Move(5, 5);
    Settle();
    EXPECT_FALSE(tip->widget()->visible());
    button->widget()->RemoveFromParent();
  }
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

std::vector<uint8_t> Bytes(const efi::Guid& g) {
  const auto* p = reinterpret_cast<const uint8_t*>(&g);
  return {p, p + sizeof(g)};
}

TEST_F(PushButtonTest, LooksShowTheirPicturesAndTheIconSitsBesideTheCaption) {
  constexpr efi::Guid kNormal = efi::MakeGuid("6A1F0C52-8D3B-4E27-9C1A-0B5D7E3F2A41");
  constexpr efi::Guid kFocused = efi::MakeGuid("6A1F0C52-8D3B-4E27-9C1A-0B5D7E3F2A42");
  constexpr uint16_t kNormalIcon = 1839, kFocusedIcon = 1840;
  std::vector<uint8_t> normal = Bytes(kNormal), focused = Bytes(kFocused), mode{1}, icon = Le(16, 4),
                       normal_icon = Le(kNormalIcon, 2), focused_icon = Le(kFocusedIcon, 2);
  CPushButtonContainer* button = Make({{attribute::kNormalFile, normal},
                                       {attribute::kFocusedFile, focused},
                                       {attribute::kButtonLayout, mode},
                                       {attribute::kIconSize, icon},
                                       {382, normal_icon},
                                       {383, focused_icon}});
  CImageCache& images = context->images();
  CWidget* holder = button->holder();
  EXPECT_EQ(holder->image(), images.ById(kNormal, 0));
  EXPECT_EQ(button->icon()->image(), images.ById(kImagePackageGuid, kNormalIcon));
  // Icon left of the caption: the icon two pixels in, the caption five pixels after it.
  EXPECT_EQ(button->icon()->left(), CPushButtonContainer::kIconEdge);
  EXPECT_EQ(holder->left(), 16 + CPushButtonContainer::kIconGap);
  button->RegisterFocus();
  context->focus().SetFocus(button->widget());
  Settle();
  EXPECT_EQ(holder->image(), images.ById(kFocused, 0));
  EXPECT_EQ(button->icon()->image(), images.ById(kImagePackageGuid, kFocusedIcon));
  // Setting the caption again keeps the button's width: the icon's room is not taken twice.
  int32_t width = button->widget()->width();
  button->SetValue(TextValue(u"Load"));
  button->SetValue(TextValue(u"Save"));
  EXPECT_EQ(button->widget()->width(), width);
}

TEST_F(PushButtonTest, FocusPathAndGreyedLooks) {
  std::vector<uint8_t> path_text = Le(0xFF00AA00, 4), focused_bg = Le(0xFF123456, 4),
                       disabled_text = Le(0xFF777777, 4), focused_text = Le(0xFFFFFFFF, 4);
  CPushButtonContainer* button = Make({{attribute::kFocusPathText, path_text},
                                       {attribute::kFocusedBackground, focused_bg},
                                       {attribute::kFocusedText, focused_text},
                                       {attribute::kDisabledText, disabled_text}});
  button->widget()->SetOnFocusPath(true);
  button->OnFocusPathChanged();
  EXPECT_EQ(button->widget()->background(), 0x14123456u);
  EXPECT_EQ(button->label()->widget()->foreground(), 0xFF00AA00u);
  button->SetGreyed(true);
  button->UpdateStateLook();
  EXPECT_EQ(button->label()->widget()->foreground(), 0xFF777777u);
}

}  // namespace
}  // namespace gui::test
