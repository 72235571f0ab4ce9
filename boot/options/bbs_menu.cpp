#include "boot/options/bbs_menu.h"

#include <algorithm>

#include "boot/context.h"
#include "boot/options/boot_list.h"
#include "boot/options/order_options.h"
#include "boot/post/key_input.h"
#include "boot/post/screen.h"
#include "boot/variables.h"
#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/hii/strings.h"
#include "engine/text/screen.h"
#include "platform/system.h"
#include "platform/uefi/post_interface.h"
#include "textui/list_popup.h"

namespace boot {
namespace {

// Own strings of the popup; an item without a name to show reads as the blank string.
constexpr efi::StringId kBlankString = 1, kTitleString = 78, kLegendString = 82, kEnterSetupString = 83;
constexpr uint32_t kNoFlow = 0;

// The text menu's geometry.
constexpr uint16_t kTitleColumn = 30, kTitleRow = 8, kFrameColumn = 17, kTitleFrameRow = 7, kFrameWidth = 35,
                   kTitleFrameHeight = 3, kListFrameRow = 9, kItemColumn = 20, kFirstItemRow = 10,
                   kVisibleItems = 8, kArrowColumn = 50;
constexpr uint8_t kNormal = 0x07, kBright = 0x0F;
constexpr efi::Char16 kMenuTitle[] = u"BBS MENU";
constexpr efi::Char16 kLeftJunction = 0x251C, kRightJunction = 0x2524, kArrowUp = 0x25B2, kArrowDown = 0x25BC;
// A name longer than this is shown as its first kKeptChars characters and "...".
constexpr size_t kLongestName = 28, kKeptChars = 25;
constexpr uint16_t kScanUp = 0x01, kScanDown = 0x02, kScanEsc = 0x17;
constexpr efi::Char16 kEnter = 0x0D;
constexpr uint64_t kKeyWaitStallUs = 10'000;

// The item's name, registered in the setup's own package for the popup.
efi::StringId RegisterName(const efi::Char16* name) {
  efi::StringId id = engine::NewTokenAllLanguages(engine::kOwnPackage, name);
  return id == engine::kNoString ? kBlankString : id;
}

// The name as the text menu shows it: long names are cut to fit the window.
void ShortName(const efi::Char16* name, efi::Char16 (&out)[kLongestName + 1]) {
  size_t n = 0;
  while (name && name[n] && n <= kLongestName) n++;
  size_t kept = n > kLongestName ? kKeptChars : n;
  for (size_t i = 0; i < kept; i++) out[i] = name[i];
  if (n > kLongestName)
    for (size_t i = 0; i < 3; i++) out[kept++] = u'.';
  out[kept] = 0;
}

void DrawTextMenuItems(const BootNowList& list, size_t top, size_t highlight) {
  size_t shown = std::min<size_t>(list.count, kVisibleItems);
  for (size_t i = 0; i < shown; i++) {
    uint16_t row = uint16_t(kFirstItemRow + i);
    efi::Char16 name[kLongestName + 1];
    ShortName(list.items[top + i].text, name);
    engine::FillScreenRect(kItemColumn, row, kLongestName, 1, kNormal);
    engine::WriteStringAt(kItemColumn, row, name, top + i == highlight ? kBright : kNormal);
    efi::Char16 arrow[2] = {u' ', 0};
    if (i == 0 && top > 0) arrow[0] = kArrowUp;
    if (i + 1 == shown && top + shown < list.count) arrow[0] = kArrowDown;
    engine::WriteStringAt(kArrowColumn, row, arrow, kNormal);
  }
  engine::MarkRowsDirty(kFirstItemRow, uint16_t(kFirstItemRow + kVisibleItems));
}

void DrawTextMenu(const BootNowList& list) {
  engine::TextScreenState& screen = engine::TextScreen();
  engine::DrawBoxFrame(kFrameColumn, kTitleFrameRow, kFrameWidth, kTitleFrameHeight);
  engine::WriteStringAt(kTitleColumn, kTitleRow, kMenuTitle, kBright);
  size_t shown = std::min<size_t>(list.count, kVisibleItems);
  engine::DrawBoxFrame(kFrameColumn, kListFrameRow, kFrameWidth, uint16_t(shown + 2));
  // The list's frame shares its top line with the bottom of the title's frame.
  if (screen.rows > kListFrameRow && screen.active) {
    screen.active->cells[size_t(kListFrameRow) * screen.columns + kFrameColumn] = kLeftJunction;
    screen.active->cells[size_t(kListFrameRow) * screen.columns + kFrameColumn + kFrameWidth - 1] =
        kRightJunction;
  }
  DrawTextMenuItems(list, 0, 0);
  engine::MarkRowsDirty(kTitleFrameRow, uint16_t(kListFrameRow + shown + 1));
  if (screen.rows) engine::MoveMessageAreaTo(uint16_t(screen.rows - 1));
  engine::FlushTextScreen();
}

efi::KeyCodeRecord WaitForKey() {
  efi::KeyCodeRecord key{};
  // A keyboard that reports an error is waited on like one without a key.
  while (efi::IsError(ReadKeyRecord(&key))) efi::Ignore(platform::Boot().Stall(kKeyWaitStallUs));
  return key;
}

}  // namespace

efi::Status ShowBbsPopup() {
  void* found = nullptr;
  EFI_TRY(platform::Boot().LocateProtocol(&efi::kPostInterfaceGuid, nullptr, &found));
  auto* post = static_cast<efi::PostInterface*>(found);
  engine::ClearTextScreen();
  engine::SelectTextMode();

  uint16_t count = CountBootListItems();
  size_t items_size = (size_t(count) + 1) * sizeof(textui::ListItem);
  engine::PoolPtr<textui::ListItem> items(static_cast<textui::ListItem*>(engine::PoolAllocZero(items_size)));
  if (!items) return EFI_OUT_OF_RESOURCES;
  for (uint16_t i = 0; i < count; i++) {
    const efi::Char16* name = GetBootListItemName(i, ItemOrder::BootOrder);
    bool hidden = IsBootListItemDisabled(i, ItemOrder::BootOrder, false) || (!name && HideHiddenOptions());
    items.get()[i].string_id = hidden || !name ? kBlankString : RegisterName(name);
  }
  items.get()[count].string_id = kEnterSetupString;

  BootContext& c = BootCtx();
  c.boot_menu_selection = 0;
  uint16_t selected = 0;
  efi::Status status = post->PostPopupMenu(0, kTitleString, kLegendString, uint64_t(uintptr_t(items.get())),
                                           uint64_t(count) + 1, uint64_t(uintptr_t(&selected)), 0, 0);
  if (status == EFI_ABORTED) {
    engine::RunHook(engine::HookId::BeforeBoot);
  } else if (!efi::IsError(status)) {
    if (selected == count)
      c.enter_setup_request = 1;
    else
      c.boot_menu_selection = selected;
  }
  c.pending_boot_flow = kNoFlow;
  uint32_t flow = kNoFlow;
  efi::Ignore(WriteVariable(u"BootFlow", vars::kBootFlowGuid, vars::kBootService, &flow, sizeof(flow)));
  return status;
}

uint64_t ShowBbsPopupHook(void*, uint64_t) { return uint64_t(ShowBbsPopup()); }

void ShowTextBbsMenu() {
  if (!platform::Sys().table || !platform::Sys().table->con_out) return;
  engine::SelectTextMode();
  ClearGopScreen();
  engine::ClearTextScreen();
  const BootNowList& list = BootNow();
  DrawTextMenu(list);
  BootContext& c = BootCtx();
  size_t top = 0, highlight = 0;
  for (;;) {
    efi::KeyCodeRecord key = WaitForKey();
    if (key.key.scan_code == kScanEsc) {
      c.boot_menu_selection = 0;
      engine::RunHook(engine::HookId::BeforeBoot);
      return;
    }
    if (key.key.unicode_char == kEnter) {
      c.boot_menu_selection = uint16_t(highlight);
      return;
    }
    if (key.key.scan_code == kScanUp && highlight > 0) {
      highlight--;
      if (highlight < top) top = highlight;
    } else if (key.key.scan_code == kScanDown && highlight + 1 < list.count) {
      highlight++;
      if (highlight >= top + kVisibleItems) top = highlight - kVisibleItems + 1;
    }
    DrawTextMenuItems(list, top, highlight);
    engine::FlushTextScreen();
  }
}

uint64_t ShowTextBbsMenuHook(void*, uint64_t) {
  ShowTextBbsMenu();
  return 0;
}

}  // namespace boot
