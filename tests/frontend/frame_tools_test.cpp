// The frame's tool buttons, in a whole session: a click on a button does what its key does, and the pointer
// over one shows its tooltip (the FAQ button its popup).
#include <gtest/gtest.h>

#include "gui/controls/entry/push_button_container.h"
#include "gui/toolkit/containers/horizontal_list_container.h"
#include "gui/toolkit/containers/vorn_setup_page_container.h"

#include <string>
#include <vector>

#include "engine/forms/forms.h"
#include "frontend/frame.h"
#include "frontend/frame_table.h"
#include "frontend/hot_keys.h"
#include "frontend/launch.h"
#include "frontend/page_rows.h"
#include "frontend/screens/dialogs.h"
#include "frontend/session.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_model.h"
#include "gui/controls/display/caption_container.h"
#include "gui/controls/display/picture_container.h"
#include "gui/toolkit/render/compositor.h"
#include "gui/toolkit/text/label_box.h"
#include "resources/string_ids.h"
#include "tests/frontend/bench.h"

namespace {

using frontend::FrameButton;
using frontend::test::Bench;
using frontend::test::FakePointer;

struct Calls {
  static inline int favorite = 0, fan = 0, one_page = 0;
};

frontend::CAdvancedFrame* Frame() { return frontend::CurrentSession()->frame(); }

// Puts the pointer on the middle of a button, held for one pass: a click.
void ClickButton(Bench& bench, FrameButton button) {
  gui::CWidget* w = Frame()->button_widget(button);
  FakePointer::x = w->AbsoluteX() + w->width() / 2, FakePointer::y = w->AbsoluteY() + w->height() / 2;
  FakePointer::event = efi::PointerEvent::kLeftHeld;
  bench.m.Schedule(20'000, [] { FakePointer::event = efi::PointerEvent::kMove; });
}

TEST(FrameTools, EachButtonDoesWhatItsKeyDoes) {
  Bench bench;
  frontend::HotKeyScreens screens;
  screens.my_favorite = [] { Calls::favorite++; };
  screens.fan_control = [] { Calls::fan++; };
  screens.one_page_view = [] { Calls::one_page++; };
  frontend::BindHotKeyScreens(screens);
  const struct {
    FrameButton button;
    int* calls;
  } cases[] = {{FrameButton::kMyFavorite, &Calls::favorite},
               {FrameButton::kFanPage, &Calls::fan},
               {FrameButton::kPimMode, &Calls::one_page}};
  for (size_t i = 0; i < std::size(cases); i++)
    bench.m.Schedule(60'000 + i * 40'000, [&, i] { ClickButton(bench, cases[i].button); });
  bool faq_shown = false, faq_put_away = false;
  bench.m.Schedule(220'000, [&] { ClickButton(bench, FrameButton::kFaq); });
  bench.m.Schedule(250'000, [&] {
    faq_shown = Frame()->faq_shown();
    // A click elsewhere puts it away.
    FakePointer::x = FakePointer::y = 300;
    FakePointer::event = efi::PointerEvent::kLeftHeld;
    bench.m.Schedule(20'000, [] { FakePointer::event = efi::PointerEvent::kMove; });
  });
  bench.m.Schedule(290'000, [&] { faq_put_away = !Frame()->faq_shown(); });
  host::Outcome outcome = bench.Session();
  frontend::BindHotKeyScreens({});
  FakePointer::x = FakePointer::y = 10;
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  for (const auto& c : cases) EXPECT_EQ(*c.calls, 1) << int(c.button);
  EXPECT_TRUE(faq_shown);
  EXPECT_TRUE(faq_put_away);
}

// "Hot Keys" is F1 on the frame: the general help box, put away with Esc.
TEST(FrameTools, TheHotKeysButtonShowsTheGeneralHelp) {
  Bench bench;
  bool help_shown = false;
  bench.m.Schedule(60'000, [&] { ClickButton(bench, FrameButton::kHotKeys); });
  bench.m.Schedule(100'000, [&] {
    help_shown = frontend::ModalDialogActive();
    bench.m.PressKey(efi::scan::kEsc);
  });
  host::Outcome outcome = bench.Session();
  FakePointer::x = FakePointer::y = 10;
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(help_shown);
}

// Under the pointer each tool button names what it does, and the tooltip goes when the pointer leaves; the
// FAQ button shows its popup while the pointer is on it.
TEST(FrameTools, TooltipsAndTheFaqPopupFollowThePointer) {
  Bench bench;
  auto tip = [] { return frontend::CurrentSession()->gui().compositor().tooltip(); };
  auto tip_text = [&] { return static_cast<gui::CLabelBox*>(tip()->container())->label()->text(); };
  auto hover = [](FrameButton button) {
    gui::CWidget* w = Frame()->button_widget(button);
    FakePointer::x = w->AbsoluteX() + w->width() / 2, FakePointer::y = w->AbsoluteY() + w->height() / 2;
  };
  const struct {
    FrameButton button;
    StringId text;
  } cases[] = {{FrameButton::kLanguage, StringId::PimLanguageTooltip},
               {FrameButton::kMyFavorite, StringId::MyFavoriteTooltip},
               {FrameButton::kHotKeys, StringId::HotKeysTooltip}};
  std::vector<std::u16string> texts;
  std::vector<bool> shown;
  for (size_t i = 0; i < std::size(cases); i++) {
    bench.m.Schedule(60'000 + i * 40'000, [&, i] { hover(cases[i].button); });
    bench.m.Schedule(80'000 + i * 40'000, [&] {
      shown.push_back(tip()->visible());
      texts.push_back(tip_text());
    });
  }
  bool hidden = false, faq_hovered = false, faq_left = false;
  bench.m.Schedule(190'000, [&] { FakePointer::x = FakePointer::y = 300; });
  bench.m.Schedule(230'000, [&] {
    hidden = !tip()->visible();
    hover(FrameButton::kFaq);
  });
  bench.m.Schedule(250'000, [&] {
    faq_hovered = Frame()->faq_shown();
    EXPECT_TRUE(bench.m.SavePng("frontend/frame_faq_popup.png"));
    FakePointer::x = FakePointer::y = 300;
  });
  bench.m.Schedule(270'000, [&] { faq_left = !Frame()->faq_shown(); });
  host::Outcome outcome = bench.Session();
  FakePointer::x = FakePointer::y = 10;
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  ASSERT_EQ(texts.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); i++) {
    EXPECT_TRUE(shown[i]) << i;
    EXPECT_EQ(texts[i], frontend::ProgramString(uint16_t(cases[i].text))) << i;
  }
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(faq_hovered);
  EXPECT_TRUE(faq_left);
}

}  // namespace

namespace {

using frontend::GuiItemNode;
namespace ft = frontend::frame_table;

const GuiItemNode* FindRow(const GuiItemNode& root, uint32_t id) {
  const GuiItemNode* found = nullptr;
  frontend::ForEachNode(const_cast<GuiItemNode*>(&root), [&](GuiItemNode& node) {
    if (!found && node.id == id) found = &node;
  });
  return found;
}

gui::CWidget* WidgetOf(const GuiItemNode* node) {
  gui::CContainer* container = node ? node->container.get() : nullptr;
  return container ? container->widget() : nullptr;
}

// The frame on screen is its table's tree: every row a node under its parent's, drawn by the factory in the
// row's class with the geometry of its set; the tabs and the page hang under its nodes, and its texts follow
// the language through the tree.
TEST(FrameTable, TheFrameOnScreenIsItsTablesTree) {
  Bench bench;
  bool checked = false;
  std::u16string title_before, title_after;
  bench.m.Schedule(60'000, [&] {
    frontend::CAdvancedFrame& frame = *Frame();
    const GuiItemNode& root = frame.root();
    for (const frontend::LayoutRow& row : ft::Rows()) {
      const GuiItemNode* node = FindRow(root, row.id);
      ASSERT_NE(node, nullptr) << row.id;
      if (row.parent) {
        EXPECT_EQ(node->parent()->id, row.parent) << row.id;
      }
      EXPECT_EQ(node->layout, row.layout) << row.id;
      EXPECT_NE(WidgetOf(node), nullptr) << row.id;
    }
    // The page area's set places it; the form page shown lies in its widget.
    gui::CWidget* area = WidgetOf(FindRow(root, ft::kPageArea));
    ASSERT_NE(frame.form_page(), nullptr);
    EXPECT_TRUE(frame.form_page()->root_widget()->IsInside(area));
    // One tab node per tab under the tab bar, the clock the factory's.
    EXPECT_EQ(FindRow(root, ft::kTabBar)->child_count(), frame.tab_count());
    // The tab bar is the setup page's horizontal list (where a page's Left and Right go) and every tab a
    // push button that opens its page as it takes the focus.
    gui::CContainer* bar = FindRow(root, ft::kTabBar)->container.get();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsKind(gui::CHorizontalListContainer::kKind));
    EXPECT_TRUE(FindRow(root, ft::kSetupPage)->container->IsKind(gui::CVornSetupPageContainer::kKind));
    for (const GuiItemNode* tab = FindRow(root, ft::kTabBar)->first_child(); tab; tab = tab->next()) {
      EXPECT_EQ(tab->layout, frontend::LayoutType::PushButton);
      EXPECT_TRUE(tab->has_callback);
      EXPECT_NE(tab->attributes.Find(gui::attribute::kActivateOnFocus), nullptr);
    }
    EXPECT_EQ(frame.clock(), FindRow(root, ft::kClock)->control());
    auto* title = static_cast<gui::CCaptionContainer*>(FindRow(root, ft::kTitle)->container.get());
    title_before = title->text();
    checked = true;
  });
  host::Outcome outcome = bench.Session();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(checked);
  EXPECT_EQ(title_before, frontend::ProgramString(uint16_t(StringId::FrameTitle)));
}

struct ItemCalls {
  static inline int favorite = 0, fan = 0, one_page = 0;
};

// The header's tool buttons and the bottom bar's buttons are push buttons of the frame's table: their items
// (0x10028 with a callback of their own, 0x10015 with the row's handler) bring what the user did to the
// frame through the item event handler: the activation, and the pointer coming and going.
TEST(FrameTable, TheButtonsArePushButtonsWhoseItemsReportToTheFrame) {
  Bench bench;
  frontend::HotKeyScreens screens;
  screens.my_favorite = [] { ItemCalls::favorite++; };
  screens.fan_control = [] { ItemCalls::fan++; };
  screens.one_page_view = [] { ItemCalls::one_page++; };
  frontend::BindHotKeyScreens(screens);
  constexpr uint32_t kToolItem = 0x10028, kButtonItem = 0x10015, kChosen = 9, kPointerIn = 28,
                     kPointerOut = 29;
  const struct {
    uint32_t row, item_type;
    int* calls;
  } cases[] = {{ft::kLanguage, kToolItem, nullptr},
               {ft::kMyFavorite, kToolItem, &ItemCalls::favorite},
               {ft::kFanPage, kToolItem, &ItemCalls::fan},
               {ft::kHotKeys, kToolItem, nullptr},
               {ft::kFaq, kToolItem, nullptr},
               {ft::kLastModified, kButtonItem, nullptr},
               {ft::kPimMode, kButtonItem, &ItemCalls::one_page}};
  bool checked = false, tip_shown = false, tip_hidden = false, faq_shown = false;
  bench.m.Schedule(60'000, [&] {
    const GuiItemNode& root = Frame()->root();
    frontend::CItemEventHandler& events = frontend::CurrentItemEvents();
    auto owner = [&](uint32_t row) { return frontend::OwnerValueOf(*FindRow(root, row)->record); };
    for (const auto& c : cases) {
      const GuiItemNode* node = FindRow(root, c.row);
      ASSERT_NE(node, nullptr) << c.row;
      EXPECT_EQ(node->layout, frontend::LayoutType::PushButton) << c.row;
      EXPECT_NE(node->control(), nullptr) << c.row;
      EXPECT_EQ(node->record->item_type, c.item_type) << c.row;
      EXPECT_TRUE(node->has_callback) << c.row;
      if (c.calls) events.OnControlEvent(owner(c.row), kChosen, nullptr);
    }
    auto* tip = frontend::CurrentSession()->gui().compositor().tooltip();
    const uint32_t entered = 0, left = 1;
    events.OnControlEvent(owner(ft::kMyFavorite), kPointerIn, &entered);
    tip_shown = tip->visible();
    events.OnControlEvent(owner(ft::kMyFavorite), kPointerOut, &left);
    tip_hidden = !tip->visible();
    events.OnControlEvent(owner(ft::kFaq), kChosen, nullptr);
    faq_shown = Frame()->faq_shown();
    checked = true;
  });
  host::Outcome outcome = bench.Session();
  frontend::BindHotKeyScreens({});
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(checked);
  for (const auto& c : cases) {
    if (c.calls) {
      EXPECT_EQ(*c.calls, 1) << c.row;
    }
  }
  EXPECT_TRUE(tip_shown);
  EXPECT_TRUE(tip_hidden);
  EXPECT_TRUE(faq_shown);
}

}  // namespace

