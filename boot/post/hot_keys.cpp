#include "boot/post/hot_keys.h"
#include "boot/image/screen_hints.h"

#include <cstring>

#include "boot/context.h"
#include "boot/image/logo.h"
#include "boot/launch/launch.h"
#include "boot/options/boot_options.h"
#include "boot/post/flow_message.h"
#include "boot/post/key_input.h"
#include "boot/post/post_interface.h"
#include "boot/post/power_on_screen.h"
#include "boot/post/screen.h"
#include "boot/variables.h"
#include "engine/core/firmware.h"
#include "engine/core/hooks.h"
#include "engine/hii/strings.h"
#include "engine/start/startup.h"
#include "engine/text/screen.h"
#include "platform/system.h"
#include "textui/ui_object.h"

namespace boot {
namespace {

using efi::scan::kDelete;
using efi::scan::kF2;
using efi::scan::kF8;
constexpr uint32_t kShiftTabPattern = efi::shift_state::kValid | shift_pair::kShift;
constexpr uint16_t kEnteringBootMenuString = 23;
constexpr uint64_t kBootToFirmwareUi = 0x01;

constexpr KeyActionRow kKeyActionTable[] = {
    {ActionCode::Enter, u'\r', 0, 0},
    {ActionCode::Tab, u'\t', 0, 0},
    {ActionCode::ShiftTab, u'\t', 0, kShiftTabPattern},
    {ActionCode::Backspace, u'\b', 0, 0},
    {ActionCode::Minus, u'-', 0, 0},
    {ActionCode::Space, u' ', 0, 0},
    {ActionCode::Plus, u'+', 0, 0},
    {ActionCode::Left, 0, efi::scan::kLeft, 0},
    {ActionCode::Right, 0, efi::scan::kRight, 0},
    {ActionCode::Up, 0, efi::scan::kUp, 0},
    {ActionCode::Down, 0, efi::scan::kDown, 0},
    {ActionCode::Escape, 0, efi::scan::kEsc, 0},
    {ActionCode::PageUp, 0, efi::scan::kPageUp, 0},
    {ActionCode::PageDown, 0, efi::scan::kPageDown, 0},
    {ActionCode::LetterK, u'k', 0, 0},
    {ActionCode::LetterM, u'm', 0, 0},
    {ActionCode::Home, 0, efi::scan::kHome, 0},
    {ActionCode::End, 0, efi::scan::kEnd, 0},
};

efi::Status BootHotKeyOption(const BootFlowEntry&) {
  uint64_t number = BootCtx().key_option_number;
  if (number == ~uint64_t(0)) return EFI_NOT_FOUND;
  return LaunchBootOption(uint16_t(number), nullptr, 0);
}

efi::Status RequestSetupKeyRow(const BootFlowEntry&) { return engine::RequestSetupKey(); }

efi::Status ShowOemLogoRow(const BootFlowEntry&) { return ShowOemLogo(); }

efi::Status SelectBootFlow7(const BootFlowEntry&) {
  BootCtx().pending_boot_flow = boot_flow::kFast;
  return EFI_SUCCESS;
}

struct HotKeyHandlers {
  HotKeyHandler handlers[kMostHotKeyHandlers] = {};
  size_t count = 0;
  BootFlowCallback chosen = nullptr;  // what the handler that took the last key answered
};
HotKeyHandlers hot_key_handlers;

BootFlowCallback AskHotKeyHandlers(const efi::KeyCodeRecord& key) {
  for (size_t i = 0; i < hot_key_handlers.count; i++)
    if (BootFlowCallback chosen = hot_key_handlers.handlers[i](key)) return chosen;
  return nullptr;
}

// The row of a handler's key runs what the handler answered; a flow stored in an earlier boot finds none.
efi::Status RunChosenHotKeyFunction(const BootFlowEntry& row) {
  BootFlowCallback chosen = hot_key_handlers.chosen;
  return chosen ? chosen(row) : EFI_NOT_FOUND;
}

// Rows: id, class, subclass, form, message, seconds, open page, return status, not started, removable and
// shell, skip wait, callback. The rows that open a page name the boards' form sets.
constexpr uint16_t kMainClass = 1, kMainForm = 0x2714;
const BootFlowEntry kBootFlowTable[] = {
    {boot_flow::kNone, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, nullptr},
    {boot_flow::kPimUpdate, kMainClass, 0, kMainForm, 0, 0, 1, 1, 0, 0, 0, nullptr},
    {boot_flow::kPimUpdateStored, kMainClass, 0, kMainForm, 0, 0, 1, 1, 0, 0, 0, nullptr},
    {boot_flow::kStandardPage, 0xF00C, 0, 1, 0, 0, 1, 0, 0, 1, 0, nullptr},
    {boot_flow::kPage40, 0x40, 0, 1, 0, 0, 1, 1, 0, 1, 0, nullptr},
    {boot_flow::kPage79, 0x79, 0, 1, 0, 0, 1, 1, 0, 1, 0, nullptr},
    {boot_flow::kFirmwareUi, kMainClass, 0, kMainForm, 0, 0, 1, 1, 0, 1, 0, nullptr},
    {boot_flow::kOemLogo, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, &ShowOemLogoRow},
    {boot_flow::kKeyOption, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, &BootHotKeyOption},
    {boot_flow::kBootMenu, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, &RequestSetupKeyRow},
    {boot_flow::kHotKeyHandler, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, &RunChosenHotKeyFunction},
    {boot_flow::kNoWait, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, nullptr},
    {boot_flow::kFast, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, &SelectBootFlow7},
    {boot_flow::kEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
};

bool IsPlainKey(const efi::KeyCodeRecord& key) { return MatchShiftState(key.shift_state, 0); }

}  // namespace

bool MatchShiftState(uint32_t actual, uint32_t pattern) {
  actual &= ~efi::shift_state::kValid;
  pattern &= ~efi::shift_state::kValid;
  if (actual == pattern) return true;
  for (uint32_t pair : {shift_pair::kShift, shift_pair::kControl, shift_pair::kAlt, shift_pair::kLogo}) {
    if ((pattern & pair) != pair) continue;
    if (!(actual & pair)) return false;
    actual &= ~pair;
    pattern &= ~pair;
  }
  return actual == pattern;
}

ActionCode MapKeyToAction(const efi::KeyCodeRecord& key) {
  for (const KeyActionRow& row : kKeyActionTable)
    if (MatchShiftState(key.shift_state, row.shift_pattern) && row.unicode_char == key.key.unicode_char &&
        row.scan_code == key.key.scan_code)
      return row.action;
  efi::Char16 c = key.key.unicode_char;
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return ActionCode::Letter;
  if (c >= u'0' && c <= u'9') return ActionCode::Digit;
  return ActionCode::None;
}

efi::Status RegisterHotKeyHandler(HotKeyHandler handler) {
  if (!handler) return EFI_INVALID_PARAMETER;
  if (hot_key_handlers.count == kMostHotKeyHandlers) return EFI_OUT_OF_RESOURCES;
  hot_key_handlers.handlers[hot_key_handlers.count++] = handler;
  return EFI_SUCCESS;
}

void ClearHotKeyHandlers() { hot_key_handlers = HotKeyHandlers{}; }

ActionCode MapMouseToAction(uint32_t event_kind) {
  namespace kind = textui::mouse_event;
  static constexpr struct {
    uint32_t kind;
    ActionCode action;
  } kMouseActions[] = {
      {kind::kRightClick, ActionCode::Escape},  {kind::kKind2, ActionCode::PointerKind2},
      {kind::kLeftClick, ActionCode::Enter},    {kind::kLeftHeld, ActionCode::PointerDrag},
      {kind::kKind9, ActionCode::PointerKind9},
  };
  for (const auto& row : kMouseActions)
    if (row.kind == event_kind) return row.action;
  return ActionCode::None;
}

uint32_t CurrentBootFlow() {
  uint32_t tpm = ReadU32Variable(u"TPMBootFlow", vars::kTpmBootFlowGuid, 0);
  return tpm ? tpm : ReadU32Variable(u"BootFlow", vars::kBootFlowGuid, 0);
}

const BootFlowEntry* FindBootFlowRow(uint32_t id) {
  for (const BootFlowEntry& row : kBootFlowTable) {
    if (row.id == boot_flow::kEnd) break;
    if (row.id == id) return &row;
  }
  return nullptr;
}

BootFlowOutcome RunBootFlowEntry() {
  const BootFlowEntry* row = FindBootFlowRow(CurrentBootFlow());
  if (!row) return {};
  efi::Status status = row->callback ? row->callback(*row) : EFI_SUCCESS;
  if (row->message_string) efi::Ignore(ShowBootFlowMessage(row->message_string, row->message_seconds));
  if (row->open_page && row->formset_class)
    engine::SetSetupStartPage(row->formset_class, row->formset_subclass, row->form_id);
  if (row->skip_wait) {
    BootCtx().enter_setup_request = 0;
    return {EFI_NOT_STARTED, false};
  }
  if (!row->return_callback_status) return {EFI_UNSUPPORTED, true};
  return {status, false};
}

efi::Status RunBootFlowLastStep() {
  const BootFlowEntry* row = FindBootFlowRow(CurrentBootFlow());
  if (!row) return EFI_SUCCESS;
  if (row->formset_class) {
    engine::SetSetupStartPage(row->formset_class, row->formset_subclass, row->form_id);
    return EFI_NOT_STARTED;
  }
  if (row->last_step_removable_and_shell) {
    efi::Ignore(LaunchFileFromFileSystems(kRemovableMediaFile));
    efi::Ignore(engine::SignalProtocolNotify(engine::step::kAfterRemovableAndShell));
    efi::Ignore(LaunchFvFileByGuid(kShellFileGuid));
  }
  return row->last_step_not_started ? EFI_NOT_STARTED : EFI_UNSUPPORTED;
}

efi::Status PollPostKeys() {
  BootContext& c = BootCtx();
  if (!platform::Sys().table || !platform::Sys().table->con_in) return EFI_NOT_READY;
  for (;;) {
    if (c.enter_setup_request || c.pending_boot_flow) return EFI_SUCCESS;
    efi::KeyCodeRecord key;
    EFI_TRY(ReadPostKey(&key));
    uint16_t scan = key.key.scan_code;
    efi::Char16 character = key.key.unicode_char;
    if (IsPlainKey(key) &&
        ((!character && (scan == kDelete || scan == kF2)) || (character == u'.' && !scan))) {
      c.enter_setup_request = 1;
      continue;
    }
    if (IsPlainKey(key) && !character && scan == kF8) {
      if (!c.boot_menu_message_shown) {
        c.boot_menu_message_shown = true;
        if (efi::Char16* text = engine::GetHiiString(engine::kOwnPackage, kEnteringBootMenuString)) {
          efi::Ignore(PostPrintLine(text));
          engine::FreePool(text);
        }
      }
      c.pending_boot_flow = boot_flow::kBootMenu;
      continue;
    }
    const KeyOptionList& keys = KeyOptions();
    bool matched = false;
    for (size_t i = 0; i < keys.count && !matched; i++) {
      const KeyOptionEntry& entry = keys.entries[i];
      if (entry.scan_code == scan && entry.unicode_char == character &&
          MatchShiftState(key.shift_state, entry.shift_state)) {
        c.pending_boot_flow = boot_flow::kKeyOption;
        c.key_option_number = entry.boot_option;
        matched = true;
      }
    }
    if (matched) continue;
    if (BootFlowCallback chosen = AskHotKeyHandlers(key)) {
      hot_key_handlers.chosen = chosen;
      c.pending_boot_flow = boot_flow::kHotKeyHandler;
      continue;
    }
    if (character == u'\t' && !scan && c.quiet_boot_active) {
      c.quiet_boot_active = 0;
      ClearGopScreen();
      InvalidateBgrt();
      engine::RunHook(engine::HookId::ExtraKeyPoll);
      DrawTextPostScreen();
    }
  }
}

uint64_t PollPostKeysHook(void*, uint64_t) { return uint64_t(PollPostKeys()); }

void EFIAPI PollPostKeysOnTimer(efi::Event, void*) {
  platform::runtime::Enter([] {
    engine::CallHook(engine::HookId::PostKeyPoll, &PollPostKeysHook);
    return 0;
  });
}

namespace {
uint8_t g_color_set[engine::kColorSetSize] = {0x70, 0x08, 0x70, 0x01, 0x70, 0x0F, 0x70, 0x01,
                                              0x70, 0x0F, 0x01, 0x10, 0x0F, 0x0F, 0x10};
// The places (from 1) of the plain colours a pane gives its controls.
constexpr size_t kPlainBackgrounds[] = {1, 7}, kPlainForegrounds[] = {2, 8};
}  // namespace

uint64_t GetColorSetHook(void* pointers, uint64_t) {
  if (!pointers) return uint64_t(EFI_SUCCESS);
  auto* out = static_cast<uint8_t**>(pointers);
  for (size_t i = 0; i < engine::kColorSetSize; i++)
    if (out[i]) *out[i] = g_color_set[i];
  return uint64_t(EFI_SUCCESS);
}

PaneColorSet::PaneColorSet(uint8_t foreground, uint8_t background) {
  std::memcpy(saved_, g_color_set, sizeof(saved_));
  for (size_t place : kPlainBackgrounds) g_color_set[place - 1] = background;
  for (size_t place : kPlainForegrounds) g_color_set[place - 1] = foreground;
}

PaneColorSet::~PaneColorSet() { std::memcpy(g_color_set, saved_, sizeof(saved_)); }

efi::Status ApplyOsIndications() {
  uint64_t supported = kBootToFirmwareUi;
  efi::Ignore(WriteVariable(u"OsIndicationsSupported", efi::kGlobalVariableGuid, vars::kVolatileRuntime,
                            &supported, sizeof(supported)));
  uint32_t attributes = 0;
  OwnedVariable indications = ReadVariable(u"OsIndications", efi::kGlobalVariableGuid, &attributes);
  if (!indications.data) {
    uint64_t zero = 0;
    return WriteVariable(u"OsIndications", efi::kGlobalVariableGuid, vars::kStored, &zero, sizeof(zero));
  }
  platform::ByteReader reader(indications.bytes());
  uint64_t value = reader.PeekAt<uint64_t>(0);
  if (!reader.Fits(0, sizeof(value)) || !(value & kBootToFirmwareUi)) return EFI_SUCCESS;
  uint32_t flow = boot_flow::kFirmwareUi;
  efi::Ignore(WriteVariable(u"BootFlow", vars::kBootFlowGuid, vars::kBootService, &flow, sizeof(flow)));
  value &= ~kBootToFirmwareUi;
  std::memcpy(indications.data.get(), &value, sizeof(value));
  return WriteVariable(u"OsIndications", efi::kGlobalVariableGuid, attributes, indications.data.get(),
                       indications.size);
}

uint64_t InitPostMessageStateHook(void*, uint64_t) {
  engine::MessageArea& area = engine::TextScreen().message;
  uint8_t attribute = area.attribute;
  area = engine::MessageArea{};
  area.attribute = attribute;
  return uint64_t(ApplyOsIndications());
}

}  // namespace boot
