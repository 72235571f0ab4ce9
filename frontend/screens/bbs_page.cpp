#include "frontend/screens/bbs_page.h"

#include "boot/context.h"
#include "boot/options/boot_list.h"
#include "engine/core/debug_print.h"
#include "engine/hii/strings.h"
#include "frontend/saved_screen.h"
#include "frontend/screens/dialogs.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_types.h"
#include "gui/toolkit/core/gui_context.h"

namespace frontend {
namespace {

using L = LayoutType;

using namespace page_sets;

namespace row {
inline constexpr uint32_t kRoot = 57, kBackdrop = 58, kBack = 59, kTitle = 60, kDevices = 61;
}
namespace key {
inline constexpr uint32_t kRoot = 16, kBackdrop = 17, kBack = 18, kTitle = 19, kDevices = 22, kDevice = 23;
}
namespace type {
inline constexpr uint32_t kBack = 0x10070, kRoot = 0x10071, kDevices = 0x10072;
}
inline constexpr uint16_t kBbsMenuText = 174;

void BbsPageBack(GuiItemRecord& record, const void* data) { CBbsPage::OnBack(record, data); }

constexpr LayoutRow kRows[] = {
    {nullptr, 0, 0, L::Page, 0, row::kRoot, key::kRoot},
    {nullptr, 0, 0, L::Picture, row::kRoot, row::kBackdrop, key::kBackdrop},
    {&BbsPageBack, 0, 0, L::PushButton, row::kRoot, row::kBack, key::kBack},
    {nullptr, kBbsMenuText, 105, L::Caption, row::kRoot, row::kTitle, key::kTitle},
    {nullptr, 0, 202, L::VerticalList, row::kRoot, row::kDevices, key::kDevices},
};

constexpr auto kSets = [] {
  SetTable<64> t;
  FullScreen(t, key::kRoot);
  FullScreen(t, key::kBackdrop, kListBackdrop);
  // Wider than the Boot page's title: "BBS Menu" at this size does not fit in 120 and would break in two.
  BackAndTitle(t, key::kBack, key::kTitle, 260);
  DeviceColumn(t, key::kDevices);
  DeviceButton(t, key::kDevice, kHardDiskPictures);
  t.Add(kEndOfSets);
  return t;
}();

uint32_t RowItemType(uint32_t id) {
  switch (id) {
    case row::kRoot:
      return type::kRoot;
    case row::kBack:
      return type::kBack;
    case row::kTitle:
      return item_type::kDialogText;
    case row::kDevices:
      return type::kDevices;
    default:
      return 0;
  }
}

std::u16string Shown(const std::vector<uint8_t>& text) {
  std::u16string shown;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    char16_t c = char16_t(text[i] | text[i + 1] << 8);
    if (!c) break;
    shown.push_back(c);
  }
  return shown;
}

}  // namespace

CBbsPage::CBbsPage(TreeHost& host, IBbsPageClient* client) : page_(host), client_(client) {
  std::unique_ptr<GuiItemNode> root = BuildLayoutTree(kRows, kSets.sets(), host.geometry, &RowItemType, this);
  page_.Adopt(std::move(root));
  if (host.gui) host.gui->application().AddKeyListener(this);
}

CBbsPage::~CBbsPage() {
  if (TreeHost& host = page_.host(); host.gui) host.gui->application().RemoveKeyListener(this);
}

void CBbsPage::OnAction(gui::ActionCode action) {
  // Esc on the page is its back button; a box over the page has the keys.
  if (shown() && !ModalDialogActive() && action == gui::action::kEscape && client_) client_->OnBbsPageBack();
}

void CBbsPage::Reload() {
  GuiItemNode* devices = FindNodeById(root(), row::kDevices);
  if (!devices) return;
  DetachTreeWidgets(*devices);
  while (GuiItemNode* child = devices->first_child()) (void)RemoveChildNode(*devices, child);
  efi::Ignore(boot::PrepareBootMenuList());
  const uint16_t count = boot::CountBootListItems();
  for (uint16_t i = 0; i < count; i++) {
    const efi::Char16* name = boot::GetBootListItemName(i, boot::ItemOrder::BootOrder);
    auto node = std::make_unique<GuiItemNode>();
    node->record = std::make_unique<GuiItemRecord>();
    node->record->item_type = item_type::kBbsBoot;
    node->record->payload = std::make_unique<StaticItemPayload>();
    StaticItemPayload& payload = *node->record->payload;
    // The item's name becomes a string of the program's own package, in every language.
    if (name && *name) payload.string_id = engine::NewTokenAllLanguages(engine::kOwnPackage, name);
    payload.value = i;
    payload.handler = &CBbsPage::OnDevice;
    payload.context = this;
    node->value_type = 105;
    node->layout = LayoutType::PushButton;
    node->has_callback = true;
    node->set_key = key::kDevice;
    AppendChildNode(*devices, std::move(node));
  }
  ApplyAttributeSets(*root(), kSets.sets(), page_.host().geometry);
  devices->Raise(RedrawLevel::Rebuild);
  page_.ApplyLevels();
  engine::DebugLog("Setup: BBS page lists %d devices\n", int(count));
}

std::vector<std::u16string> CBbsPage::names() const {
  std::vector<std::u16string> shown;
  GuiItemNode* devices = FindNodeById(root(), row::kDevices);
  for (GuiItemNode* child = devices ? devices->first_child() : nullptr; child; child = child->next())
    if (child->record) shown.push_back(Shown(GetItemText(*child->record)));
  return shown;
}

void CBbsPage::Show(bool shown) {
  GuiItemNode* devices = FindNodeById(root(), row::kDevices);
  page_.Show(shown, devices && devices->first_child() ? key::kDevice : key::kBack);
  if (shown) engine::DebugLog("Setup: BBS page shown\n");
}

void CBbsPage::OnBack(GuiItemRecord& record, const void*) {
  CBbsPage* page = PageOf<CBbsPage>(record);
  if (page && page->client_) page->client_->OnBbsPageBack();
}

void CBbsPage::OnDevice(GuiItemRecord& record, const void*) {
  const StaticItemPayload* payload = record.static_payload();
  if (!payload) return;
  const size_t index = payload->value;
  engine::DebugLog("Setup: BBS page boots item %d\n", int(index));
  // The screen and the pointer are given back when the item returns.
  CSavedScreen screen;
  CPointerPause pause;
  boot::BootCtx().boot_menu_selection = uint16_t(index);
  efi::Ignore(boot::LaunchBootListItem(index, boot::ItemOrder::BootOrder));
}

}  // namespace frontend
