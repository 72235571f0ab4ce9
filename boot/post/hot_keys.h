// The POST hot keys, the key and pointer maps of the setup core, and the boot-flow table whose rows decide
// what a boot flow does before the wait and after the boot order.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/hooks.h"
#include "platform/uefi/key_code.h"

namespace boot {

enum class ActionCode : uint8_t {
  None = 0,
  Left = 1,
  Right = 2,
  Up = 3,
  Down = 4,
  PageUp = 5,
  PageDown = 6,
  Tab = 7,
  ShiftTab = 8,
  Enter = 9,
  Plus = 10,
  Minus = 11,
  Backspace = 12,
  Escape = 13,
  Letter = 14,
  Digit = 15,
  LetterK = 16,
  LetterM = 17,
  Home = 18,
  End = 19,
  PointerKind2 = 20,
  PointerDrag = 21,
  PointerKind9 = 22,
  Space = 24,
};

struct KeyActionRow {
  ActionCode action;
  uint16_t unicode_char;
  uint16_t scan_code;
  uint32_t shift_pattern;
};

bool MatchShiftState(uint32_t actual, uint32_t pattern);
ActionCode MapKeyToAction(const efi::KeyCodeRecord& key);
// The pointer map of the text screens: a pointer action's event kind (textui::mouse_event) as an action.
// A right click is Esc, a left click Enter, the left button held drags; other kinds are no action.
ActionCode MapMouseToAction(uint32_t event_kind);

// Hook 21's default: the text screens' colour set, written through each of the fifteen pointers that is not
// null (`pointers` is the array of them).
uint64_t GetColorSetHook(void* pointers, uint64_t value);
// While it lives, the colour set's plain colours (the background and foreground a text control draws with
// when it has no focus: entries 1 and 7, 2 and 8) are a pane's; the focused, current-tab, prompt and popup
// colours stay the set's, so that the focus still shows. The set is put back as it was when it goes.
class PaneColorSet {
 public:
  PaneColorSet(uint8_t foreground, uint8_t background);
  ~PaneColorSet();
  PaneColorSet(const PaneColorSet&) = delete;
  PaneColorSet& operator=(const PaneColorSet&) = delete;

 private:
  uint8_t saved_[engine::kColorSetSize];
};

// The boot flows that the table knows by id.
namespace boot_flow {
inline constexpr uint32_t kNone = 0, kStandardPage = 1, kPage40 = 2, kFirmwareUi = 4, kNoWait = 5,
                          kBootMenu = 6, kFast = 7, kPage79 = 9, kKeyOption = 0xA, kOemLogo = 0xB,
                          kHotKeyHandler = 0x1005, kPimUpdate = 0xA001, kPimUpdateStored = 0xA002,
                          kEnd = 0xFFFFFFFF;
}  // namespace boot_flow

struct BootFlowEntry;
using BootFlowCallback = efi::Status (*)(const BootFlowEntry& row);
struct BootFlowEntry {
  uint32_t id;
  uint16_t formset_class, formset_subclass, form_id;
  uint16_t message_string, message_seconds;
  uint8_t open_page;
  uint8_t return_callback_status;  // 0: the entry answers EFI_UNSUPPORTED, which keeps the machine in setup
  uint8_t last_step_not_started;
  uint8_t last_step_removable_and_shell;
  uint8_t skip_wait;
  BootFlowCallback callback;
};

// A board module's handler of hot keys of its own: for a key it takes it answers the function that the flow
// then runs as the entry of its boot flow (kHotKeyHandler), null for a key that is not its. The handlers are
// asked in the order of registration, after the built-in keys and the Key#### keys.
using HotKeyHandler = BootFlowCallback (*)(const efi::KeyCodeRecord& key);
inline constexpr size_t kMostHotKeyHandlers = 8;
// EFI_INVALID_PARAMETER for null, EFI_OUT_OF_RESOURCES when the list is full.
efi::Status RegisterHotKeyHandler(HotKeyHandler handler);
void ClearHotKeyHandlers();

// The flow of this boot: "TPMBootFlow" when it is set, else "BootFlow".
uint32_t CurrentBootFlow();
const BootFlowEntry* FindBootFlowRow(uint32_t id);

// What the entry step of the current flow decided; `refuses_boot` only for a row that keeps the machine
// in setup, not for a callback that failed.
struct BootFlowOutcome {
  efi::Status status = EFI_SUCCESS;
  bool refuses_boot = false;
};
BootFlowOutcome RunBootFlowEntry();
efi::Status RunBootFlowLastStep();

// Hook 8's default: reads the waiting keys and sets the setup request or the pending boot flow.
efi::Status PollPostKeys();
uint64_t PollPostKeysHook(void* object, uint64_t value);
// The periodic timer's notification that runs hook 8 while the power-on screen and the setup wait are up.
void EFIAPI PollPostKeysOnTimer(efi::Event event, void* context);

// Hook 5's member: OsIndications' boot-to-firmware-UI bit selects boot flow 4 once.
efi::Status ApplyOsIndications();
// Hook 5's member: the POST message area starts at its top left with the 80 x 24 limits, then
// ApplyOsIndications.
uint64_t InitPostMessageStateHook(void* object, uint64_t value);

inline constexpr efi::Guid kShellFileGuid = efi::MakeGuid("C57AD6B7-0515-40A8-9D21-551652854E37");

}  // namespace boot
