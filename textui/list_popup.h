// The scrolling selection box: a popup of items that may carry their own hot keys, callbacks and kinds
// (separators, disabled and trailing items).
#pragma once
#include "platform/uefi/hii.h"
#include "textui/popup_window.h"
#include "textui/text_screen.h"

namespace textui {

struct ListPopup;

enum class ListItemKind : uint8_t { Ordinary = 0, Disabled = 1, TrailingHotKey = 2, TrailingEnd = 3 };

// The caller's item record (other drivers build these).
using ListItemCallback = efi::Status(EFIAPI*)(void* user_data, ListPopup* popup, uint16_t* index);
struct ListItem {
  uint16_t string_id;  // 0: a separator line
  uint16_t reserved;
  uint16_t scan_code;
  uint16_t character;
  uint32_t shift_state;
  uint32_t reserved2;
  ListItemCallback callback;
  void* user_data;
  ListItemKind kind;
  uint8_t reserved3[7];
};
static_assert(sizeof(ListItem) == 40);
static_assert(offsetof(ListItem, callback) == 16 && offsetof(ListItem, user_data) == 24 &&
              offsetof(ListItem, kind) == 32);

struct ListDescriptor {
  uint16_t title;  // 0: keep
  uint16_t count;
  const ListItem* items;
  uint16_t legend;              // 0: keep
  const ControlRecord* record;  // null: keep
  uint16_t trailing;
};

struct ListPopup {
  PopupWindow popup;
  TextScreenBuffer* saved_screen;
  efi::HiiHandle package;
  uint16_t selected;
  uint16_t first_visible, last_visible;
  uint16_t count;
  uint16_t* option_ids;  // owned
  ListItem* items;       // owned copy, ordinary items first
  uint8_t scroll_bar;
  uint16_t done;
  uint16_t trailing;
};

const ControlMethodTable& ListPopupTable();
// Initialize (options mode) takes a one-of or checkbox question: its visible options, its prompt as title.
// Items mode: SetItems.
efi::Status ListPopupSetItems(ListPopup* popup, const ListDescriptor* descriptor);
// Options mode with these options (their texts in `package`), sized for them; the selection stays when the
// new options still have it.
efi::Status ListPopupSetOptions(ListPopup* popup, efi::HiiHandle package, const efi::StringId* ids,
                                uint16_t count);
// True when the item can be selected (an ordinary item with a label).
bool Selectable(const ListItem& item);

}  // namespace textui
