// What saving, discarding and the exit commands need of the layers above the engine and of the parts of
// the engine that come with the form parser. The driver wires them; a member left null is a service this
// image does not carry, and the operation that needs it does without (see each member).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"

namespace engine {

struct SetupControlRecord;
struct VariableCacheEntry;
struct MessageRecord;

// One option list of the boot flow (boot or driver options), in list order. `built` null or false: the
// list was never built in this boot (a session opened through SendForm before the post flow ran), and the
// order variable and the option variables are left as they are.
struct OptionListView {
  bool (*built)() = nullptr;
  size_t (*count)() = nullptr;
  bool (*at)(size_t index, uint16_t* number, uint32_t* attributes) = nullptr;
  void (*set_attributes)(size_t index, uint32_t attributes) = nullptr;
  uint16_t (*disabled_number)() = nullptr;
};

// The choices of a yes/no or Ok/Cancel box.
inline constexpr uint64_t kDialogYes = 0;

struct SaveServices {
  OptionListView boot_options;
  OptionListView driver_options;
  // The legacy device order: written from its cache entry; rebuilt from the defaults. Null: no legacy
  // devices on this platform, the order is left alone.
  efi::Status (*save_legacy_order)(VariableCacheEntry* entry) = nullptr;
  efi::Status (*sync_legacy_order_from)(const VariableCacheEntry* defaults) = nullptr;
  // The current legacy group, as its boot option number (false: none), and selecting one again.
  bool (*current_legacy_group)(uint16_t* option_number) = nullptr;
  uint16_t (*select_legacy_group)(uint16_t option_number) = nullptr;  // returns its device count

  // A yes/no box of an exit-command row; returns the choice (kDialogYes for Yes).
  uint64_t (*confirm)(const MessageRecord& row) = nullptr;
  // True (after its message box) when a no-submit condition of the parsed forms holds.
  bool (*no_submit_holds)() = nullptr;
  // The parsed questions: the value width and the offset in the question's variable; a callback with an
  // action (RETRIEVE to every callback question, DEFAULT_STANDARD to one).
  uint32_t (*question_width)(const SetupControlRecord& control) = nullptr;
  uint32_t (*question_offset)(const SetupControlRecord& control) = nullptr;
  efi::Status (*question_callback)(const SetupControlRecord& control, uint64_t action) = nullptr;
  void (*broadcast_callback)(uint64_t action) = nullptr;
  // Clears the open-popup flag of a running text page (null: no text page).
  void (*text_page_values_reloaded)() = nullptr;

  // The front end's confirm dialogs and form navigation, as the special actions and action requests name
  // them; the current page is the front end's current form page.
  void (*confirm_save_and_exit)() = nullptr;
  void (*confirm_exit_without_saving)() = nullptr;
  void (*confirm_reset_without_saving)() = nullptr;
  void (*show_save_and_reset_dialog)() = nullptr;
  void (*confirm_save_changes)() = nullptr;
  void (*confirm_load_previous)() = nullptr;
  void (*confirm_load_defaults)() = nullptr;
  void (*confirm_save_user_defaults)() = nullptr;
  void (*confirm_restore_user_defaults)() = nullptr;
  void (*run_flash_utility)() = nullptr;
  efi::Status (*leave_current_form)() = nullptr;
  bool (*current_page)(uint32_t* page_index) = nullptr;
};

void BindSaveServices(const SaveServices& services);
const SaveServices& SaveHooks();

}  // namespace engine
