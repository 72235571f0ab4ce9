// The dialogs behind the post interface's operations outside a setup session: message boxes (operations 4 and
// 14), the information box (11), the popup menu (13), the progress box (15) and the entry form (17). The boot
// flow's post interface wraps these; each runs a text-mode dialog and returns the user's answer.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/uefi/hii.h"
#include "textui/list_popup.h"

namespace textui {

// A key that ends a message box (caller-owned array), and the key reported back.
struct DialogKeyEntry {
  uint16_t scan_code;
  uint16_t character;
  uint32_t shift_state;
};
static_assert(sizeof(DialogKeyEntry) == 8);

// Operation 4: the chosen button index in *choice (kNoChoice when the box could not be shown).
efi::Status ShowMessageBox(const efi::Char16* title, const efi::Char16* text, uint8_t type, uint8_t* choice);

// An Ok box that also closes by itself after `seconds` (0: only a key closes it), showing the seconds left.
efi::Status ShowTimedMessageBox(const efi::Char16* title, const efi::Char16* text, uint32_t seconds);

inline constexpr uint32_t kClearScreenStyle = 0x1000;  // style bit: clear the text screen first
// Operation 14: ends on a button (choice) or on one of `keys` (key).
efi::Status ShowMessageBoxEx(const efi::Char16* title, const efi::Char16* text, const efi::Char16* legend,
                             uint32_t style, uint8_t type, const uint16_t* button_ids, uint16_t button_count,
                             const DialogKeyEntry* keys, size_t key_count, uint8_t* choice,
                             DialogKeyEntry* key);

// Operation 15: open, update (percentage, an optional new message; a key pressed meanwhile comes back in
// *key), close. The box handle is opaque to the caller.
enum ProgressState : uint8_t { kProgressOpen = 1, kProgressUpdate = 2, kProgressClose = 3 };
efi::Status ShowProgressBox(uint8_t state, const efi::Char16* title, const efi::Char16* text,
                            const efi::Char16* legend, uint64_t percentage, void** box, DialogKeyEntry* key);

// Operation 11: a box without buttons that stays; with seconds > 0 a timer removes it (that timer's event in
// *event).
efi::Status ShowInfoBox(const efi::Char16* title, const efi::Char16* text, uint32_t seconds,
                        efi::Event* event);
// Removes a box left by ShowInfoBox without a time-out (and, at unload, any box still waiting for its timer).
void CloseInfoBoxes();

// Operation 13: the chosen item's index in the caller's array in *selected. EFI_ABORTED when cancelled.
efi::Status ShowPopupMenu(efi::HiiHandle package, efi::StringId title, efi::StringId legend, ListItem* items,
                          uint16_t count, uint16_t* selected);

// Operation 17: one entry field per record; the texts typed go back into the records' buffers.
enum EntryFilter : uint8_t {
  kAnyCharacter = 0,
  kDigits = 1,
  kLetters = 2,
  kLettersAndDigits = 3,
  kCallerFilter = 4
};
struct EntryRecord {
  efi::StringId label;
  uint8_t maximum_length;
  uint8_t filter;
  uint8_t secret;
  uint8_t reserved[3];
  efi::Char16* text;  // the initial text; receives the result (maximum length + 1 characters)
};
static_assert(sizeof(EntryRecord) == 16);
// Called by the form with the UEFI calling convention: it may be another module's.
using EntryFilterFunction = bool(EFIAPI*)(size_t entry, efi::Char16 character, const efi::Char16* current);
efi::Status ShowListPopup(efi::HiiHandle package, efi::StringId title, EntryRecord* entries, uint16_t count,
                          EntryFilterFunction filter);

}  // namespace textui
