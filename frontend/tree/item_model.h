// What every item shows, what constrains it and whether it may be used: the answers the binding steps give
// the controls (widget_factory.h). Setup items answer through their question (found again by key); static
// items by item type, reading their payload or the state of the dialog they belong to (DialogValues).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/tree/item_tree.h"
#include "gui/toolkit/control/value_types.h"
#include "platform/uefi/base.h"
#include "platform/uefi/hii.h"

namespace frontend {

// The value or text of an item in the layout of its node's value type; empty when the item has none.
std::vector<uint8_t> GetItemText(GuiItemRecord& record);
// The constraints of a node's control (asked only for nodes whose value kind is not 0); null for none.
std::unique_ptr<gui::Constraints> BuildValueRange(GuiItemNode& node);
// Normal, grayed or suppressed, as the item's conditions say now (Normal for types without a rule).
AccessState GetItemAccessState(const GuiItemRecord& record);

// The values that the static dialogs edit, which their items show and their events write. One instance per
// session; each dialog fills its part when it opens.
struct DialogValues {
  efi::Time editing_time{};  // the date and time dialog
  std::u16string edit_text;  // the edit box dialog
  uint16_t edit_max = 0;
  uint32_t progress_percent = 0;  // the progress box's bar
  struct {
    efi::HiiHandle package = nullptr;
    std::vector<efi::StringId> string_ids;
  } selection;                     // the selection list
  std::u16string network_text[2];  // the internet update's settings page
  uint16_t network_text_max[2] = {};
  uint16_t network_address[16] = {};
  std::vector<uint8_t> front_page_order;    // the front page's tile order (FPLayoutOrder)
  std::vector<uint8_t> pending_boot_order;  // the one-page view's dragged boot order
};
DialogValues& CurrentDialogValues();
// The session's values (null when it ends); outside a session one process-wide set answers.
void SetCurrentDialogValues(DialogValues* values);

// A string of the program's own package by id (empty for 0, 0xFFFF or a string that is not there).
std::u16string ProgramString(uint16_t id);

}  // namespace frontend
