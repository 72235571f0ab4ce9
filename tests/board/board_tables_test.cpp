// The board pages' layout tables: every row becomes a node under its parent, each node finds its own set
// (and only its own: a set that runs into the next one gives a node two positions), the handlers and list
// callbacks reach the items, and a board switch drops its row before the build.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

#include "frontend/screens/drive_dialog_table.h"
#include "frontend/screens/oc_profile_table.h"
#include "frontend/screens/tree_map_table.h"
#include "frontend/tree/item_types.h"
#include "frontend/tree/layout_table.h"
#include "gui/toolkit/containers/tree_node_container.h"
#include "gui/toolkit/control/control_container.h"

namespace frontend {

namespace {

struct Table {
  const char* name;
  std::function<std::unique_ptr<GuiItemNode>(const ScreenGeometry&)> build;
  size_t nodes;
};

size_t CountNodes(GuiItemNode* root) {
  size_t n = 0;
  ForEachNode(root, [&](GuiItemNode&) { n++; });
  return n;
}

const gui::AttributeEntry* Find(const GuiItemNode& node, uint32_t code) { return node.attributes.Find(code); }
int32_t Value(const GuiItemNode& node, uint32_t code) {
  const gui::AttributeEntry* e = Find(node, code);
  int32_t v = 0;
  if (e) std::memcpy(&v, e->value.data(), std::min(e->value.size(), sizeof(v)));
  return v;
}

// The two dialogs' trees as their screens build them: the build rule, then what the screen completes.
std::unique_ptr<GuiItemNode> BuildDriveDialog(const ScreenGeometry& g, void*) {
  DialogTable table = drive_dialog::DriveDialogTable();
  auto root = BuildLayoutTree(table.rows, table.sets, g, table.item_type_of);
  if (root) drive_dialog::CompleteDriveDialog(*root);
  return root;
}
std::unique_ptr<GuiItemNode> BuildOcProfileMenu(const ScreenGeometry& g, bool without_logo, void*) {
  oc_profile_table::OcProfileRows rows = oc_profile_table::OcProfileTableRows(without_logo);
  auto root = BuildLayoutTree(rows.span(), oc_profile_table::OcProfileSets(), g,
                              &oc_profile_table::OcProfileItemType);
  if (root) oc_profile_table::CompleteOcProfileMenu(*root);
  return root;
}

std::vector<Table> Tables() {
  return {
      {"drive dialog", [](const ScreenGeometry& g) { return BuildDriveDialog(g, nullptr); }, 8},
      {"O.C. profile", [](const ScreenGeometry& g) { return BuildOcProfileMenu(g, false, nullptr); }, 23},
      {"tree map", [](const ScreenGeometry& g) { return tree_map_table::BuildTreeMapPage(g, nullptr); }, 23},
  };
}

TEST(BoardTables, EveryRowIsANodeWithItsOwnSet) {
  for (const Table& table : Tables()) {
    SCOPED_TRACE(table.name);
    auto root = table.build(MakeGeometry(1024, 768));
    ASSERT_TRUE(root);
    EXPECT_EQ(CountNodes(root.get()), table.nodes);
    ForEachNode(root.get(), [&](GuiItemNode& node) {
      SCOPED_TRACE(node.id);
      EXPECT_FALSE(node.attributes.empty()) << "no set " << node.set_key;
      size_t positions = 0;
      for (const gui::AttributeEntry& e : node.attributes.entries())
        positions += e.id == gui::attribute::kLeft;
      EXPECT_LE(positions, 1u) << "set " << node.set_key << " runs into the next";
      EXPECT_EQ(node.redraw, RedrawLevel::All);
      const StaticItemPayload* payload = node.record->static_payload();
      EXPECT_EQ(node.has_callback, payload->handler || payload->first);
    });
  }
}

TEST(BoardTables, TreeMapScrollButtonsSitInTheTreeBarWithTheirHandlers) {
  // At 1280 x 800 the design's units grow by 1.25 across and about 1.04 down.
  auto root = tree_map_table::BuildTreeMapPage(MakeGeometry(1280, 800), nullptr);
  ASSERT_TRUE(root);
  GuiItemNode* bar = FindNodeById(root.get(), tree_map_table::kTreeBar);
  ASSERT_TRUE(bar);
  struct Case {
    uint32_t id;
    ItemHandler handler;
    int32_t x;
  } cases[] = {{tree_map_table::kScrollUp, &tree_map_table::ScrollTreeMapUp, 11},
               {tree_map_table::kScrollDown, &tree_map_table::ScrollTreeMapDown, 60},
               {tree_map_table::kExpandAll, &tree_map_table::ToggleExpandAll, 112}};
  for (const Case& c : cases) {
    GuiItemNode* button = FindNodeById(root.get(), c.id);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->parent(), bar);
    EXPECT_EQ(button->layout, LayoutType::PushButton);
    EXPECT_EQ(button->record->item_type, item_type::kTextButton);
    EXPECT_EQ(button->record->static_payload()->handler, c.handler);
    EXPECT_TRUE(button->has_callback);
    EXPECT_EQ(Value(*button, gui::attribute::kLeft), c.x);
    EXPECT_EQ(Value(*button, gui::attribute::kWidth), 30);
    EXPECT_EQ(Value(*button, gui::attribute::kHeight), 25);
  }
  // The expand button offers "expand all" at the start.
  EXPECT_EQ(Value(*FindNodeById(root.get(), tree_map_table::kExpandAll), gui::attribute::kFirstImageId),
            tree_map_table::kExpandImages[0]);
}

TEST(BoardTables, TreeMapRowsTakeTheSetsOfWhatIsAddedLater) {
  const ScreenGeometry g = MakeGeometry(1024, 768);
  std::map<uint32_t, std::pair<int32_t, bool>> expected = {{tree_map_table::kLinkSet, {445, true}},
                                                           {tree_map_table::kLeafSet, {445, false}}};
  for (auto [key, want] : expected) {
    GuiItemNode node;
    tree_map_table::ApplyTreeMapSet(node, key, g);
    EXPECT_EQ(Value(node, gui::attribute::kWidth), want.first);
    EXPECT_EQ(Value(node, gui::CTreeNodeContainer::kExpandableAttribute) != 0, want.second);
  }
}

TEST(BoardTables, OcProfileDropsTheLogoRowAndBindsItsLists) {
  auto with = BuildOcProfileMenu(MakeGeometry(1024, 768), false, nullptr);
  auto without = BuildOcProfileMenu(MakeGeometry(1024, 768), true, nullptr);
  ASSERT_TRUE(with && without);
  EXPECT_TRUE(FindNodeById(with.get(), oc_profile_table::kLogo));
  EXPECT_FALSE(FindNodeById(without.get(), oc_profile_table::kLogo));
  EXPECT_EQ(CountNodes(without.get()), oc_profile_table::kRowCount - 1);
  // The rows after the dropped one keep their parents.
  GuiItemNode* exit = FindNodeById(without.get(), oc_profile_table::kExit);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->parent()->id, oc_profile_table::kExitBox);
  EXPECT_EQ(without->record->item_type, oc_profile_table::kRootItem);
  EXPECT_EQ(without->record->static_payload()->handler, &oc_profile_table::OcProfileKeyHandler);
  struct Case {
    uint32_t id;
    ItemHandler callback;
  } lists[] = {{oc_profile_table::kDrives, &oc_profile_table::OcProfileDriveCallback},
               {oc_profile_table::kFiles, &oc_profile_table::OcProfileFileCallback}};
  for (const Case& c : lists) {
    GuiItemNode* list = FindNodeById(without.get(), c.id);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->record->item_type, item_type::kTextListToo);
    EXPECT_EQ(list->record->static_payload()->first, c.callback);
    EXPECT_EQ(list->value_kind, uint32_t(gui::ValueKind::OneOf));
  }
}

TEST(BoardTables, DriveDialogListsTheDrivesUnderItsPrompt) {
  auto root = BuildDriveDialog(MakeGeometry(1024, 768), nullptr);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->layout, LayoutType::Popup);
  EXPECT_EQ(Value(*root, gui::attribute::kHeight), 786);
  GuiItemNode* list = FindNodeById(root.get(), drive_dialog::kDrives);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->parent()->id, drive_dialog::kBody);
  EXPECT_EQ(list->record->static_payload()->first, &drive_dialog::SaveScreenshot);
  // The list's font is given whole: all 16 bytes of its GUID.
  const gui::AttributeEntry* font = Find(*list, gui::attribute::kFontGuid);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->value.size(), 16u);
}

}  // namespace
}  // namespace frontend
