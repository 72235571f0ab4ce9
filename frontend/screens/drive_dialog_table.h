// The screenshot's drive dialog as a layout table: a dimmed screen, a band, the prompt over the list of USB
// drives and a Cancel button. The screenshot's keys build it when F12 finds a drive.
#pragma once
#include <cstdint>
#include <memory>

#include "frontend/geometry.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/tree/item_tree.h"
#include "frontend/tree/layout_table.h"

namespace frontend::drive_dialog {

enum RowId : uint32_t {
  kRoot = 40960,
  kBackdrop = 40961,  // the dimmed screen and the band share it
  kBody = 40963,
  kPrompt = 40964,
  kRule = 40966,
  kDrives = 40967,
  kCancel = 40969,
};
// The dialog's own item type: its root, which hears the keys no control took.
inline constexpr uint32_t kRootItem = 0x41008;

// What the dialog's items call (the screenshot's keys define them): the root for a key no control took, the
// list with a pointer to its signed 32-bit request (-1 fill, -2 a key the list did not take, n chosen),
// Cancel when pressed.
void DriveDialogKeyHandler(GuiItemRecord& record, const void* data);
void SaveScreenshot(GuiItemRecord& record, const void* data);
void CancelDriveDialog(GuiItemRecord& record, const void* data);

// The dialog's table, and what the built tree needs beyond the build rule: every node with value kind option
// list, the root's key handler and the list's callback.
DialogTable DriveDialogTable();
void CompleteDriveDialog(GuiItemNode& root);
}  // namespace frontend::drive_dialog
