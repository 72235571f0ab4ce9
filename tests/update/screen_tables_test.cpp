// The utility's screens as built from their tables: every row becomes its node under its parent with the
// item type, value kind and events the screen needs, every row finds its attribute set, and the rows of the
// features a board switches off are gone.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "frontend/tree/item_types.h"
#include "frontend/tree/layout_table.h"
#include "update/screens/flash_tables.h"
#include "update/screens/network_tables.h"

namespace {

using frontend::GuiItemNode;
namespace type = frontend::item_type;

std::set<uint32_t> Ids(GuiItemNode* root) {
  std::set<uint32_t> ids;
  frontend::ForEachNode(root, [&](GuiItemNode& node) { ids.insert(node.id); });
  return ids;
}

// Every node's key is its id + 2048 and names a set of the table (no node is left with the class defaults).
void ExpectEverySetFound(GuiItemNode* root) {
  frontend::ForEachNode(root, [](GuiItemNode& node) {
    EXPECT_EQ(node.set_key, node.id + 2048) << node.id;
    EXPECT_FALSE(node.attributes.empty()) << "no attribute set for row " << node.id;
  });
}

GuiItemNode& Node(GuiItemNode* root, uint32_t id) {
  GuiItemNode* node = frontend::FindNodeById(root, id);
  EXPECT_NE(node, nullptr) << id;
  static GuiItemNode none;
  return node ? *node : none;
}

const frontend::ScreenGeometry kScreen{};

// A dialog's tree as its popup builds it: the one build rule over its table, then what the screen completes.
std::unique_ptr<GuiItemNode> BuiltDialog(const frontend::DialogTable& table, void (*complete)(GuiItemNode&)) {
  auto root = frontend::BuildLayoutTree(table.rows, table.sets, kScreen, table.item_type_of, nullptr);
  if (root) complete(*root);
  return root;
}
std::unique_ptr<GuiItemNode> MethodDialog(const update::FlashPageOptions& options) {
  std::vector<frontend::LayoutRow> rows = update::UpdateMethodRows(options);
  return BuiltDialog(update::UpdateMethodTable(rows), &update::CompleteUpdateMethodTree);
}

TEST(FlashPageTable, EveryRowIsBuiltWithItsTypeAndEvents) {
  auto root = update::BuildFlashPageTree({true, false}, true, kScreen);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Ids(root.get()).size(), 37u);
  ExpectEverySetFound(root.get());
  using namespace update::flash_row;
  EXPECT_EQ(root->id, kPage);
  EXPECT_EQ(root->record->item_type, update::kFlashPageRootType);
  EXPECT_TRUE(root->has_callback);
  EXPECT_EQ(root->record->payload->second, &update::FlashPageKeyHandler);
  struct Expected {
    uint32_t id, parent, item_type;
  };
  const Expected rows[] = {
      {kInternetButton, kInternetBox, type::kTextItemToo},
      {kDriveList, kDriveBox, type::kTextListToo},
      {kFolderList, kFolderBox, type::kTextListToo},
      {kProgressBar, kPage, type::kProgressMessage},
      {kExit, kExitBox, type::kTextButton},
      {kHelpKeys, kHelpBox, type::kText},
      {kNewDate, kFileBox, type::kText},
      {kStorageIcon, kStorageBox, 0},
      {kBackdrop, kPage, 0},
  };
  for (const Expected& row : rows) {
    GuiItemNode& node = Node(root.get(), row.id);
    ASSERT_NE(node.parent(), nullptr) << row.id;
    EXPECT_EQ(node.parent()->id, row.parent) << row.id;
    EXPECT_EQ(node.record->item_type, row.item_type) << row.id;
  }
  EXPECT_EQ(Node(root.get(), kDriveList).record->payload->first, &update::FlashDriveListCallback);
  EXPECT_EQ(Node(root.get(), kFolderList).record->payload->first, &update::SelectFlashFile);
  EXPECT_TRUE(Node(root.get(), kFolderList).has_callback);
  EXPECT_EQ(Node(root.get(), kExit).record->payload->handler, &update::ExitButtonHandler);
  EXPECT_EQ(Node(root.get(), kExit).record->payload->string_id, 568);
  GuiItemNode& bar = Node(root.get(), kProgressBar);
  EXPECT_EQ(bar.value_kind, update::kProgressValueKind);
  EXPECT_EQ(bar.value_type, uint32_t(gui::ValueType::S64));
  EXPECT_EQ(Node(root.get(), kTitle).value_kind, uint32_t(gui::ValueKind::OneOf));
}