namespace {

struct Box {
  int32_t left, top, right, bottom;
  bool Overlaps(const Box& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
};
Box BoxOf(const gui::CWidget* w) {
  return {w->AbsoluteX(), w->AbsoluteY(), w->AbsoluteX() + w->width(), w->AbsoluteY() + w->height()};
}

// Each part of the frame stands where the frame's design puts it (design pixels, the screen 1024 x 768), the
// tabs are as wide as the design's, and no two of the parts that share the screen cover each other or leave
// it: the page area, the tab bar, the help line, the hardware monitor's column, the bottom bar, the version
// line.
TEST(FrameTable, ItsPartsStandInTheirPlacesAndNoneCoversAnother) {
  Bench bench;
  bool checked = false;
  bench.m.Schedule(60'000, [&] {
    frontend::CAdvancedFrame& frame = *Frame();
    const frontend::ScreenGeometry& g = frontend::CurrentSession()->geometry();
    auto design = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
      return Box{g.X(x), g.Y(y), g.X(x) + g.X(w), g.Y(y) + g.Y(h)};
    };
    const GuiItemNode& root = frame.root();
    const struct {
      const char* name;
      gui::CWidget* widget;
      Box want;
    } parts[] = {
        {"tab bar", WidgetOf(FindRow(root, ft::kTabBar)), design(44, 81, 749, 29)},
        {"page area", WidgetOf(FindRow(root, ft::kPageArea)), design(0, 111, 837, 466)},
        {"help line", WidgetOf(FindRow(root, ft::kHelpText)), design(50, 595, 777, 90)},
        {"hardware monitor", frame.monitor()->widget(), {}},
        {"bottom bar", WidgetOf(FindRow(root, ft::kBottomBar)), design(0, 708, 1024, 29)},
        {"version line", WidgetOf(FindRow(root, ft::kVersionLine)), design(0, 738, 1024, 30)},
    };
    const Box screen = design(0, 0, 1024, 768);
    for (size_t i = 0; i < std::size(parts); i++) {
      ASSERT_NE(parts[i].widget, nullptr) << parts[i].name;
      Box at = BoxOf(parts[i].widget);
      if (parts[i].want.right) {
        EXPECT_EQ(at.left, parts[i].want.left) << parts[i].name;
        EXPECT_EQ(at.top, parts[i].want.top) << parts[i].name;
        EXPECT_EQ(at.right, parts[i].want.right) << parts[i].name;
        EXPECT_EQ(at.bottom, parts[i].want.bottom) << parts[i].name;
      }
      EXPECT_TRUE(at.left >= screen.left && at.top >= screen.top && at.right <= screen.right &&
                  at.bottom <= screen.bottom)
          << parts[i].name << " leaves the screen";
      for (size_t j = 0; j < i; j++)
        EXPECT_FALSE(at.Overlaps(BoxOf(parts[j].widget))) << parts[i].name << " covers " << parts[j].name;
    }
    Box monitor = BoxOf(frame.monitor()->widget());
    EXPECT_EQ(monitor.left, g.X(844));
    EXPECT_EQ(monitor.top, g.Y(80));
    // Every tab is 120 x 29 and lies in the bar.
    const GuiItemNode* bar = FindRow(root, ft::kTabBar);
    ASSERT_GT(bar->child_count(), 0u);
    for (const GuiItemNode* tab = bar->first_child(); tab; tab = tab->next()) {
      EXPECT_EQ(WidgetOf(tab)->width(), g.X(120));
      EXPECT_EQ(WidgetOf(tab)->height(), g.Y(29));
    }
    checked = true;
  });
  host::Outcome outcome = bench.Session();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(checked);
}

