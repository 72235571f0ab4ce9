#include "frontend/tree/item_event_handler.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "boot/variables.h"
#include "frontend/hot_keys.h"
#include "frontend/screens/date_time_dialog.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/front_page.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_types.h"
#include "frontend/tree/widget_factory.h"
#include "gui/controls/owner_events.h"
#include "gui/toolkit/containers/scroll_stack_container.h"
#include "platform/byte_reader.h"
#include "platform/uefi/simple_text.h"

namespace frontend {
namespace {

namespace it = item_type;

constexpr uint32_t kStateEntered = 1, kStateLeft = 2, kCommitted = 9, kCancelled = 13, kPageTick = 23,
                   kFocusIn = 26, kFocusOut = 27, kPointerIn = 28, kPointerOut = 29, kSetupFocus = 30,
                   kTextEdited = 31, kCaptionClicked = 32, kRowEvent = 3;
// Code 23's data: an editor opened or closed (the timed refresh waits while one is open).
constexpr uint32_t kEditorOpened = 3001, kEditorClosed = 3002;
constexpr uint32_t kPasswordCharacter = 12;
// The frame root steps on the page timer while no editor is open; the dialog items end their modal loop on a
// cancel.
constexpr uint32_t kFrameRoot = 0x10014;
constexpr uint32_t kCancelItems[] = {0x1001B, 0x1001C, 0x1001E, 0x1002A, 0x10100, 0x10140};
constexpr uint32_t kCancelSecondCallback[] = {0x41006, 0x41007, 0x41008, 0x1004C, 0x1004D, 0x10050, 0x10071};
constexpr uint32_t kKeySecondCallback[] = {0x1001C, 0x41006, 0x41007};
constexpr uint32_t kSecondCallbackItems[] = {0x10003,       it::kFormLink, 0x1000A,         0x1000B,
                                             0x1000C,       0x1000D,       it::kTextButton, it::kFormPath,
                                             it::kInactive, 0x10038,       it::kBootOption};

template <size_t N>
bool In(const uint32_t (&list)[N], uint32_t type) {
  return std::find(std::begin(list), std::end(list), type) != std::end(list);
}

uint16_t ReadU16(const void* data) {
  if (!data) return 0;
  uint16_t value;
  std::memcpy(&value, data, sizeof(value));
  return value;
}

void Call(ItemHandler handler, GuiItemRecord& record, const void* data = nullptr) {
  if (handler) handler(record, data);
}

// A UCS-2 text a control reported, at most `most` characters (the buffer's own limit). The text may be a
// password: it is measured first and copied into one buffer of its length, so that no growing copy is left
// behind in freed memory.
std::u16string ReportedText(const void* data, size_t most) {
  std::u16string text;
  if (!data) return text;
  const auto* at = static_cast<const uint8_t*>(data);
  auto char_at = [at](size_t i) {
    char16_t c;
    std::memcpy(&c, at + 2 * i, sizeof(c));
    return c;
  };
  size_t length = 0;
  while (length < most && char_at(length)) length++;
  text.reserve(length);
  for (size_t i = 0; i < length; i++) text.push_back(char_at(i));
  return text;
}

bool IsTimeField(uint32_t type) { return type >= it::kYear && type <= it::kSecond; }

// Copies the order a reordered row reported (the ids of the items it shows, in their new order) into
// `order`, u16 entries, which starts as `first` on first use. Entries past what the row shows keep their
// place: a row never names more than the order holds.
void StoreOrder(std::vector<uint8_t>& order, const std::vector<uint8_t>& first, const void* data) {
  if (order.empty()) order = first;
  if (!data) return;
  const auto* reported = static_cast<const gui::StackOrder*>(data);
  for (size_t i = 0; i < reported->count && reported->ids && 2 * i + 1 < order.size(); i++) {
    order[2 * i] = uint8_t(reported->ids[i]);
    order[2 * i + 1] = uint8_t(reported->ids[i] >> 8);
  }
}

std::vector<uint8_t> StoredBootOrder() {
  boot::StoredOrder stored = boot::ReadBootOrder();
  std::vector<uint8_t> bytes;
  for (size_t i = 0; stored.numbers && i < stored.count; i++)
    bytes.push_back(uint8_t(stored.numbers.get()[i])), bytes.push_back(uint8_t(stored.numbers.get()[i] >> 8));
  return bytes;
}

CItemEventHandler* g_events = nullptr;

}  // namespace

void CItemEventHandler::RegisterTree(GuiItemNode* root) {
  if (root && std::find(roots_.begin(), roots_.end(), root) == roots_.end()) roots_.push_back(root);
}

void CItemEventHandler::UnregisterTree(GuiItemNode* root) { std::erase(roots_, root); }

GuiItemNode* CItemEventHandler::TreeOf(const GuiItemRecord* record) const {
  // Records are compared by address only: a record that went with its node is never read.
  for (GuiItemNode* root : roots_)
    if (FindNodeByRecord(record, root)) return root;
  return nullptr;
}

bool CItemEventHandler::IsLive(const GuiItemRecord* record) const { return record && TreeOf(record); }

void CItemEventHandler::RefreshTreeOf(const GuiItemRecord& record) {
  GuiItemNode* root = TreeOf(&record);
  if (!root) return;
  InvalidateItemTree(*root);
  RefreshItemTree(CurrentTreeHost(), *root);
}

void CItemEventHandler::OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) {
  const bool no_item =
      owner_value == gui::CControlContainer::kNoOwner || owner_value == gui::CControlContainer::kNoOwnerToo;
  auto* record = no_item ? nullptr : reinterpret_cast<GuiItemRecord*>(uintptr_t(owner_value));
  // A control that reports after its tree went (or never was shown) is not heard.
  if (record && !IsLive(record)) return;
  switch (code) {
    case kStateEntered:
    case kStateLeft:
      return;
    case kRowEvent:
      if (record) OnRowEvent(*record, data);
      return;
    case kCommitted:
      if (record) OnCommitted(*record, data);
      return;
    case kCancelled:
      if (record) OnCancelled(*record, data);
      return;
    case kPageTick:
      OnPageTick(record, data);
      return;
    case kSetupFocus:
      current_record_ = data ? *static_cast<const uint64_t*>(data) : gui::CControlContainer::kNoOwner;
      return;
    default:
      break;
  }
  if (!record) {
    if (code >= kFocusIn && code <= kCaptionClicked) return;
    return OnUnhandledKey(nullptr, code, data);
  }
  StaticItemPayload* payload = record->static_payload();
  const uint32_t type = record->item_type;
  switch (code) {
    case kFocusIn:
    case kFocusOut:
      if (type == it::kTextItem && payload) Call(payload->second, *record, data);
      return;
    case kPointerIn:
    case kPointerOut:
      if (type == it::kTextItemToo && payload) Call(payload->second, *record, data);
      if (type == it::kByteItemToo && payload) Call(payload->handler, *record, data);
      return;
    case kTextEdited:
      if (IsTimeField(type) && payload) {
        const int64_t scratch = 0;
        Call(payload->second, *record, &scratch);
      }
      return;
    case kCaptionClicked:
      if (record->tag == ItemTag::Setup && setup_events_) setup_events_(*record, code, data);
      return;
    default:
      return OnUnhandledKey(record, code, data);
  }
}

