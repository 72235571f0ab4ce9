#include "frontend/screens/boot_page.h"

#include <algorithm>

#include "boot/options/boot_options.h"
#include "engine/core/debug_print.h"
#include "engine/core/nvram.h"
#include "engine/vars/cache.h"
#include "frontend/screens/dialogs.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_types.h"
#include "gui/toolkit/containers/scroll_stack_container.h"
#include "gui/toolkit/core/gui_context.h"
#include "platform/byte_reader.h"
#include "platform/system.h"

namespace frontend {
namespace {

namespace a = gui::attribute;
using L = LayoutType;

inline constexpr uint16_t kEmptyPlace = 0xFFFF;
inline constexpr uint32_t kBootOrderAttributes = 0x7;  // non-volatile, boot service and runtime access
inline constexpr size_t kMostEntries = 256;

// Device path nodes: a legacy (BBS) device, a CD-ROM media node.
inline constexpr uint8_t kBbsType = 5, kBbsSubtype = 1, kMediaType = 4, kCdRomSubtype = 2, kTypeMask = 0x7F;
inline constexpr uint16_t kBbsFloppy = 1, kBbsHardDisk = 2, kBbsCdRom = 3, kBbsPcmcia = 4, kBbsUsb = 5;

namespace row {
inline constexpr uint32_t kRoot = 50, kBackdrop = 51, kBack = 52, kTitle = 53, kSide = 54, kCaption = 55,
                          kList = 56;
}
namespace key {
inline constexpr uint32_t kRoot = 65536, kBackdrop = 65537, kBack = 65538, kTitle = 65539, kSide = 65540,
                          kCaption = 65541, kList = 65542, kHardDisk = 65543, kUsb = 65544, kOptical = 65546,
                          kFloppy = 65547;
}
namespace type {
inline constexpr uint32_t kRoot = 0x10050, kBack = 0x10051, kSide = 0x10052;
}
inline constexpr uint16_t kBootText = 172, kBootOrderText = 173;

void BootPageBack(GuiItemRecord& record, const void* data) { CBootPage::OnBack(record, data); }
void BootListMoved(GuiItemRecord& record, const void* data) { CBootPage::OnListMoved(record, data); }

constexpr LayoutRow kRows[] = {
    {nullptr, 0, 0, L::Page, 0, row::kRoot, key::kRoot},
    {nullptr, 0, 0, L::Picture, row::kRoot, row::kBackdrop, key::kBackdrop},
    {&BootPageBack, 0, 0, L::PushButton, row::kRoot, row::kBack, key::kBack},
    {nullptr, kBootText, 105, L::Caption, row::kRoot, row::kTitle, key::kTitle},
    {nullptr, 0, 0, L::VerticalList, row::kRoot, row::kSide, key::kSide},
    {nullptr, kBootOrderText, 105, L::PushButton, row::kSide, row::kCaption, key::kCaption},
    {&BootListMoved, 0, 202, L::ScrollStack, row::kRoot, row::kList, key::kList},
};

using namespace page_sets;
constexpr Pictures kCaptionPictures = {efi::MakeGuid("5487CD9C-94BF-4843-A7BD-40E32FAD328B"),
                                       efi::MakeGuid("BFA3325D-5A6C-4EAA-8363-F59CE4836AF4"),
                                       efi::MakeGuid("95253111-138D-4507-95FC-93DB9C022224")};
struct KindButton {
  uint32_t key;
  Pictures pictures;
};
constexpr KindButton kKindButtons[] = {
    {key::kFloppy,
     {efi::MakeGuid("77CD2E8D-2091-4136-BE1F-2027606060E7"),
      efi::MakeGuid("F2BAD6F7-08BF-426C-8CA0-292E7363777F"),
      efi::MakeGuid("39046D24-CBF5-4C86-8E57-B002F0C4A034")}},
    {key::kHardDisk, kHardDiskPictures},
    {key::kOptical,
     {efi::MakeGuid("F6B31450-1EEA-4BEE-B9B0-B091BC48AEF5"),
      efi::MakeGuid("F6A79C4F-047F-4CAA-B24F-28D23FAD928F"),
      efi::MakeGuid("1611E3B5-3993-4CE6-B8E0-053D9BF71783")}},
    {key::kUsb,
     {efi::MakeGuid("42DA4EC2-4B58-41FA-BBD5-84024A03B6FC"),
      efi::MakeGuid("9D253DD6-4463-4A1A-81AF-D919001347FC"),
      efi::MakeGuid("9D6FD3BD-C2ED-4C46-B180-409EBE276533")}},
};

constexpr auto kSets = [] {
  SetTable<128> t;
  FullScreen(t, key::kRoot);
  FullScreen(t, key::kBackdrop, kListBackdrop);
  BackAndTitle(t, key::kBack, key::kTitle, 120);
  Box(t, key::kSide, 0, 140, 320, 568);
  t.Add(EndSet(key::kSide));
  t.Add(Attr(key::kCaption, a::kWidth, 320)).Add(Attr(key::kCaption, a::kHeight, 40));
  ButtonText(t, key::kCaption, 100);
  Looks(t, key::kCaption, kCaptionPictures);
  t.Add(EndSet(key::kCaption));
  DeviceColumn(t, key::kList);
  for (const KindButton& button : kKindButtons) DeviceButton(t, button.key, button.pictures);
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
    case row::kCaption:
      return item_type::kDialogText;
    case row::kSide:
      return type::kSide;
    case row::kList:
      return item_type::kBootOrder;
    default:
      return 0;
  }
}

std::vector<uint8_t> OrderBytes(std::span<const uint16_t> order) {
  std::vector<uint8_t> bytes;
  for (uint16_t number : order) bytes.push_back(uint8_t(number)), bytes.push_back(uint8_t(number >> 8));
  return bytes;
}

}  // namespace

