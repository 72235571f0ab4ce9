// The one-page view's tree as its table builds it: the rows in place under their parents, the board's
// choices dropping the wordmark and the storage lines, the items and their callbacks, the geometry scaled to
// the screen, the fan rows and the boot priority items.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "frontend/screens/boot_page.h"
#include "frontend/screens/one_page_table.h"
#include "platform/byte_reader.h"

namespace frontend::one_page {
namespace {

size_t NodeCount(GuiItemNode* root) {
  size_t n = 0;
  ForEachNode(root, [&](GuiItemNode&) { n++; });
  return n;
}

int32_t Value(const GuiItemNode& node, uint32_t code) {
  const gui::AttributeEntry* entry = node.attributes.Find(code);
  return entry ? int32_t(platform::ByteReader(entry->value).U32()) : -1;
}

// Every parent a row names comes before it, and every key a row or a built item names has its set: a typo in
// either would leave a part of the view off the screen or without its looks.
TEST(OnePageTable, EveryRowHasItsParentBeforeItAndEveryKeyItsSet) {
  for (auto [rows, sets] : {std::pair{PimRows(), PimSets()}, std::pair{PimFaqRows(), PimFaqSets()}}) {
    std::set<uint32_t> ids, keys;
    for (const AttributeSetRow& s : sets) keys.insert(s.key);
    ASSERT_EQ(sets.back().key, 0u);
    size_t roots = 0;
    for (const LayoutRow& row : rows) {
      if (row.parent == 0)
        roots++;
      else
        EXPECT_TRUE(ids.count(row.parent)) << row.id << " before its parent " << row.parent;
      ids.insert(row.id);
      EXPECT_TRUE(keys.count(row.set_key)) << "row " << row.id << " names no set " << row.set_key;
    }
    EXPECT_EQ(roots, 1u);
  }
  std::set<uint32_t> keys;
  for (const AttributeSetRow& s : PimSets()) keys.insert(s.key);
  for (uint32_t k : {key::kFanRow, key::kFanSpinner, key::kFanCaption, key::kFanReading})
    EXPECT_TRUE(keys.count(k)) << k;
  for (uint32_t kind : {1u, 2u, 3u, 5u}) EXPECT_TRUE(keys.count(key::kBootItemBase + kind)) << kind;
}

TEST(OnePageTable, TheBoardsChoicesDropTheWordmarkAndTheStorageLines) {
  // 90 rows and two fan rows of four nodes; the wordmark is one row, the storage lines five.
  struct Case {
    PimBoardChoices board;
    size_t nodes;
  };
  const Case cases[] = {{{false, false}, 98}, {{true, false}, 97}, {{false, true}, 93}, {{true, true}, 92}};
  for (const Case& c : cases) {
    std::unique_ptr<GuiItemNode> root = BuildPimModeTree(ScreenGeometry{}, c.board, nullptr);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->id, row::kRoot);
    EXPECT_EQ(NodeCount(root.get()), c.nodes) << c.board.trimmed << c.board.hide_storage;
    EXPECT_EQ(FindNodeById(root.get(), row::kLogo) != nullptr, !c.board.trimmed);
    GuiItemNode* ports = FindNodeById(root.get(), row::kStoragePorts);
    ASSERT_TRUE(ports);
    EXPECT_EQ(ports->child_count(), c.board.hide_storage ? 0u : 5u);
  }
}

TEST(OnePageTable, EachRowGetsItsItemTypeAndTheButtonsTheirCallbacks) {
  std::unique_ptr<GuiItemNode> root = BuildPimModeTree(ScreenGeometry{}, {}, this);
  ASSERT_TRUE(root);
  struct Case {
    uint32_t id, type;
    bool callback;
    ItemHandler second;
  };
  const Case cases[] = {
      {row::kRoot, item::kViewRoot, true, &StepPimInformation},
      {row::kClock, item::kButton, true, &OpenDateTimeDialog},
      {row::kLanguage, item::kToolButton, true, &OnPimLanguageButton},
      {row::kVentraControl, item::kToolButton, true, &OnPimVentraButton},
      {row::kSearchFaq, item::kToolButton, true, &OnPimFaqButton},
      {row::kCpuChart, item::kCpuChart, false, nullptr},
      {row::kDramProfile, item::kDramProfile, true, &OnDramProfileChosen},
      {row::kTuningPrevious, item::kArrow, true, &PreviousTuningProfile},
      {row::kTuningNext, item::kArrow, true, &NextTuningProfileArrow},
      {row::kTuningBadge, 0, true, &NextTuningProfile},
      {row::kAdvancedMode, item::kButton, true, &LeavePimMode},
      {row::kBootList, item::kBootList, true, nullptr},
      {row::kDramProfileText, item::kText, false, nullptr},
  };
  for (const Case& c : cases) {
    GuiItemNode* node = FindNodeById(root.get(), c.id);
    ASSERT_TRUE(node && node->record) << c.id;
    EXPECT_EQ(node->record->item_type, c.type) << c.id;
    EXPECT_EQ(node->has_callback, c.callback) << c.id;
    ASSERT_TRUE(node->record->payload) << c.id;
    EXPECT_EQ(node->record->payload->second, c.second) << c.id;
    EXPECT_EQ(node->record->payload->context, this) << c.id;
  }
  // The boot list keeps its handler where the item events look for a list's.
  EXPECT_EQ(FindNodeById(root.get(), row::kBootList)->record->payload->handler, &OnBootPriorityList);
  GuiItemNode* dram = FindNodeById(root.get(), row::kDramProfile);
  EXPECT_EQ(dram->value_kind, uint32_t(gui::ValueKind::OneOf));
  ASSERT_TRUE(PayloadOf<OptionListPayload>(*dram->record));
  EXPECT_EQ(PayloadOf<OptionListPayload>(*dram->record)->changed, &OnDramProfileChosen);
}

TEST(OnePageTable, GeometryIsScaledToTheScreen) {
  std::unique_ptr<GuiItemNode> root = BuildPimModeTree(MakeGeometry(1280, 720), {}, nullptr);
  ASSERT_TRUE(root);
  GuiItemNode* list = FindItemNode(root.get(), key::kBootList);
  ASSERT_TRUE(list);
  // At 13,66 271x245 on 1024 x 768: x and width by 1.25, y and height by 0.9375, truncated.
  EXPECT_EQ(Value(*list, gui::attribute::kLeft), 16);
  EXPECT_EQ(Value(*list, gui::attribute::kTop), 61);
  EXPECT_EQ(Value(*list, gui::attribute::kWidth), 338);
  EXPECT_EQ(Value(*list, gui::attribute::kHeight), 229);
  // A text's size goes with the height; its face is named whole.
  GuiItemNode* title = FindNodeById(root.get(), 45084);
  ASSERT_TRUE(title);
  EXPECT_EQ(Value(*title, gui::attribute::kFontSize), 15);
  const gui::AttributeEntry* face = title->attributes.Find(gui::attribute::kFontGuid);
  ASSERT_TRUE(face);
  EXPECT_EQ(face->value.size(), 16u);
}

// The tuning profile's small picture stands clear of the column of its three words and of the large picture.
TEST(OnePageTable, TheTuningPicturesStandClearOfTheProfileWords) {
  std::unique_ptr<GuiItemNode> root = BuildPimModeTree(MakeGeometry(1024, 768), {}, nullptr);
  ASSERT_TRUE(root);
  GuiItemNode* small = FindNodeById(root.get(), 45155);
  GuiItemNode* large = FindNodeById(root.get(), 45151);
  ASSERT_TRUE(small && large);
  for (uint32_t word : {45160u, 45162u, 45164u}) {
    GuiItemNode* caption = FindNodeById(root.get(), word);
    ASSERT_TRUE(caption);
    EXPECT_GE(Value(*small, gui::attribute::kLeft),
              Value(*caption, gui::attribute::kLeft) + Value(*caption, gui::attribute::kWidth))
        << word;
  }
  EXPECT_GE(Value(*small, gui::attribute::kLeft),
            Value(*large, gui::attribute::kLeft) + Value(*large, gui::attribute::kWidth));
}

TEST(OnePageTable, TheFanListHasARowPerFan) {
  std::unique_ptr<GuiItemNode> root = BuildPimModeTree(ScreenGeometry{}, {}, nullptr);
  GuiItemNode* list = FindItemNode(root.get(), key::kFanList);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->child_count(), 2u);
  for (GuiItemNode* fan = list->first_child(); fan; fan = fan->next()) {
    EXPECT_EQ(fan->set_key, key::kFanRow);
    EXPECT_EQ(Value(*fan, gui::attribute::kWidth), 175);
    std::vector<uint32_t> keys;
    for (GuiItemNode* part = fan->first_child(); part; part = part->next()) keys.push_back(part->set_key);
    EXPECT_EQ(keys, (std::vector<uint32_t>{key::kFanSpinner, key::kFanCaption, key::kFanReading}));
  }
}

