// The popup keeps the focus among its own rows: the arrows and Tab cycle, wrap and skip hidden rows.
#include "gui/controls/entry/push_button_container.h"
#include "gui/controls/frames/popup_container.h"
#include "gui/toolkit/core/widget.h"
#include "tests/controls/controls_fixture.h"

namespace gui::test {
namespace {

class PopupTest : public ControlsSession {
 protected:
  void SetUp() override {
    popup = new CPopupContainer(content());
    popup->widget()->SetPosition(20, 20);
    popup->widget()->SetSize(280, 60);
    popup->widget()->SetEnabled(true);
    for (int i = 0; i < 3; i++) {
      auto* button = new CPushButtonContainer(popup->client());
      button->widget()->SetPosition(10 + 90 * i, 10);
      button->widget()->SetSize(80, 30);
      button->SetState(ControlState::Normal);
      button->RegisterFocus();
      buttons.push_back(button->widget());
    }
    context->focus().SetFocus(buttons[0]);
    Settle();
  }
  CWidget* Focused() { return context->focus().current(); }
  CPopupContainer* popup = nullptr;
  std::vector<CWidget*> buttons;
};

TEST_F(PopupTest, ArrowsAndTabCycleAndWrap) {
  keys.Press(efi::scan::kRight);
  Settle();
  EXPECT_EQ(Focused(), buttons[1]);
  keys.Press(0, u'\t'), keys.Press(0, u'\t');
  Settle();
  EXPECT_EQ(Focused(), buttons[0]);  // wrapped past the last
  keys.Press(efi::scan::kLeft);
  Settle();
  EXPECT_EQ(Focused(), buttons[2]);
  keys.Press(efi::scan::kUp);
  Settle();
  EXPECT_EQ(Focused(), buttons[1]);
}

TEST_F(PopupTest, HiddenRowsAreSkipped) {
  buttons[1]->SetVisible(false);
  keys.Press(efi::scan::kDown);
  Settle();
  EXPECT_EQ(Focused(), buttons[2]);
  keys.Press(efi::scan::kDown);
  Settle();
  EXPECT_EQ(Focused(), buttons[0]);
}

// A popup built from a table holds its fields inside rows and lists: Tab still walks every one of them.
TEST_F(PopupTest, TabWalksIntoNestedRows) {
  auto* row = new CWidget(popup->client());
  row->SetPosition(10, 45);
  row->SetSize(260, 40);
  std::vector<CWidget*> nested;
  for (int i = 0; i < 2; i++) {
    auto* button = new CPushButtonContainer(row);
    button->widget()->SetPosition(90 * i, 5);
    button->widget()->SetSize(80, 30);
    button->SetState(ControlState::Normal);
    button->RegisterFocus();
    nested.push_back(button->widget());
  }
  context->focus().SetFocus(buttons[2]);
  for (CWidget* expected : {nested[0], nested[1], buttons[0]}) {
    keys.Press(0, u'\t');
    Settle();
    EXPECT_EQ(Focused(), expected);
  }
  keys.Press(efi::scan::kLeft);
  Settle();
  EXPECT_EQ(Focused(), nested[1]);
}

// The popup's own slide: slow at first (cubic), from its start towards its end, then put at its rest.
TEST_F(PopupTest, ItsOwnSlideEasesInAndEndsAtItsRest) {
  popup->SetSlidePath(
      {.start_left = 0, .start_top = 160, .end_left = 20, .end_top = 0, .rest_left = 20, .rest_top = 20});
  EXPECT_FALSE(popup->popup_sliding());
  popup->StartPopupSlide();
  EXPECT_TRUE(popup->popup_sliding());
  Passes(1);
  EXPECT_EQ(popup->widget()->left(), 0);
  EXPECT_EQ(popup->widget()->top(), 160);
  clock.now += CPopupContainer::kPopupSlideMs / 2;
  Passes(1);
  // Half the time is an eighth of the way.
  EXPECT_EQ(popup->widget()->left(), 2);
  EXPECT_EQ(popup->widget()->top(), 140);
  EXPECT_TRUE(popup->popup_sliding());
  clock.now += CPopupContainer::kPopupSlideMs;
  Passes(2);
  EXPECT_EQ(popup->widget()->left(), 20);
  EXPECT_EQ(popup->widget()->top(), 20);
  EXPECT_FALSE(popup->popup_sliding());
}

}  // namespace
}  // namespace gui::test
