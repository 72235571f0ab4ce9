// The popup menu: the caller's items in a list popup whose item callbacks may change the menu while it is
// open.
#include <cstring>

#include "engine/core/pool.h"
#include "textui/dialog_environment.h"
#include "textui/list_popup.h"
#include "textui/post_dialogs.h"

namespace textui {
namespace {

inline constexpr efi::StringId kTrailingMarkString = 1;  // an item labelled with it moves to the end

bool IsTrailing(const ListItem& item) {
  return item.kind == ListItemKind::TrailingHotKey || item.kind == ListItemKind::TrailingEnd;
}

// The caller's items, ordinary items first, trailing ones last; `order[i]` is the caller's index of copy i.
ListItem* OrderedCopy(const ListItem* items, uint16_t count, uint16_t* order, uint16_t* trailing) {
  // Room for at least one item is requested, so a count of 0 does not turn into an allocation of
  // zero bytes.
  auto* copy = static_cast<ListItem*>(engine::PoolAlloc(sizeof(ListItem) * (count ? count : 1)));
  if (!copy) return nullptr;
  uint16_t n = 0;
  // The first pass takes the ordinary items, the second the trailing ones, and each group keeps
  // the caller's order. Items A, T (trailing), B become A, B, T with order 0, 2, 1.
  for (int pass = 0; pass < 2; pass++)
    for (uint16_t i = 0; i < count; i++)
      if (IsTrailing(items[i]) == (pass == 1)) {
        order[n] = i;
        copy[n++] = items[i];
      }
  *trailing = 0;
  for (uint16_t i = 0; i < count; i++) *trailing = uint16_t(*trailing + IsTrailing(items[i]));
  return copy;
}

// A difference in any of these six fields makes CheckForChanges rebuild the popup.
bool SameItem(const ListItem& a, const ListItem& b) {
  return a.string_id == b.string_id && a.kind == b.kind && a.callback == b.callback &&
         a.scan_code == b.scan_code && a.character == b.character && a.shift_state == b.shift_state;
}

// The state that the loop in ShowPopupMenu shares with ChooseItem, which receives it as its
// callback context. The count is fixed while the menu is open: a callback may alter the caller's
// items in place but cannot add or remove any.
struct Menu {
  ListItem* caller;
  uint16_t count;
  uint16_t* order;
  ListPopup* popup;
  ListDescriptor descriptor;
  bool chosen;  // an item without a callback was chosen
  bool aborted;
};

// Rebuilds the popup from the caller's array when an item callback changed it.
void CheckForChanges(Menu& menu) {
  uint16_t trailing = 0;
  // This also rewrites menu.order, so popup rows map to the caller's indices again after items
  // have moved between the two groups.
  ListItem* fresh = OrderedCopy(menu.caller, menu.count, menu.order, &trailing);
  if (!fresh) return;
  bool changed = trailing != menu.popup->trailing;
  for (uint16_t i = 0; i < menu.count && !changed; i++) changed = !SameItem(fresh[i], menu.popup->items[i]);
  if (changed) {
    // The selection is noted before the items are replaced. It is put back only if that row is
    // still an ordinary, selectable one; otherwise the selection ListPopupSetItems left stands.
    uint16_t old = menu.popup->selected;
    // Title, legend and record are taken over from the first descriptor. The record it points at
    // is a local of ShowPopupMenu, which is still running whenever this is reached.
    ListDescriptor d = menu.descriptor;
    d.items = fresh;
    d.trailing = trailing;
    menu.popup->popup.control.width = 0;
    if (!efi::IsError(ListPopupSetItems(menu.popup, &d))) {
      CopyScreenBuffer(menu.popup->saved_screen);
      uint16_t ordinary = uint16_t(menu.count - trailing);
      if (old < ordinary && Selectable(menu.popup->items[old])) menu.popup->selected = old;
    }
  }
  engine::FreePool(fresh);
}

void ChooseItem(void* context, UiObject*, void* cookie) {
  auto& menu = *static_cast<Menu*>(context);
  auto* index = static_cast<uint16_t*>(cookie);
  if (!index || *index >= menu.popup->count) return;  // Esc reports no index
  const ListItem& item = menu.popup->items[*index];
  // An item without a callback ends the loop: as an abort if it is the end item, as a choice
  // otherwise. An item with a callback leaves the menu open.
  if (!item.callback) {
    if (item.kind == ListItemKind::TrailingEnd) menu.aborted = true;
    menu.chosen = !menu.aborted;
    return;
  }
  // The popup's row is translated back, so the callback sees the index the item has in the
  // caller's own array.
  uint16_t caller_index = menu.order[*index];
  efi::Ignore(item.callback(item.user_data, menu.popup, &caller_index));
  CheckForChanges(menu);
}

}  // namespace

// On entry `selected` holds the caller's index to start from, and it follows the selection while
// the menu runs. The result is EFI_SUCCESS for a choice and EFI_ABORTED for a menu left without
// one. The caller's array is written to: items with the trailing mark get their kind changed.
efi::Status ShowPopupMenu(efi::HiiHandle package, efi::StringId title, efi::StringId legend, ListItem* items,
                          uint16_t count, uint16_t* selected) {
  if (!items || !selected || count == 0) return EFI_INVALID_PARAMETER;
  for (uint16_t i = 0; i < count; i++)
    if (items[i].string_id == kTrailingMarkString) items[i].kind = ListItemKind::TrailingHotKey;
  Menu menu{};
  menu.caller = items;
  menu.count = count;
  menu.order = static_cast<uint16_t*>(engine::PoolAlloc(sizeof(uint16_t) * count));
  uint16_t trailing = 0;
  // From here each step runs only if the ones before it succeeded, and the first failure stays in
  // the status until the common cleanup at the end.
  ListItem* copy = menu.order ? OrderedCopy(items, count, menu.order, &trailing) : nullptr;
  ControlRecord record{};
  record.hii_handle = package ? uint64_t(uintptr_t(package)) : kOwnPackageHandle;
  record.flags = kRecordValid;
  InputSource* source = nullptr;
  efi::Status s = copy ? CreateInputSource(&source) : EFI_OUT_OF_RESOURCES;
  if (!efi::IsError(s)) s = CreateObject(ListPopupTable(), &menu.popup);
  if (!efi::IsError(s)) {
    menu.descriptor = {title, count, copy, legend, &record, trailing};
    s = ListPopupSetItems(menu.popup, &menu.descriptor);
  }
  if (!efi::IsError(s)) {
    ListPopup* popup = menu.popup;
    uint16_t ordinary = uint16_t(count - trailing);
    // The caller's start index, where it names a selectable item of the reordered copy.
    bool any = false;
    for (uint16_t i = 0; i < ordinary; i++) {
      any = any || Selectable(popup->items[i]);
      // The start index counts in the caller's order: with order 0, 2, 1 a start of 2 selects
      // popup row 1.
      if (menu.order[i] == *selected && Selectable(popup->items[i])) popup->selected = i;
    }
    // A menu whose ordinary items are all unselectable is refused before the loop begins.
    if (!any) s = EFI_UNSUPPORTED;
  }
  bool has_end_item = false;
  for (uint16_t i = 0; i < count; i++)
    has_end_item = has_end_item || items[i].kind == ListItemKind::TrailingEnd;
  if (!efi::IsError(s)) {
    UiObject* o = Obj(menu.popup);
    efi::Ignore(o->table->SetNotify(o, &menu, ChooseItem, nullptr));
    while (!menu.chosen && !menu.aborted) {
      if (source->action.kind != ActionKind::None) efi::Ignore(source->table->ClearAction(source));
      efi::Ignore(o->table->Draw(o));
      FlushTextScreen();
      // A failed read is not an end: the menu is drawn again and the next action awaited.
      if (efi::IsError(source->table->GetAction(source))) continue;
      uint32_t code = MapKeyAction(*source);
      if (source->action.kind == ActionKind::Key)
        for (uint16_t i = 0; i < count; i++) {
          const ListItem& item = menu.popup->items[i];
          if (item.kind == ListItemKind::TrailingEnd && item.scan_code == source->action.key.key.scan_code &&
              item.character == source->action.key.key.unicode_char &&
              MatchShiftState(source->action.key.shift_state, item.shift_state))
            menu.aborted = true;
        }
      // The end item's key leaves before the popup handles it, so `selected` keeps the value of
      // the previous round.
      if (menu.aborted) break;
      efi::Ignore(o->table->OnAction(o, source));
      *selected = menu.order[menu.popup->selected];
      // Esc closes the menu only when there is no end item; with one, that item's own key or
      // choosing it does so.
      if (code == action::kEscape && !has_end_item) menu.aborted = true;
    }
    s = menu.aborted ? EFI_ABORTED : EFI_SUCCESS;
  }
  // Reached after failures as well, so it also runs when some of these objects were never created.
  DestroyObject(&menu.popup);
  DestroyInputSource(&source);
  engine::FreePool(copy);
  engine::FreePool(menu.order);
  MarkScreenDirty();
  FlushTextScreen();
  return s;
}

}  // namespace textui