BootDeviceKind DeviceKindOfPath(std::span<const uint8_t> device_path) {
  platform::ByteReader reader(device_path);
  uint8_t type = reader.U8() & kTypeMask, subtype = reader.U8();
  uint16_t length = reader.U16();
  if (!reader.ok()) return BootDeviceKind::HardDisk;
  if (type == kBbsType && subtype == kBbsSubtype && length >= 6) {
    switch (reader.U16()) {
      case kBbsFloppy:
        return BootDeviceKind::Floppy;
      case kBbsCdRom:
        return BootDeviceKind::Optical;
      case kBbsUsb:
        return BootDeviceKind::Usb;
      case kBbsHardDisk:
      case kBbsPcmcia:
      default:
        return BootDeviceKind::HardDisk;
    }
  }
  return type == kMediaType && subtype == kCdRomSubtype ? BootDeviceKind::Optical : BootDeviceKind::HardDisk;
}

BootDeviceKind GetBootDeviceKind(uint16_t number) {
  const boot::BootOptionEntry* entry = boot::FindBootOption(number);
  if (!entry || !entry->file_path) return BootDeviceKind::HardDisk;
  return DeviceKindOfPath({reinterpret_cast<const uint8_t*>(entry->file_path), entry->file_path_size});
}

uint32_t BootButtonSet(BootDeviceKind kind) {
  switch (kind) {
    case BootDeviceKind::Floppy:
      return key::kFloppy;
    case BootDeviceKind::Optical:
      return key::kOptical;
    case BootDeviceKind::Usb:
      return key::kUsb;
    case BootDeviceKind::HardDisk:
      break;
  }
  return key::kHardDisk;
}

efi::Status StoreBootOrder(std::span<const uint16_t> order) {
  std::vector<uint8_t> bytes;
  for (uint16_t number : order) {
    if (number == kEmptyPlace) continue;
    bytes.push_back(uint8_t(number));
    bytes.push_back(uint8_t(number >> 8));
  }
  efi::Status status = platform::Runtime().SetVariable(u"BootOrder", &efi::kGlobalVariableGuid,
                                                       kBootOrderAttributes, bytes.size(), bytes.data());
  if (efi::IsError(status)) return status;
  // The setup's copy follows, or the next save would write the old order back.
  const engine::VariableCacheState& caches = engine::VariableCaches();
  if (engine::variable_id::kBootOrder < caches.cache_count &&
      caches.cache[engine::variable_id::kBootOrder].size == bytes.size())
    efi::Ignore(engine::SetCachedVariableBytesQuiet(engine::variable_id::kBootOrder, 0,
                                                    uint32_t(bytes.size()), bytes.data()));
  return EFI_SUCCESS;
}

CBootPage::CBootPage(TreeHost& host, IBootPageClient* client) : page_(host), client_(client) {
  std::unique_ptr<GuiItemNode> root = BuildLayoutTree(kRows, kSets.sets(), host.geometry, &RowItemType, this);
  page_.Adopt(std::move(root));
  if (host.gui) host.gui->application().AddKeyListener(this);
}

CBootPage::~CBootPage() {
  if (TreeHost& host = page_.host(); host.gui) host.gui->application().RemoveKeyListener(this);
}

gui::CScrollStackContainer* CBootPage::list() const {
  GuiItemNode* node = FindNodeById(root(), row::kList);
  gui::CContainer* container = node ? node->container.get() : nullptr;
  return container && container->IsKind(gui::CScrollStackContainer::kKind)
             ? static_cast<gui::CScrollStackContainer*>(container)
             : nullptr;
}

