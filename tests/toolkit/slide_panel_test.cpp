// The corner panel: touching its top-right corner slides the list in from one width to the right; leaving
// to the left slides it out, and its items leave the focus chain.
#include <gtest/gtest.h>

#include "gui/toolkit/containers/slide_panel_container.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {
namespace {

constexpr int32_t kPanelX = 200, kPanelWidth = 100, kPanelHeight = 120, kItemHeight = 30;

class Item : public CControlContainer {
 public:
  explicit Item(CWidget* parent) : CControlContainer(parent) {
    widget()->SetSize(kPanelWidth, kItemHeight);
    widget()->SetBackground(0xFF80A040);
    Enable(true);
    widget()->SetFocusCandidate(true);
  }
};

class SlidePanelTest : public Session {
 protected:
  void SetUp() override {
    panel = new CSlidePanelContainer(content());
    panel->widget()->SetPosition(kPanelX, 0);
    panel->widget()->SetSize(kPanelWidth, kPanelHeight);
    panel->widget()->SetBackground(0xFF303030);
    std::array<uint8_t, 4> vertical{};
    AttributeEntry list[] = {{attribute::kFirstLayoutParameter, vertical}};
    panel->ApplyAttributes(list);
    for (int i = 0; i < 3; i++) {
      auto* item = new Item(panel->content());
      item->RegisterFocus();
      items.push_back(item->widget());
    }
    Passes(2);
  }
  void Wait(uint64_t ms) {
    clock.now += ms;
    Passes(2);
  }
  bool Focusable(CWidget* w) {
    context->focus().SetFocus(w);
    return context->focus().current() == w;
  }
  CSlidePanelContainer* panel = nullptr;
  std::vector<CWidget*> items;
};

TEST_F(SlidePanelTest, CornerShowsAndLeavingLeftHides) {
  // Entering outside the corner does nothing.
  for (auto [x, y] : {std::pair{kPanelX + 70, 10}, std::pair{kPanelX + 90, 30}}) {
    pointer.Move(x, y);
    Passes(2);
    pointer.Move(kPanelX + 150, 200);  // off the panel again, to the right
    Passes(2);
    EXPECT_EQ(panel->state(), PanelState::Hidden);
  }
  pointer.Move(kPanelX + 85, 10);
  Passes(2);
  EXPECT_EQ(panel->state(), PanelState::Showing);
  Wait(350);
  EXPECT_GT(panel->widget()->left(), kPanelX);
  EXPECT_LT(panel->widget()->left(), kPanelX + kPanelWidth);
  EXPECT_TRUE(panel->content()->visible());
  Wait(400);
  EXPECT_EQ(panel->state(), PanelState::Shown);
  EXPECT_EQ(panel->widget()->left(), kPanelX);
  EXPECT_TRUE(Focusable(items[1]));
  display.SavePng("slide_panel_shown.png");

  pointer.Move(kPanelX - 20, 50);
  Passes(2);
  EXPECT_EQ(panel->state(), PanelState::Hiding);
  Wait(750);
  EXPECT_EQ(panel->state(), PanelState::Hidden);
  EXPECT_FALSE(panel->content()->visible());
  EXPECT_FALSE(panel->widget()->visible());
  EXPECT_EQ(panel->widget()->left(), kPanelX);
  context->focus().Clear();
  EXPECT_FALSE(Focusable(items[0]));
  // The hidden panel takes no pointer; once its widget is shown again, the corner works again.
  pointer.Move(kPanelX + 90, 5);
  Passes(2);
  EXPECT_EQ(panel->state(), PanelState::Hidden);
  pointer.Move(kPanelX - 20, 50);
  panel->widget()->SetVisible(true);
  Passes(2);
  pointer.Move(kPanelX + 90, 5);
  Passes(2);
  EXPECT_EQ(panel->state(), PanelState::Showing);
}

// The panel's picture, as a whole firmware file or from the picture package, is drawn by its list.
TEST_F(SlidePanelTest, PictureGoesOnTheList) {
  const std::vector<uint8_t> file(sizeof(efi::Guid), 0x3C);
  AttributeEntry with_file[] = {{attribute::kNormalFile, file}};
  panel->ApplyAttributes(with_file);
  EXPECT_TRUE(panel->content()->DrawsImage());
}

TEST_F(SlidePanelTest, DestroyedWhileSliding) {
  pointer.Move(kPanelX + 90, 5);
  Passes(2);
  Wait(100);
  panel->widget()->RemoveFromParent();
  Wait(800);
}

}  // namespace
}  // namespace gui::test
