// The item event handler: what it does with a static item's report, what it hands on for setup items, and
// that a report from a tree that is gone is not heard.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_types.h"
#include "gui/toolkit/containers/scroll_stack_container.h"

namespace frontend {
namespace {

namespace it = item_type;
constexpr uint32_t kCommitted = 9;

std::vector<const GuiItemRecord*> handled;
void Record(GuiItemRecord& record, const void*) { handled.push_back(&record); }

// A tree of one root and one child of `type` whose payload is `payload`.
struct Tree {
  Tree(uint32_t type, std::unique_ptr<StaticItemPayload> payload) {
    root.record = std::make_unique<GuiItemRecord>();
    auto child = std::make_unique<GuiItemNode>();
    child->record = std::make_unique<GuiItemRecord>();
    child->record->item_type = type;
    child->record->payload = std::move(payload);
    item = child->record.get();
    AppendChildNode(root, std::move(child));
    handled.clear();
  }
  void Report(CItemEventHandler& handler, const void* data, uint32_t code = kCommitted) {
    handler.OnControlEvent(OwnerValueOf(*item), code, data);
  }
  GuiItemNode root;
  GuiItemRecord* item;
};

std::unique_ptr<StaticItemPayload> Plain() {
  auto payload = std::make_unique<StaticItemPayload>();
  payload->handler = payload->second = &Record;
  return payload;
}

TEST(ItemEvents, OnlyARegisteredTreeIsHeard) {
  CItemEventHandler handler;
  auto list = std::make_unique<OptionListPayload>();
  list->changed = &Record;
  list->option_texts = {u"a", u"b", u"c"};
  OptionListPayload* options = list.get();
  Tree tree(it::kOptionList, std::move(list));
  const uint32_t index = 2;
  tree.Report(handler, &index);
  EXPECT_EQ(options->current, 0);
  EXPECT_TRUE(handled.empty());
  handler.RegisterTree(&tree.root);
  EXPECT_TRUE(handler.IsLive(tree.item));
  tree.Report(handler, &index);
  EXPECT_EQ(options->current, 2);
  EXPECT_EQ(handled, std::vector<const GuiItemRecord*>{tree.item});
  handler.UnregisterTree(&tree.root);
  tree.Report(handler, &index);
  EXPECT_EQ(handled.size(), 1u);
  // A control without an item reports nothing of use.
  handler.OnControlEvent(gui::CControlContainer::kNoOwner, kCommitted, &index);
  handler.OnControlEvent(gui::CControlContainer::kNoOwnerToo, kCommitted, &index);
  EXPECT_EQ(handled.size(), 1u);
}

TEST(ItemEvents, AFreedTreeIsNoLongerHeard) {
  CItemEventHandler& handler = CurrentItemEvents();
  auto gone = std::make_unique<Tree>(it::kTextButton, Plain());
  handler.RegisterTree(&gone->root);
  GuiItemRecord* late = gone->item;
  gone.reset();
  Tree kept(it::kTextButton, Plain());
  handler.RegisterTree(&kept.root);
  // The report of the freed record is compared by address only, and the freed tree is not walked.
  handler.OnControlEvent(uint64_t(reinterpret_cast<uintptr_t>(late)), kCommitted, nullptr);
  EXPECT_TRUE(handled.empty());
  kept.Report(handler, nullptr);
  EXPECT_EQ(handled.size(), 1u);
  handler.UnregisterTree(&kept.root);
}

TEST(ItemEvents, DateAndTimeFieldsKeepTheirRanges) {
  CItemEventHandler handler;
  DialogValues& values = CurrentDialogValues();
  struct Case {
    efi::Time before;
    uint32_t type;
    uint16_t typed;
    uint16_t year;
    uint8_t month, day, hour;
  };
  const Case cases[] = {
      {{2023, 5, 10, 12, 0, 0}, it::kHour, 24, 2023, 5, 10, 0},
      {{2023, 5, 10, 12, 0, 0}, it::kYear, 1990, 1998, 5, 10, 12},
      {{2023, 5, 10, 12, 0, 0}, it::kYear, 3000, 2097, 5, 10, 12},
      {{2023, 1, 31, 12, 0, 0}, it::kMonth, 2, 2023, 2, 28, 12},
      {{2024, 1, 31, 12, 0, 0}, it::kMonth, 2, 2024, 2, 29, 12},
      {{2023, 2, 10, 12, 0, 0}, it::kDay, 31, 2023, 2, 28, 12},
      {{2023, 2, 10, 12, 0, 0}, it::kDay, 0, 2023, 2, 1, 12},
  };
  for (const Case& c : cases) {
    Tree tree(c.type, Plain());
    handler.RegisterTree(&tree.root);
    values.editing_time = c.before;
    tree.Report(handler, &c.typed);
    const efi::Time& t = values.editing_time;
    EXPECT_EQ(t.year, c.year) << c.type << " " << c.typed;
    EXPECT_EQ(t.month, c.month) << c.type << " " << c.typed;
    EXPECT_EQ(t.day, c.day) << c.type << " " << c.typed;
    EXPECT_EQ(t.hour, c.hour) << c.type << " " << c.typed;
    EXPECT_EQ(handled.size(), 1u);  // the field's second callback
    handler.UnregisterTree(&tree.root);
  }
}

TEST(ItemEvents, DialogFieldsTakeWhatFitsThem) {
  CItemEventHandler handler;
  DialogValues& values = CurrentDialogValues();
  // Address fields are lowered to the largest octet they may hold.
  for (auto [type, typed, kept] :
       {std::tuple{0x1003Bu, 250, 223}, {0x1003Cu, 300, 255}, {0x10043u, 10, 10}}) {
    Tree tree(type, Plain());
    handler.RegisterTree(&tree.root);
    uint16_t value = uint16_t(typed);
    tree.Report(handler, &value);
    EXPECT_EQ(values.network_address[type - it::kFirstAddressField], kept) << type;
    handler.UnregisterTree(&tree.root);
  }
  // A typed text is cut to its buffer's length.
  values.edit_max = 4;
  Tree tree(it::kEditBoxText, Plain());
  handler.RegisterTree(&tree.root);
  const char16_t typed[] = u"123456";
  tree.Report(handler, typed);
  EXPECT_EQ(values.edit_text, u"1234");
  EXPECT_EQ(handled.size(), 1u);
}

TEST(ItemEvents, AReportedOrderFillsOnlyWhatTheOrderHolds) {
  CItemEventHandler handler;
  DialogValues& values = CurrentDialogValues();
  struct Case {
    std::vector<uint8_t> kept;       // the order as it was before the report
    std::vector<uint16_t> reported;  // the ids the control reports, in their new order
    std::vector<uint8_t> after;
  };
  const Case cases[] = {
      // A longer report fills the order and stops at its end; a shorter one leaves the rest as it was.
      {{1, 0, 2, 0}, {3, 4, 5, 6}, {3, 0, 4, 0}},
      {{1, 0, 2, 0, 3, 0}, {9}, {9, 0, 2, 0, 3, 0}},
      {{1, 0}, {}, {1, 0}},
  };
  for (const Case& c : cases) {
    Tree tree(it::kFrontPageOrder, Plain());
    handler.RegisterTree(&tree.root);
    values.front_page_order = c.kept;
    gui::StackOrder order{uint32_t(c.reported.size()), c.reported.data()};
    tree.Report(handler, &order);
    EXPECT_EQ(values.front_page_order, c.after) << c.reported.size();
    EXPECT_EQ(handled.size(), 1u);
    handler.UnregisterTree(&tree.root);
  }
  // The front page's order is made on first use, two bytes for each of its tiles.
  Tree tree(it::kFrontPageOrder, Plain());
  handler.RegisterTree(&tree.root);
  values.front_page_order.clear();
  const std::vector<uint16_t> six = {4, 3, 2, 1, 0, 7};
  gui::StackOrder order{uint32_t(six.size()), six.data()};
  tree.Report(handler, &order);
  EXPECT_EQ(values.front_page_order, (std::vector<uint8_t>{4, 0, 3, 0, 2, 0, 1, 0, 0, 0}));
  handler.UnregisterTree(&tree.root);
}

TEST(ItemEvents, SetupItemsGoToTheBoundHandler) {
  static std::vector<uint32_t> codes;
  codes.clear();
  CItemEventHandler handler;
  Tree tree(it::kValue, nullptr);
  tree.item->tag = ItemTag::Setup;
  handler.RegisterTree(&tree.root);
  const uint32_t index = 1;
  tree.Report(handler, &index);  // nothing bound: nothing happens
  handler.BindSetupItemEvents([](GuiItemRecord&, uint32_t code, const void*) { codes.push_back(code); });
  tree.Report(handler, &index);
  tree.Report(handler, nullptr, 13);
  EXPECT_EQ(codes, (std::vector<uint32_t>{kCommitted, 13}));
}

}  // namespace
}  // namespace frontend