TEST(FlashPageTable, SwitchedOffFeaturesLoseTheirRows) {
  using namespace update::flash_row;
  struct Case {
    update::FlashPageOptions options;
    bool volumes;
    std::set<uint32_t> gone;
  };
  const Case cases[] = {
      {{false, false}, true, {kInternetBox, kInternetButton, kInternetSeparator}},
      {{true, true}, true, {kTopPicture}},
      {{true, false}, false, {kDriveList, kFolderList}},
      {{false, true},
       false,
       {kInternetBox, kInternetButton, kInternetSeparator, kTopPicture, kDriveList, kFolderList}},
  };
  for (const Case& c : cases) {
    auto root = update::BuildFlashPageTree(c.options, c.volumes, kScreen);
    ASSERT_NE(root, nullptr);
    std::set<uint32_t> ids = Ids(root.get());
    EXPECT_EQ(ids.size(), 37 - c.gone.size());
    for (uint32_t id : c.gone) EXPECT_EQ(ids.count(id), 0u) << id;
    // The rows after a dropped one keep their parents.
    EXPECT_EQ(Node(root.get(), kExit).parent()->id, kExitBox);
    EXPECT_EQ(Node(root.get(), kStorage).parent()->id, kStorageBox);
  }
}

TEST(UpdateMethodTable, TheInternetButtonGoesWithTheFeature) {
  using namespace update::flash_row;
  auto with = MethodDialog({true, false});
  ASSERT_NE(with, nullptr);
  EXPECT_EQ(Ids(with.get()).size(), 11u);
  ExpectEverySetFound(with.get());
  EXPECT_EQ(with->record->item_type, type::kDialogRoot);
  for (uint32_t id : {kStorageMethod, kInternetMethod, kMethodNext}) {
    EXPECT_EQ(Node(with.get(), id).record->item_type, type::kTextButton) << id;
    EXPECT_EQ(Node(with.get(), id).parent()->id, id == kMethodNext ? kMethodBox : kMethodRow) << id;
  }
  EXPECT_EQ(Node(with.get(), kInternetMethod).record->payload->handler, &update::OnInternetMethod);
  // The item event handler hands a text button's press to its second callback: the row's handler.
  for (uint32_t id : {kStorageMethod, kInternetMethod, kMethodNext})
    EXPECT_EQ(Node(with.get(), id).record->payload->second, Node(with.get(), id).record->payload->handler)
        << id;
  auto without = MethodDialog({false, false});
  std::set<uint32_t> ids = Ids(without.get());
  EXPECT_EQ(ids.size(), 9u);
  EXPECT_EQ(ids.count(kInternetMethod) + ids.count(kMethodDivider), 0u);
}

TEST(NetworkDialogTable, FivePagesAndTheirFieldsBindToTheSettings) {
  using namespace update::network_row;
  auto root = BuiltDialog(update::NetworkDialogTable(), &update::CompleteNetworkDialogTree);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Ids(root.get()).size(), 74u);
  ExpectEverySetFound(root.get());
  EXPECT_EQ(root->record->item_type, type::kDialogRoot);
  EXPECT_EQ(root->child_count(), 7u);  // the shade, the band and the five pages
  // The octet boxes in row order are the sixteen address fields, each ranged by its item type.
  for (uint32_t i = 0; i < 16; i++) {
    GuiItemNode& octet = Node(root.get(), OctetRow(i));
    EXPECT_EQ(octet.layout, frontend::LayoutType::EditBox) << i;
    EXPECT_EQ(octet.record->item_type, type::kFirstAddressField + i) << i;
    EXPECT_EQ(octet.value_kind, update::kDialogNumberKind) << i;
    EXPECT_TRUE(octet.has_callback) << i;
  }
  EXPECT_EQ(Node(root.get(), kAccount).record->item_type, type::kNetworkText);
  EXPECT_EQ(Node(root.get(), kPassword).record->item_type, type::kNetworkTextToo);
  EXPECT_EQ(Node(root.get(), kPassword).value_type, uint32_t(gui::ValueType::Password));
  EXPECT_EQ(Node(root.get(), kPassword).value_kind, uint32_t(gui::ValueKind::TextLength));
  // The dots between the octets show their string; nothing but the boxes takes a range.
  EXPECT_EQ(Node(root.get(), OctetRow(0) + 1).record->item_type, type::kText);
  EXPECT_EQ(Node(root.get(), OctetRow(0) + 1).record->payload->string_id, 622);
  for (uint32_t id : {kDhcp, kTypeNext, kLatestOk, kResultOk, kTypeTitle, kLatestPicture})
    EXPECT_EQ(Node(root.get(), id).value_kind, 0u) << id;
  for (uint32_t id : {kDhcp, kPppoe, kFixedIp}) {
    EXPECT_EQ(Node(root.get(), id).layout, frontend::LayoutType::ImageButton) << id;
    EXPECT_EQ(Node(root.get(), id).parent()->id, kTypeRow) << id;
  }
  EXPECT_EQ(Node(root.get(), kLatestOk).record->payload->handler, &update::DownloadAndFlash);
  for (uint32_t id : {kDhcp, kFixedOk, kLatestOk, kResultOk})
    EXPECT_EQ(Node(root.get(), id).record->payload->second, Node(root.get(), id).record->payload->handler)
        << id;
}

