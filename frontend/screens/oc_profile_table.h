// The O.C. profile page as a layout table: the backdrop and the board's marks, the header lines, the drive
// and folder lists, the key help and the Exit button. A board whose item control asks for no logo loses the
// logo's row before the page is built.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "frontend/geometry.h"
#include "frontend/tree/item_tree.h"
#include "frontend/tree/layout_table.h"

namespace frontend::oc_profile_table {

enum RowId : uint32_t {
  kRoot = 0xAB000,
  kBackdrop = 0xAB001,
  kIntro = 0xAB002,
  kLogo = 0xAB003,
  kLogoText = 0xAB004,
  kFlashMark = 0xAB005,
  kFlash = 0xAB006,
  kModel = 0xAB007,
  kVersion = 0xAB008,
  kDate = 0xAB009,
  kPath = 0xAB00A,
  kDriveTitle = 0xAB00B,
  kFolderTitle = 0xAB00C,
  kDriveBox = 0xAB00D,
  kFileBox = 0xAB00E,
  kDrives = 0xAB00F,
  kFiles = 0xAB010,
  kHelpBox = 0xAB011,
  kHelpMark = 0xAB012,
  kHelpTitle = 0xAB013,
  kKeyHelp = 0xAB014,
  kExitBox = 0xAB015,
  kExit = 0xAB016,
};
inline constexpr size_t kRowCount = 23;
// Each row's set key is its id moved up by 0x800.
constexpr uint32_t SetKeyOf(RowId id) { return uint32_t(id) + 0x800; }
// The page's own item type: its root, which hears the keys that no control took.
inline constexpr uint32_t kRootItem = 0x41007;

// What the page's items call (the page defines them): the root for a key no control took, the two lists
// with a pointer to their signed 32-bit request (-1 fill, -2 the user left the list, n chosen), Exit.
void OcProfileKeyHandler(GuiItemRecord& record, const void* data);
void OcProfileDriveCallback(GuiItemRecord& record, const void* data);
void OcProfileFileCallback(GuiItemRecord& record, const void* data);
void OcProfileExitButton(GuiItemRecord& record, const void* data);

// Byte 9 of the board's item control: nonzero drops the logo row.
inline constexpr size_t kNoLogoByte = 9;

// The page's rows, the logo's row left out when `without_logo`; its sets and the item type of each row.
struct OcProfileRows {
  std::array<LayoutRow, kRowCount> rows{};
  size_t count = 0;
  std::span<const LayoutRow> span() const { return {rows.data(), count}; }
};
OcProfileRows OcProfileTableRows(bool without_logo);
std::span<const AttributeSetRow> OcProfileSets();
uint32_t OcProfileItemType(uint32_t row);
// What the built tree needs beyond the build rule: every node with value kind option list, the root's key
// handler, the lists' callbacks and the button's handler.
void CompleteOcProfileMenu(GuiItemNode& root);

}  // namespace frontend::oc_profile_table