TEST(OnePageTable, BootPriorityItemsAreBuiltOnePerOptionAndFreedAgain) {
  std::unique_ptr<GuiItemNode> root = BuildPimModeTree(ScreenGeometry{}, {}, nullptr);
  const uint16_t options[] = {0x101, 0x100};
  ASSERT_TRUE(BuildPimBootList(*root, options, ScreenGeometry{}, nullptr));
  GuiItemNode* list = FindItemNode(root.get(), key::kBootList);
  ASSERT_EQ(list->child_count(), 2u);
  EXPECT_EQ(list->redraw, RedrawLevel::Rebuild);
  std::vector<uint16_t> shown;
  for (GuiItemNode* item = list->first_child(); item; item = item->next()) {
    EXPECT_EQ(item->record->item_type, item::kBootItem);
    EXPECT_TRUE(item->has_callback);
    // An option that is not there counts as a hard disk.
    EXPECT_EQ(item->set_key, key::kBootItemBase + uint32_t(BootDeviceKind::HardDisk));
    EXPECT_EQ(Value(*item, gui::attribute::kHeight), 54);
    shown.push_back(PayloadOf<BootOptionPayload>(*item->record)->number);
  }
  EXPECT_EQ(shown, (std::vector<uint16_t>{0x101, 0x100}));
  FreeBootPriorityItems(*root);
  EXPECT_EQ(list->child_count(), 0u);
}

}  // namespace
}  // namespace frontend::one_page
