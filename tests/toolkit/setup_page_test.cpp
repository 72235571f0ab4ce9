// The board's setup page: Left and Right go to its tab bar whatever has the focus, and when the focus enters
// through an inner page the owner hears which control holds it.
#include <gtest/gtest.h>

#include "gui/toolkit/containers/horizontal_list_container.h"
#include "gui/toolkit/containers/vorn_setup_page_container.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {
namespace {

class Control : public CControlContainer {
 public:
  Control(CWidget* parent, uint64_t owner_value, int32_t x) : CControlContainer(parent) {
    widget()->SetPosition(x, 0);
    widget()->SetSize(60, 30);
    widget()->SetFocusCandidate(true);
    SetOwnerValue(owner_value);
    Enable(true);
    RegisterFocus();
  }
};

class FocusOwner : public IControlOwner {
 public:
  void OnControlEvent(uint64_t, uint32_t code, const void* data) override {
    if (code == CVornSetupPageContainer::kFocusEntered) values.push_back(*static_cast<const uint64_t*>(data));
  }
  std::vector<uint64_t> values;
};

class SetupPageTest : public Session {
 protected:
  void SetUp() override {
    outer = new CPageContainer(content());
    outer->widget()->SetSize(kWidth, kHeight);
    page = new CVornSetupPageContainer(outer->client());
    page->widget()->SetSize(kWidth, kHeight);
    page->SetOwner(&owner);
    tabs = new CHorizontalListContainer(page->client());
    tabs->widget()->SetSize(kWidth, 30);
    for (int i = 0; i < 3; i++) tab.push_back((new Control(tabs->content(), 0, 0))->widget());
    inner = new CPageContainer(page->client());
    inner->widget()->SetPosition(0, 40);
    inner->widget()->SetSize(kWidth, 100);
    field = (new Control(inner->client(), kFieldOwnerValue, 0))->widget();
    Passes(2);
  }
  static constexpr uint64_t kFieldOwnerValue = 0x1234;
  CPageContainer* outer = nullptr;
  CVornSetupPageContainer* page = nullptr;
  CHorizontalListContainer* tabs = nullptr;
  CPageContainer* inner = nullptr;
  std::vector<CWidget*> tab;
  CWidget* field = nullptr;
  FocusOwner owner;
};

TEST_F(SetupPageTest, FocusThroughAnInnerPageNamesTheControl) {
  context->focus().SetFocus(field);
  Passes(1);
  EXPECT_EQ(owner.values, (std::vector<uint64_t>{kFieldOwnerValue}));
  // Focus on a tab comes through no inner page: nothing to report.
  context->focus().SetFocus(tab[0]);
  Passes(1);
  EXPECT_EQ(owner.values.size(), size_t(1));
}

TEST_F(SetupPageTest, SidewaysGoesToTheTabBar) {
  context->focus().SetFocus(tab[0]);
  Passes(1);
  page->OnMessage(0x9007);
  Passes(1);
  EXPECT_EQ(context->focus().current(), tab[1]);
  EXPECT_FALSE(page->OnKey(action::kDown));
}

}  // namespace
}  // namespace gui::test