// The dialog's rows, each under its parent with its layout type and string (0: none), page by page.
TEST(NetworkDialogTable, EveryRowStandsUnderItsParentWithItsTypeAndString) {
  using L = frontend::LayoutType;
  struct Row {
    uint32_t id, parent;
    L layout;
    uint16_t string;
  };
  std::vector<Row> rows = {
      {700466, 0, L::Popup, 0},
      {700467, 700466, L::Picture, 0},
      {700468, 700466, L::Picture, 0},
      {700469, 700466, L::Page, 0},
      {700470, 700469, L::Caption, 600},
      {700471, 700469, L::Caption, 607},
      {700472, 700469, L::Separator, 0},
      {700473, 700469, L::Page, 0},
      {700474, 700473, L::ImageButton, 608},
      {700475, 700473, L::ImageButton, 609},
      {700476, 700473, L::ImageButton, 610},
      {700477, 700469, L::PushButton, 631},
      {700478, 700469, L::PushButton, 633},
      {700479, 700466, L::Page, 0},
      {700480, 700479, L::Caption, 611},
      {700481, 700479, L::Caption, 612},
      {700482, 700479, L::Separator, 0},
      {700483, 700479, L::Caption, 613},
      {700484, 700479, L::EditBox, 0},
      {700485, 700479, L::Caption, 614},
      {700486, 700479, L::EditBox, 0},
      {700487, 700479, L::PushButton, 630},
      {700488, 700479, L::PushButton, 632},
      {700489, 700466, L::Page, 0},
      {700490, 700489, L::Caption, 615},
      {700491, 700489, L::Caption, 616},
      {700492, 700489, L::Separator, 0},
      {700527, 700489, L::PushButton, 630},
      {700528, 700489, L::PushButton, 632},
      {700529, 700466, L::Page, 0},
      {700530, 700529, L::Picture, 0},
      {700531, 700529, L::Caption, 623},
      {700532, 700529, L::Caption, 624},
      {700533, 700529, L::Caption, 625},
      {700534, 700529, L::Caption, 626},
      {700535, 700529, L::Caption, 627},
      {700536, 700529, L::PushButton, 634},
      {700537, 700529, L::PushButton, 633},
      {700538, 700466, L::Page, 0},
      {700539, 700538, L::Caption, 628},
      {700540, 700538, L::Caption, 629},
      {700541, 700538, L::PushButton, 632},
  };
  // Four address lines of eight rows: the line's caption, then four octet boxes with a dot between each two.
  for (uint32_t line = 0; line < 4; line++) {
    uint32_t first = 700493 + 8 * line;
    rows.push_back({first, 700489, L::Caption, uint16_t(617 + line)});
    for (uint32_t i = 1; i < 8; i++)
      rows.push_back({first + i, 700489, i % 2 ? L::EditBox : L::Caption, uint16_t(i % 2 ? 0 : 622)});
  }
  ASSERT_EQ(rows.size(), 74u);
  auto root = BuiltDialog(update::NetworkDialogTable(), &update::CompleteNetworkDialogTree);
  ASSERT_NE(root, nullptr);
  std::set<uint32_t> expected;
  for (const Row& row : rows) {
    expected.insert(row.id);
    GuiItemNode& node = Node(root.get(), row.id);
    EXPECT_EQ(node.layout, row.layout) << row.id;
    EXPECT_EQ(node.parent() ? node.parent()->id : 0, row.parent) << row.id;
    const frontend::StaticItemPayload* payload = node.record ? node.record->static_payload() : nullptr;
    uint16_t string =
        payload && payload->string_id != frontend::StaticItemPayload::kNoString ? payload->string_id : 0;
    EXPECT_EQ(string, row.string) << row.id;
  }
  EXPECT_EQ(Ids(root.get()), expected);
}

}  // namespace
