// A tab bar: Left and Right move and wrap, scroll the chosen tab into view, stop at the ends on request and
// activate tabs as they take the focus.
#include <gtest/gtest.h>

#include "gui/toolkit/containers/horizontal_list_container.h"
#include "platform/uefi/simple_text.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {
namespace {

// Five tabs of 80 pixels make a strip of 400 in a bar 200 wide, so two and a half tabs show at
// once and reaching the last one needs a scroll of 200.
constexpr int32_t kTabs = 5, kTabWidth = 80, kBarWidth = 200;

class Tab : public CControlContainer {
 public:
  explicit Tab(CWidget* parent) : CControlContainer(parent) {
    widget()->SetSize(kTabWidth, 30);
    widget()->SetFocusCandidate(true);
    Enable(true);
    RegisterFocus();
  }
  // Counts Enter and consumes it, so a test can tell activation from mere focus; other actions
  // keep the base handling.
  bool OnKey(ActionCode action) override {
    if (action == action::kEnter) {
      activations++;
      return true;
    }
    return CControlContainer::OnKey(action);
  }
  int activations = 0;
};

// Stands as the bar's parent, so what the bar hands on at its ends is recorded here.
class Recorder : public CContainer {
 public:
  explicit Recorder(CWidget* parent) : CContainer(parent) {}
  void OnMessage(uint32_t code) override { messages.push_back(code); }
  std::vector<uint32_t> messages;
};

class TabBarTest : public Session {
 protected:
  void SetUp() override {
    page = new Recorder(content());
    page->widget()->SetSize(300, 100);
    bar = new CHorizontalListContainer(page->widget());
    bar->widget()->SetSize(kBarWidth, 30);
    for (int i = 0; i < kTabs; i++) tabs.push_back(new Tab(bar->content()));
    // The tabs register their focus as they are constructed, so this must follow the loop; each
    // test then starts from the first tab.
    context->focus().FocusFirst();
    Passes(1);
  }
  void Key(uint16_t scan) {
    keys.Press(scan);
    // The first pass delivers the key; the clock then moves on so that a scroll it started can
    // finish before positions are checked.
    Passes(1);
    clock.now += 200;
    Passes(2);
  }
  CWidget* Focused() { return context->focus().current(); }
  Recorder* page = nullptr;
  CHorizontalListContainer* bar = nullptr;
  std::vector<Tab*> tabs;
};

TEST_F(TabBarTest, RightMovesScrollsAndWraps) {
  EXPECT_EQ(tabs[1]->widget()->left(), kTabWidth);
  for (int i = 0; i < kTabs - 1; i++) Key(efi::scan::kRight);
  EXPECT_EQ(Focused(), tabs[kTabs - 1]->widget());
  CWidget* last = tabs[kTabs - 1]->widget();
  // The last tab's right edge meets the bar's right edge: 5 * 80 - 200 = 200 pixels scrolled, and
  // no further.
  EXPECT_EQ(last->AbsoluteX() + kTabWidth, bar->client()->AbsoluteX() + kBarWidth);
  Key(efi::scan::kRight);
  EXPECT_EQ(Focused(), tabs[0]->widget());
  EXPECT_EQ(tabs[0]->widget()->AbsoluteX(), bar->client()->AbsoluteX());
  Key(efi::scan::kLeft);
  EXPECT_EQ(Focused(), tabs[kTabs - 1]->widget());
}

TEST_F(TabBarTest, EndAndHomeScrollTheirTabIntoView) {
  auto settle = [&] {
    Passes(1);
    clock.now += 200;
    Passes(2);
  };
  // Calling the handler directly skips the key queue, so settle has to run the passes and the
  // clock that Key would.
  EXPECT_TRUE(bar->OnKey(action::kEnd));
  settle();
  CWidget* last = tabs[kTabs - 1]->widget();
  EXPECT_EQ(Focused(), last);
  EXPECT_EQ(last->AbsoluteX() + kTabWidth, bar->client()->AbsoluteX() + kBarWidth);
  EXPECT_TRUE(bar->OnKey(action::kHome));
  settle();
  EXPECT_EQ(Focused(), tabs[0]->widget());
  EXPECT_EQ(tabs[0]->widget()->AbsoluteX(), bar->client()->AbsoluteX());
}

TEST_F(TabBarTest, StopAtTheEndsHandsLeftToThePage) {
  bar->SetEnds(AtTheEnds::Stop);
  Key(efi::scan::kLeft);
  EXPECT_EQ(Focused(), tabs[0]->widget());
  // Must stop the test when nothing arrived, since back() on an empty vector is undefined.
  ASSERT_FALSE(page->messages.empty());
  EXPECT_EQ(page->messages.back(), 0x9006u);
}

TEST_F(TabBarTest, ActivateOnFocus) {
  bar->SetOnFocus(OnFocus::Activate);
  Key(efi::scan::kRight);
  Key(efi::scan::kRight);
  EXPECT_EQ(tabs[1]->activations, 1);
  EXPECT_EQ(tabs[2]->activations, 1);
}

// With nothing focusable left the bar does nothing, and the search ends.
TEST_F(TabBarTest, NothingFocusableEndsTheSearch) {
  // The focused tab alone stays enabled, so a wrapping search passes four disabled tabs; if it did
  // not end, the test would hang.
  for (Tab* t : tabs) t->widget()->SetEnabled(t == tabs[0]);
  Key(efi::scan::kRight);
  EXPECT_EQ(Focused(), tabs[0]->widget());
}

}  // namespace
}  // namespace gui::test