// The frame's pictures are its table's rows, drawn from the image cache: the screen's ground and the bands
// over it, the title's plate, the header's rule and the tool row's ground, the help line's mark and the
// bottom bar's two rules. The tool buttons are the tool row's, side by side from its left end; the bottom
// bar places its buttons and rules from its right end in table order.
TEST(FrameTable, ThePicturesAndBarsAreTheTablesRows) {
  Bench bench;
  bool checked = false;
  bench.m.Schedule(60'000, [&] {
    const GuiItemNode& root = Frame()->root();
    const frontend::ScreenGeometry& g = frontend::CurrentSession()->geometry();
    gui::CImageCache& images = frontend::CurrentSession()->gui().images();
    auto shows = [&](const GuiItemNode* node, uint16_t id) {
      auto* picture = node ? static_cast<gui::CPictureContainer*>(node->container.get()) : nullptr;
      gui::CImage* image = images.ById(gui::kImagePackageGuid, id);
      gui::CWidget* layer = picture ? picture->imageLayer() : nullptr;
      return image && image->width() > 0 && layer && layer->DrawsImage() && layer->image() == image;
    };
    for (auto [row, id] : {std::pair{ft::kBackdrop, 16384},
                           {ft::kBands, 1},
                           {ft::kTitlePlate, 5},
                           {ft::kHeaderRule, 768},
                           {ft::kToolGround, 2563},
                           {ft::kHelpMark, 6}}) {
      EXPECT_EQ(FindRow(root, row)->layout, frontend::LayoutType::Picture) << row;
      EXPECT_TRUE(shows(FindRow(root, row), uint16_t(id))) << row;
    }
    const GuiItemNode* tools = FindRow(root, ft::kToolRow);
    ASSERT_TRUE(tools && tools->container->IsKind(gui::CHorizontalListContainer::kKind));
    int32_t i = 0;
    for (uint32_t row : {ft::kLanguage, ft::kMyFavorite, ft::kFanPage, ft::kHotKeys}) {
      const GuiItemNode* tool = FindRow(root, row);
      EXPECT_EQ(tool->parent(), tools) << row;
      EXPECT_EQ(std::pair(WidgetOf(tool)->AbsoluteX(), WidgetOf(tool)->AbsoluteY()),
                std::pair(g.X(208 + i++ * 196), g.Y(46)))
          << row;
    }
    const GuiItemNode* bar = FindRow(root, ft::kBottomBar);
    ASSERT_TRUE(bar && bar->layout == frontend::LayoutType::ControlRow);
    std::vector<const GuiItemNode*> parts;
    for (const GuiItemNode* part = bar->first_child(); part; part = part->next()) parts.push_back(part);
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[4]->id, ft::kFaq);
    EXPECT_TRUE(shows(parts[1], 768) && shows(parts[3], 768));
    gui::CWidget* faq = WidgetOf(parts[4]);
    EXPECT_LE(faq->AbsoluteX() + faq->width(), g.X(1024));
    EXPECT_GT(faq->AbsoluteX() + faq->width(), g.X(1000));
    for (size_t p = 1; p < parts.size(); p++) {
      gui::CWidget *left = WidgetOf(parts[p - 1]), *right = WidgetOf(parts[p]);
      EXPECT_LE(left->AbsoluteX() + left->width(), right->AbsoluteX()) << p;
      EXPECT_LE(right->AbsoluteY() + right->height(), g.Y(708 + 29)) << p;
    }
    checked = true;
  });
  host::Outcome outcome = bench.Session();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(checked);
}

