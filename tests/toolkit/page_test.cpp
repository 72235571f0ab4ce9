// Pages: the slide between pages, fading out, the page timer, and focus moves among the controls.
#include <gtest/gtest.h>

#include "gui/toolkit/containers/page_container.h"
#include "platform/uefi/simple_text.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {
namespace {

struct Owner : IControlOwner {
  void OnControlEvent(uint64_t, uint32_t code, const void*) override { events.push_back(code); }
  std::vector<uint32_t> events;
};

class Field : public CControlContainer {
 public:
  Field(CWidget* parent, int32_t x) : CControlContainer(parent) {
    widget()->SetPosition(x, 10);
    widget()->SetSize(40, 20);
    widget()->SetFocusCandidate(true);
    Enable(true);
    RegisterFocus();
  }
};

class PageTest : public Session {
 protected:
  CPageContainer* Page(CWidget* parent, int32_t x, int32_t y) {
    auto* page = new CPageContainer(parent);
    page->widget()->SetPosition(x, y);
    page->widget()->SetSize(200, 100);
    page->SetOwner(&owner);
    page->SetOwnerValue(5);
    page->Enable(true);
    return page;
  }
  Owner owner;
};

TEST_F(PageTest, SlideComesInFromTheRightAndRestsExactly) {
  CPageContainer* page = Page(content(), 100, 50);
  page->StartSlide();
  EXPECT_FALSE(context->PageTransitionIdle());
  Passes(1);
  EXPECT_EQ(page->widget()->left(), 300);
  clock.now += 200;
  Passes(1);
  EXPECT_EQ(page->widget()->left(), 200);
  EXPECT_FALSE(context->PageTransitionIdle());
  clock.now += 250;
  Passes(2);
  EXPECT_EQ(page->widget()->left(), 100);
  EXPECT_EQ(page->widget()->top(), 50);
  EXPECT_TRUE(context->PageTransitionIdle());
  // Moved away, it still slides back to where it first rested.
  page->widget()->SetPosition(0, 0);
  page->StartSlide();
  clock.now += 500;
  Passes(3);
  EXPECT_EQ(page->widget()->left(), 100);
  EXPECT_EQ(page->widget()->top(), 50);
}

TEST_F(PageTest, FadeOutHidesThePage) {
  CPageContainer* page = Page(content(), 0, 0);
  page->SetSlideStyle(SlideStyle::FadeOut);
  page->StartSlide();
  Passes(1);
  clock.now += 200;
  Passes(1);
  EXPECT_LT(page->widget()->alpha(), 200);
  EXPECT_EQ(page->widget()->left(), 0);
  clock.now += 300;
  Passes(2);
  EXPECT_FALSE(page->widget()->visible());
  EXPECT_EQ(page->widget()->alpha(), 255);
}

TEST_F(PageTest, PageDestroyedWhileSliding) {
  CPageContainer* page = Page(content(), 0, 0);
  page->StartSlide();
  Passes(1);
  page->widget()->RemoveFromParent();
  clock.now += 500;
  Passes(3);
  EXPECT_TRUE(context->PageTransitionIdle());
}

TEST_F(PageTest, PageTimerReportsEverySecondUntilThePageGoes) {
  CPageContainer* page = Page(content(), 0, 0);
  uint8_t ten_ticks[] = {10};
  AttributeEntry timer[] = {{CPageContainer::kPageTimerAttribute, ten_ticks}};
  page->ApplyAttributes(timer);
  for (int i = 0; i < 25; i++) {
    clock.now += kTimerTickMs;
    Passes(1);
  }
  EXPECT_EQ(owner.events, (std::vector<uint32_t>{23, 23}));
  page->widget()->RemoveFromParent();
  clock.now += 2000;
  Passes(1);
  EXPECT_EQ(context->timers().active(), 0u);
}

TEST_F(PageTest, TopLevelPageWrapsAndNestedPageHandsDownUp) {
  CPageContainer* page = Page(content(), 0, 0);
  Field* a = new Field(page->widget(), 0);
  Field* b = new Field(page->widget(), 50);
  context->focus().FocusFirst();
  keys.Press(efi::scan::kRight);
  Passes(1);
  EXPECT_EQ(context->focus().current(), b->widget());
  keys.Press(efi::scan::kRight);
  Passes(1);
  EXPECT_EQ(context->focus().current(), a->widget());

  // A page inside a page: Down past its last control goes to the outer page, which moves on.
  CPageContainer* inner = Page(page->widget(), 100, 0);
  Field* c = new Field(inner->widget(), 0);
  Field* d = new Field(page->widget(), 150);
  context->focus().SetFocus(c->widget());
  keys.Press(efi::scan::kDown);
  Passes(1);
  EXPECT_EQ(context->focus().current(), d->widget());
}

// A mode above 7 moves sideways as mode 2 does: Right past the nested page's last control goes on in the
// outer page; Down is not taken.
TEST_F(PageTest, ModesAboveSevenMoveSideways) {
  for (uint8_t mode : {uint8_t(2), uint8_t(9), uint8_t(200)}) {
    context->focus().Clear();
    CPageContainer* page = Page(content(), 0, 0);
    CPageContainer* inner = Page(page->widget(), 0, 0);
    uint8_t value[] = {mode};
    AttributeEntry navigation[] = {{CPageContainer::kNavigationAttribute, value}};
    inner->ApplyAttributes(navigation);
    Field* c = new Field(inner->widget(), 0);
    Field* d = new Field(page->widget(), 150);
    context->focus().SetFocus(c->widget());
    keys.Press(efi::scan::kDown);
    Passes(1);
    EXPECT_EQ(context->focus().current(), c->widget()) << int(mode);
    keys.Press(efi::scan::kRight);
    Passes(1);
    EXPECT_EQ(context->focus().current(), d->widget()) << int(mode);
    page->widget()->RemoveFromParent();
  }
}

// Keys the page does not take go to its owner with the action code.
TEST_F(PageTest, UnhandledKeysGoToTheOwner) {
  CPageContainer* page = Page(content(), 0, 0);
  context->compositor().SetDefaultKeyTarget(page->widget());
  keys.Press(efi::scan::kEsc);
  Passes(1);
  EXPECT_EQ(owner.events, std::vector<uint32_t>{action::kEscape});
}

}  // namespace
}  // namespace gui::test