void CItemEventHandler::OnRowEvent(GuiItemRecord& record, const void* data) {
  if (record.tag == ItemTag::Setup && record.item_type == it::kControlRow) {
    if (record.row_callback) record.row_callback(record, data);
    return;
  }
  if (record.item_type == it::kQuestionReference)
    if (StaticItemPayload* payload = record.static_payload()) Call(payload->first, record, data);
}

void CItemEventHandler::OnCommitted(GuiItemRecord& record, const void* data) {
  if (record.tag == ItemTag::Setup) {
    if (record.item_type != 0 && setup_events_) setup_events_(record, kCommitted, data);
    return;
  }
  StaticItemPayload* payload = record.static_payload();
  if (!payload) return;
  const uint32_t type = record.item_type;
  DialogValues& dialog = CurrentDialogValues();
  if (type >= it::kFirstAddressField && type <= it::kLastAddressField) {
    uint16_t most = (type == 0x1003B || type == 0x10043 || type == 0x10047) ? 223 : 255;
    dialog.network_address[type - it::kFirstAddressField] = std::min(ReadU16(data), most);
    return;
  }
  if (IsTimeField(type)) {
    ApplyDateTimeField(dialog.editing_time, DateTimeField(type - it::kYear), ReadU16(data));
    return Call(payload->second, record);
  }
  if (In(kSecondCallbackItems, type)) return Call(payload->second, record);
  switch (type) {
    case it::kQuestionReference:
    case it::kTextList:
    case it::kTextListToo:
    case it::kValueTextList:
      return Call(payload->first, record, data);
    case it::kOptionList: {
      auto* list = PayloadOf<OptionListPayload>(record);
      if (!list) return;
      list->current = ReadU16(data);
      RefreshTreeOf(record);
      if (IsLive(&record)) Call(list->changed, record);
      return;
    }
    case it::kByteItem:
    case it::kByteItemToo: {
      auto* byte = PayloadOf<BytePayload>(record);
      if (!byte) return;
      byte->byte_value = data ? *static_cast<const uint8_t*>(data) : 0;
      RefreshTreeOf(record);
      if (!IsLive(&record)) return;
      if (type == it::kByteItem) return Call(byte->handler, record);
      const uint64_t zero = 0;
      return Call(byte->handler, record, &zero);
    }
    case it::kEditBoxText:
      dialog.edit_text = ReportedText(data, dialog.edit_max);
      return Call(payload->second, record);
    case it::kNetworkText:
    case it::kNetworkTextToo: {
      size_t which = type == it::kNetworkText ? 0 : 1;
      dialog.network_text[which] = ReportedText(data, dialog.network_text_max[which]);
      return Call(payload->second, record);
    }
    case it::kTextItem:
    case it::kTextItemToo:
      return Call(payload->second, record, data);
    case it::kBootOrder:
      StoreOrder(dialog.pending_boot_order, StoredBootOrder(), data);
      return Call(payload->handler, record);
    case it::kFrontPageOrder:
      StoreOrder(dialog.front_page_order, std::vector<uint8_t>(kFrontTileCount * sizeof(uint16_t)), data);
      return Call(payload->handler, record);
    default:
      return Call(payload->handler, record);
  }
}

