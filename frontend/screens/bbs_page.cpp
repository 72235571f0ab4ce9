#include "frontend/screens/bbs_page.h"

#include "boot/context.h"
#include "boot/options/boot_list.h"
#include "engine/core/debug_print.h"
#include "engine/hii/strings.h"
#include "frontend/saved_screen.h"
#include "frontend/screens/dialogs.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/item_types.h"
#include "gui/toolkit/core/gui_context.h"

namespace frontend {
namespace {

namespace a = gui::attribute;
using L = LayoutType;

inline constexpr efi::Guid kTextFont = efi::MakeGuid("10131007-9EDD-469F-A07A-6D875C1FF85F");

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
  auto box = [&t](uint32_t k, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    t.Add(Attr(k, a::kLeft, x)).Add(Attr(k, a::kTop, y)).Add(Attr(k, a::kWidth, w));
    if (h) t.Add(Attr(k, a::kHeight, h));
  };
  box(key::kRoot, 0, 0, kDesignWidth, kDesignHeight);
  t.Add(EndSet(key::kRoot));
  box(key::kBackdrop, 0, 0, kDesignWidth, kDesignHeight);
  t.Add(AttrGuid(key::kBackdrop, a::kNormalFile, efi::MakeGuid("E3BA1793-5D2D-4A08-9DE4-D86035DEE96B")));
  t.Add(EndSet(key::kBackdrop));
  box(key::kBack, 40, 80, 48, 48);
  t.Add(AttrGuid(key::kBack, a::kNormalFile, efi::MakeGuid("04D2CD69-FAF5-4052-B7D6-E6274344E5DF")))
      .Add(AttrGuid(key::kBack, a::kHoverFile, efi::MakeGuid("CA5D72DD-C97C-4EB1-945A-BFE2F64849BB")))
      .Add(AttrGuid(key::kBack, a::kFocusedFile, efi::MakeGuid("8A081F95-5CD2-4E2B-BE09-C6C57EE095CF")))
      .Add(EndSet(key::kBack));
  // Wider than the Boot page's title: "BBS Menu" at this size does not fit in 120 and would break in two.
  box(key::kTitle, 100, 80, 260, 0);
  t.Add(Attr(key::kTitle, a::kAutoHeight, 1)).Add(Attr(key::kTitle, a::kFontSize, 40));
  t.Add(Attr(key::kTitle, a::kTextColour, 0xFFF08040)).Add(AttrGuid(key::kTitle, a::kFontGuid, kTextFont));
  t.Add(EndSet(key::kTitle));
  box(key::kDevices, 340, 130, 580, 568);
  t.Add(Attr(key::kDevices, a::kFirstLayoutParameter + 0, 0))
      .Add(Attr(key::kDevices, a::kFirstLayoutParameter + 1, 100))
      .Add(Attr(key::kDevices, a::kFirstLayoutParameter + 6, 10))
      .Add(Attr(key::kDevices, a::kFirstLayoutParameter + 7, 10))
      .Add(EndSet(key::kDevices));
  constexpr uint32_t kCaptionVerticalAlign = 328, kCaptionLeft = 333;
  t.Add(Attr(key::kDevice, a::kWidth, 530)).Add(Attr(key::kDevice, a::kHeight, 50));
  t.Add(Attr(key::kDevice, a::kFontSize, 20)).Add(AttrGuid(key::kDevice, a::kFontGuid, kTextFont));
  t.Add(Attr(key::kDevice, kCaptionVerticalAlign, 1)).Add(Attr(key::kDevice, kCaptionLeft, 110));
  t.Add(Attr(key::kDevice, a::kTextColour, 0xFF404040)).Add(Attr(key::kDevice, a::kFocusedText, 0xFFFFFFFF));
  t.Add(AttrGuid(key::kDevice, a::kNormalFile, efi::MakeGuid("D426818E-52BC-45B3-BD10-BAD32F5429D5")))
      .Add(AttrGuid(key::kDevice, a::kHoverFile, efi::MakeGuid("8816B8FC-59FB-49D0-8A86-15A9B24E245C")))
      .Add(AttrGuid(key::kDevice, a::kFocusedFile, efi::MakeGuid("670E920D-3608-4733-9F9F-6C1AF9B67CEC")))
      .Add(EndSet(key::kDevice));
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

CBbsPage* PageOf(const GuiItemRecord& record) {
  const StaticItemPayload* payload = record.static_payload();
  return payload ? static_cast<CBbsPage*>(payload->context) : nullptr;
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
  CBbsPage* page = PageOf(record);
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
