// The post override interface: another module may publish it to draw the POST dialogs and the password
// prompt in its own way. The setup driver looks for it before every dialog operation and prompt, hands it
// the shared POST data through slot 14 and forwards the call. Slots 3 and 13 are never called.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

struct PostOverrideInterface {
  static constexpr size_t kSlotCount = 16;
  using DialogSlot = Function<Status(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,
                                     uint64_t, uint64_t, uint64_t, uint64_t)>;
  Function<Status(const Char16* title, const Char16* text, uint8_t type, uint8_t* choice)> MessageBox;  // 0
  Function<Status(uint64_t x, uint64_t y, uint64_t width, uint64_t height, uint64_t steps)>
      ProgressBarStart;                // 1
  Function<Status()> ProgressBarStep;  // 2
  Function<Status()> Unused3;          // 3
  DialogSlot InfoBox;                  // 4
  DialogSlot PopupMenu;                // 5
  DialogSlot MessageBoxEx;             // 6
  DialogSlot ProgressBox;              // 7
  DialogSlot ListPopup;                // 8
  Function<Status(Char16* buffer, uint64_t maximum, uint64_t column, uint64_t row, uint64_t zero)>
      ReadMaskedLine;                                                                                 // 9
  Function<Status(uint16_t title, uint64_t width, uint64_t* column, uint64_t* row)> DrawPasswordBox;  // 10
  Function<void(uint64_t width, uint16_t text, uint64_t column, uint64_t row, uint64_t wait)>
      ShowPasswordMessage;                                                              // 11
  Function<void(Handle image, SystemTable* table)> HandOver;                            // 12
  Function<Status()> Unused13;                                                          // 13
  Function<Status(uint64_t id, uint64_t one, void* a, void* b)> HandOverData;           // 14
  Function<uint64_t(uint64_t mode, uint64_t* attempts, uint64_t zero)> PasswordPrompt;  // 15
};
static_assert(sizeof(PostOverrideInterface) == PostOverrideInterface::kSlotCount * 8);
static_assert(offsetof(PostOverrideInterface, InfoBox) == 4 * 8);
static_assert(offsetof(PostOverrideInterface, HandOver) == 12 * 8);
static_assert(offsetof(PostOverrideInterface, PasswordPrompt) == 15 * 8);

inline constexpr Guid kPostOverrideGuid = MakeGuid("113FD31A-BE8B-418B-B034-7EAFE5C60C99");

}  // namespace efi
