// The setup driver's post interface: 18 operations that the platform's boot manager and other drivers call
// during POST. The table is writable (a setup session replaces operations 4, 8, 9, 13 and 15 for its
// length), so callers go through it every time. The dialog operations take the text dialogs' arguments;
// their slots are typed by the modules that call them.
#pragma once
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/system_table.h"

namespace efi {

struct PostInterface {
  static constexpr size_t kOperationCount = 18;
  using DialogOperation =
      Function<Status(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t)>;
  Function<Status(PostInterface*)> PostToBootFlow;                        // 0
  Function<Status(const Char16* text)> PostPrintLine;                     // 1
  Function<Status(const Char16* text, uint64_t mode)> PostPrintAtCursor;  // 2
  Function<Status(const Char16* text, uint64_t x, uint64_t y, uint64_t alignment, BltPixel* foreground,
                  BltPixel* background)>
      PostDrawGraphicText;  // 3
  Function<Status(const Char16* title, const Char16* text, uint8_t type, uint8_t* choice)>
      PostMessageBox;                                               // 4
  Function<Status()> PostLeaveQuietBoot;                            // 5
  Function<Status(uint64_t column, uint64_t row)> PostSetCursor;    // 6
  Function<Status(uint64_t* column, uint64_t* row)> PostGetCursor;  // 7
  Function<Status(uint64_t x, uint64_t y, uint64_t width, uint64_t height, uint64_t steps)>
      PostProgressBarStart;                                 // 8
  Function<Status()> PostProgressBarStep;                   // 9
  Function<uint64_t()> PostQueryStatus;                     // 10
  DialogOperation PostInfoBox;                              // 11
  Function<Status(uint8_t attribute)> PostSetMessageColor;  // 12
  DialogOperation PostPopupMenu;                            // 13
  // The one operation with more than eight arguments; `keys` and `key` are 8-byte key entries.
  Function<Status(const Char16* title, const Char16* text, const Char16* legend, uint32_t style, uint8_t type,
                  const uint16_t* button_ids, uint16_t button_count, const void* keys, uint64_t key_count,
                  uint8_t* choice, void* key)>
      PostMessageBoxEx;                                      // 14
  DialogOperation PostProgressBox;                           // 15
  Function<Status(uint8_t* attribute)> PostGetMessageColor;  // 16
  DialogOperation PostListPopup;                             // 17
};
static_assert(sizeof(PostInterface) == PostInterface::kOperationCount * 8);
static_assert(offsetof(PostInterface, PostMessageBox) == 4 * 8);
static_assert(offsetof(PostInterface, PostQueryStatus) == 10 * 8);
static_assert(offsetof(PostInterface, PostListPopup) == 17 * 8);

inline constexpr Guid kPostInterfaceGuid = MakeGuid("8A91B1E1-56C7-4ADC-ABEB-1C2CA1729EFF");

}  // namespace efi