efi::Status CBootPage::Reload() {
  GuiItemNode* list_node = FindNodeById(root(), row::kList);
  if (!list_node) return EFI_NOT_FOUND;
  DetachTreeWidgets(*list_node);
  while (GuiItemNode* child = list_node->first_child()) (void)RemoveChildNode(*list_node, child);
  read_.clear();
  CurrentDialogValues().pending_boot_order.clear();
  efi::Status status = EFI_SUCCESS;
  size_t size = 0;
  void* stored = engine::GetVariableBuffer(u"BootOrder", efi::kGlobalVariableGuid, nullptr, &size);
  if (stored) {
    platform::ByteReader reader(stored, size);
    while (reader.remaining() >= sizeof(uint16_t) && read_.size() < kMostEntries)
      read_.push_back(reader.U16());
    efi::Ignore(platform::Boot().FreePool(stored));
  } else {
    status = EFI_NOT_FOUND;
  }
  for (uint16_t number : read_) {
    auto node = std::make_unique<GuiItemNode>();
    node->record = std::make_unique<GuiItemRecord>();
    node->record->item_type = item_type::kBootOption;
    auto payload = std::make_unique<BootOptionPayload>();
    payload->number = number;
    payload->value = number;
    payload->context = this;
    node->record->payload = std::move(payload);
    node->value_type = 105;
    node->layout = LayoutType::PushButton;
    node->has_callback = true;
    node->set_key = BootButtonSet(GetBootDeviceKind(number));
    AppendChildNode(*list_node, std::move(node));
  }
  ApplyAttributeSets(*root(), kSets.sets(), page_.host().geometry);
  list_node->Raise(RedrawLevel::Rebuild);
  page_.ApplyLevels();
  BindShownOrder();
  for (size_t i = 0; i < read_.size(); i++)
    if (const boot::BootOptionEntry* entry = boot::FindBootOption(read_[i]); entry && entry->description)
      engine::DebugLog("Setup: boot page place %d: %s\n", int(i + 1),
                       reinterpret_cast<const char16_t*>(entry->description));
  return status;
}

void CBootPage::Show(bool shown) {
  GuiItemNode* list_node = FindNodeById(root(), row::kList);
  GuiItemNode* first = list_node ? list_node->first_child() : nullptr;
  page_.Show(shown, first ? first->set_key : 0);
  if (shown) BindShownOrder();
  if (shown) engine::DebugLog("Setup: boot page shown with %d options\n", int(read_.size()));
}

void CBootPage::BindShownOrder() {
  // The buttons are named by their boot option numbers, in the order they stand.
  if (gui::CScrollStackContainer* stack = list()) {
    stack->BindOrder(read_);
    stack->Relayout();
  }
}

std::vector<gui::CWidget*> CBootPage::Buttons() const {
  std::vector<gui::CWidget*> buttons;
  gui::CScrollStackContainer* stack = list();
  if (!stack || !stack->content()) return buttons;
  for (const gui::CRefPtr<gui::CWidget>& child : stack->content()->children()) buttons.push_back(child.get());
  return buttons;
}

std::vector<uint16_t> CBootPage::held_order() const {
  const std::vector<uint8_t>& held = CurrentDialogValues().pending_boot_order;
  if (held.empty()) return read_;
  std::vector<uint16_t> order;
  for (size_t i = 0; i + 1 < held.size(); i += 2) order.push_back(uint16_t(held[i] | held[i + 1] << 8));
  return order;
}

size_t CBootPage::focused() const {
  gui::CGuiContext* gui = page_.host().gui;
  gui::CWidget* current = gui ? gui->focus().current() : nullptr;
  std::vector<gui::CWidget*> buttons = Buttons();
  for (size_t i = 0; i < buttons.size(); i++)
    if (current && (buttons[i] == current || current->IsInside(buttons[i]))) return i;
  return 0;
}

void CBootPage::HoldShownOrder() {
  // What a drag reports, for a move by key: the ids of the buttons in their new order.
  std::vector<uint16_t> ids;
  for (gui::CWidget* button : Buttons()) ids.push_back(uint16_t(button->id()));
  std::vector<uint8_t>& held = CurrentDialogValues().pending_boot_order;
  if (held.empty()) held = OrderBytes(read_);
  std::vector<uint8_t> shown = OrderBytes(ids);
  std::copy_n(shown.begin(), std::min(shown.size(), held.size()), held.begin());
}

void CBootPage::MoveFocused(int step) {
  gui::CScrollStackContainer* stack = list();
  gui::CGuiContext* gui = page_.host().gui;
  std::vector<gui::CWidget*> buttons = Buttons();
  if (!stack || !gui || buttons.empty()) return;
  size_t from = focused(), to = size_t(int(from) + step);
  if (to >= buttons.size()) return;
  std::swap(buttons[from], buttons[to]);
  stack->content()->ReorderChildren(buttons);
  gui->focus().Reorder(buttons);
  stack->Relayout();
  HoldShownOrder();
}

void CBootPage::OnAction(gui::ActionCode action) {
  // A box over the page has the keys.
  if (!shown() || ModalDialogActive()) return;
  if (action == gui::action::kPlus) MoveFocused(-1);
  if (action == gui::action::kMinus) MoveFocused(+1);
  // Esc on the page is its back button.
  if (action == gui::action::kEscape && client_) client_->OnBootPageBack();
}

void CBootPage::OnBack(GuiItemRecord& record, const void*) {
  CBootPage* page = PageOf<CBootPage>(record);
  if (page && page->client_) page->client_->OnBootPageBack();
}

void CBootPage::OnListMoved(GuiItemRecord& record, const void*) {
  // The item event handler holds the order the list reported; nothing more is due until the page is left.
  CBootPage* page = PageOf<CBootPage>(record);
  std::vector<uint16_t> held = page ? page->held_order() : std::vector<uint16_t>{};
  if (!held.empty()) engine::DebugLog("Setup: boot page order held, Boot%04X first\n", held[0]);
}

}  // namespace frontend