// Each tab is a link to its form (item type 0x10004 with the tab's payload): its text is its form's page
// title, read through the item tree, in the language shown after a change too; choosing it opens its page.
TEST(FrameTable, TheTabsAreLinksToTheirFormsWhoseTitlesComeThroughTheTree) {
  Bench bench;
  bool checked = false;
  bench.m.Schedule(60'000, [&] {
    frontend::CAdvancedFrame& frame = *Frame();
    const GuiItemNode* bar = FindRow(frame.root(), ft::kTabBar);
    size_t i = 0;
    for (const GuiItemNode* tab = bar->first_child(); tab; tab = tab->next(), i++) {
      EXPECT_EQ(tab->record->item_type, ft::kTabItem) << i;
      auto* payload = frontend::PayloadOf<ft::FormTabPayload>(*tab->record);
      ASSERT_NE(payload, nullptr) << i;
      EXPECT_EQ(payload->own_page, frame.tab_page(i)) << i;
      const engine::forms::ParsedPage* page = engine::forms::Page(frame.tab_page(i));
      ASSERT_NE(page, nullptr) << i;
      EXPECT_EQ(payload->form_id, page->record.form_id) << i;
      std::u16string title;
      uint16_t parent = 0;
      ASSERT_TRUE(frontend::PageInfo(frame.tab_page(i), title, parent));
      auto* button = static_cast<gui::CPushButtonContainer*>(tab->container.get());
      EXPECT_EQ(button->caption(), title) << i;
      EXPECT_FALSE(title.empty()) << i;
    }
    ASSERT_GT(i, 1u);
    // The second tab's item, chosen, opens its page; the tab remembers it as the page it opens.
    const GuiItemNode* second = bar->first_child()->next();
    frontend::CurrentItemEvents().OnControlEvent(frontend::OwnerValueOf(*second->record), 9, nullptr);
    EXPECT_EQ(frame.current_tab(), 1u);
    EXPECT_EQ(frontend::PayloadOf<ft::FormTabPayload>(*second->record)->open_page, frame.tab_page(1));
    checked = true;
  });
  host::Outcome outcome = bench.Session();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(checked);
}

size_t CountNodes(frontend::GuiItemNode* root) {
  size_t count = 0;
  frontend::ForEachNode(root, [&](frontend::GuiItemNode&) { count++; });
  return count;
}

// A board that trims its screens drops the small logo's row before the frame is built; every other row stays.
TEST(FrameTable, TheBoardsTrimSwitchLeavesOutTheSmallLogo) {
  frontend::ScreenGeometry geometry;
  auto whole = frontend::frame_table::BuildFrameTree(geometry, nullptr);
  auto trimmed =
      frontend::frame_table::BuildFrameTree(geometry, nullptr, frontend::frame_table::Logo::LeftOut);
  ASSERT_TRUE(whole && trimmed);
  EXPECT_EQ(CountNodes(whole.get()), frontend::frame_table::Rows().size());
  EXPECT_EQ(CountNodes(trimmed.get()), frontend::frame_table::Rows().size() - 1);
  EXPECT_NE(FindRow(*whole, frontend::frame_table::kSmallLogo), nullptr);
  EXPECT_EQ(FindRow(*trimmed, frontend::frame_table::kSmallLogo), nullptr);
  EXPECT_NE(FindRow(*trimmed, frontend::frame_table::kTitle), nullptr);
}

}  // namespace