void CItemEventHandler::OnCancelled(GuiItemRecord& record, const void* data) {
  if (record.tag == ItemTag::Setup) {
    if (setup_events_) setup_events_(record, kCancelled, data);
    return;
  }
  StaticItemPayload* payload = record.static_payload();
  const uint32_t type = record.item_type;
  if (type == kFrameRoot) return OnFrameBack();
  if (In(kCancelSecondCallback, type)) {
    if (payload) Call(payload->second, record);
    return;
  }
  if (type == it::kTextListToo) {
    const int64_t back = -2;
    if (payload) Call(payload->first, record, &back);
    return;
  }
  if (In(kCancelItems, type)) {
    // A dialog's own item (its root, its list) ends the modal loop that runs, the newest popup's; when
    // none runs (a full-screen page such as the fan page), the main page comes back.
    if (CModalDialog* popup = CModalDialog::Newest()) return popup->End();
    return ShowMainPageAgain();
  }
  // Any other item: a selection list up ends with nothing chosen; the page below comes back with its focus
  // as the list found it.
  (void)CancelSelectionList();
}

void CItemEventHandler::OnFrameBack() {
  if (frame_back_.page_has_no_parent && frame_back_.page_has_no_parent(frame_back_.frame)) {
    // A page without a parent: whatever is up over the frame goes and the main page is shown again first.
    (void)CancelSelectionList();
    if (CModalDialog* popup = CModalDialog::Newest()) popup->End();
    ShowMainPageAgain();
  }
  if (frame_back_.back) frame_back_.back(frame_back_.frame);
}

void CItemEventHandler::ShowMainPageAgain() {
  if (main_page_again_.show) main_page_again_.show(main_page_again_.screens);
}

void CItemEventHandler::OnPageTick(GuiItemRecord* record, const void* data) {
  if (data) {
    uint32_t state = *static_cast<const uint32_t*>(data);
    if (state == kEditorClosed) live_refresh_ = true;
    if (state == kEditorOpened) live_refresh_ = false;
  }
  if (!record || record->tag != ItemTag::Static) return;
  // A page's timed step is its item's second callback (the frame root's waits while an editor is open).
  if (record->item_type == kFrameRoot && !live_refresh_) return;
  if (StaticItemPayload* payload = record->static_payload()) Call(payload->second, *record);
}

void CItemEventHandler::OnUnhandledKey(GuiItemRecord* record, uint32_t code, const void* data) {
  if (record && record->tag == ItemTag::Setup && setup_events_) setup_events_(*record, code, data);
  if (record && record->tag == ItemTag::Static && In(kKeySecondCallback, record->item_type)) {
    if (StaticItemPayload* payload = record->static_payload()) Call(payload->second, *record);
    return;
  }
  gui::CGuiContext* gui = CurrentTreeHost().gui;
  if (!gui || code == kPasswordCharacter) return;
  gui::KeyRecord key = gui->application().LastKey();
  // The screenshot key works everywhere, modal dialogs included, and runs once.
  if (key.scan_code == efi::scan::kF12 || !ModalDialogActive()) (void)DispatchHotKey(key);
}

CItemEventHandler& CurrentItemEvents() {
  // Outside a session (the host tests' screens) one handler serves. It is never destroyed: a tree that a
  // static owner frees at exit still unregisters from it.
  alignas(CItemEventHandler) static unsigned char storage[sizeof(CItemEventHandler)];
  static CItemEventHandler* outside = new (storage) CItemEventHandler;
  return g_events ? *g_events : *outside;
}

void SetCurrentItemEvents(CItemEventHandler* events) { g_events = events; }

}  // namespace frontend
