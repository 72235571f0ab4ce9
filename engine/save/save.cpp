// Saving the variable cache to storage, and loading the previous values or a set of defaults into it.
#include <cstring>

#include "engine/context.h"
#include "engine/core/debug_print.h"
#include "engine/core/firmware.h"
#include "engine/core/nvram.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/forms/forms.h"
#include "engine/save/exit_commands.h"
#include "platform/system.h"
#include "platform/variable_write.h"

namespace engine {
namespace {

constexpr uint32_t kOptionActive = 0x01, kOptionHidden = 0x08;
constexpr uint64_t kActionRetrieve = 2, kActionSubmitted = 5, kActionDefaultStandard = 0x1000;
constexpr uint16_t kOrderedListType = 15;
constexpr uint32_t kNoWidth = 0xFFFF;

SaveState& State() { return Ctx().save; }
VariableCacheState& Cache() { return Ctx().variables; }

// Whether storage now holds the bytes: a write that failed but left the same value behind (a read-only
// variable that nobody changed) is no loss.
bool StorageHolds(uint32_t id, const void* data, size_t size) {
  size_t stored_size = 0;
  void* stored = GetVariableById(id, &stored_size);
  bool same = stored && stored_size == size && !CompareBytes(stored, data, size);
  FreePool(stored);
  return same;
}

bool StorageHolds(const efi::Char16* name, const efi::Guid& guid, const void* data, size_t size) {
  size_t stored_size = 0;
  void* stored = GetVariableBuffer(name, guid, nullptr, &stored_size);
  bool same = stored && stored_size == size && !CompareBytes(stored, data, size);
  FreePool(stored);
  return same;
}

void AddUnstoredName(SaveOutcome& outcome, const efi::Char16* name) {
  constexpr char16_t kSeparator[] = u", ", kCut[] = u"...";
  efi::Char16* out = outcome.unstored;
  size_t at = StrLen(out), n = StrLen(name);
  size_t separator = at ? 2 : 0;
  if (at + separator + n + 1 > kUnstoredNamesChars) {
    // No room for the name: the list ends in "..." once.
    if (at + 4 <= kUnstoredNamesChars && (at < 3 || CompareStringN(out + at - 3, kCut, 3)))
      for (size_t i = 0; i < 4; i++) out[at + i] = kCut[i];
    return;
  }
  for (size_t i = 0; i < separator; i++) out[at++] = kSeparator[i];
  for (size_t i = 0; i <= n; i++) out[at + i] = name[i];
}

void CountFailure(SaveOutcome& outcome, const efi::Char16* name, efi::Status status) {
  outcome.failed++;
  AddUnstoredName(outcome, name);
  char* narrow = WideToAscii(name);
  DebugLog("SetupCore: saving %a failed: %r\n", narrow ? narrow : "?", status);
  FreePool(narrow);
}

void WriteGlobal(SaveOutcome& outcome, const efi::Char16* name, const void* data, size_t size) {
  efi::Status status =
      platform::WriteVariableAs(name, efi::kGlobalVariableGuid, kDefaultVariableAttributes, size, data);
  if (efi::IsError(status) && !StorageHolds(name, efi::kGlobalVariableGuid, data, size))
    CountFailure(outcome, name, status);
  else
    outcome.stored++;
}

void OptionVariableName(efi::Char16 (&name)[16], const char16_t* prefix, uint16_t number) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  size_t n = 0;
  for (; prefix[n]; n++) name[n] = prefix[n];
  for (int shift = 12; shift >= 0; shift -= 4) name[n++] = kDigits[(number >> shift) & 0xF];
  name[n] = 0;
}

bool OrderNames(const uint16_t* order, size_t count, uint16_t number) {
  for (size_t i = 0; i < count; i++)
    if (order[i] == number) return true;
  return false;
}

// BootOrder or DriverOrder from its cache entry: the options' active bits follow the order, each option
// variable gets its attributes, and the list's disabled entries become the inactive visible options. An
// order that was never built from the option lists, or a cache entry that has no order, leaves storage
// as it is: writing it would delete the order or deactivate every option.
void SaveOptionOrder(SaveOutcome& outcome, uint32_t id, const OptionListView& list, const char16_t* prefix,
                     const char16_t* order_name, bool announce_change) {
  VariableCacheState& s = Cache();
  if (!list.built || !list.built() || !list.count || !list.at || !list.disabled_number || id >= s.cache_count)
    return;
  const VariableCacheEntry& entry = s.cache[id];
  size_t count = entry.size / sizeof(uint16_t);
  if (!entry.data || !count) return;
  auto* order = static_cast<uint16_t*>(PoolAlloc(count * sizeof(uint16_t)));
  if (!order) {
    outcome.failed++;
    return;
  }
  std::memcpy(order, entry.data, count * sizeof(uint16_t));
  const uint16_t disabled = list.disabled_number();
  const size_t options = list.count();
  // Which options may fill a disabled entry: visible and not named by the order.
  auto* spare = static_cast<bool*>(PoolAllocZero(options ? options : 1));
  if (!spare) {
    FreePool(order);
    outcome.failed++;
    return;
  }
  for (size_t i = 0; i < options; i++) {
    uint16_t number = 0;
    uint32_t attributes = 0;
    if (!list.at(i, &number, &attributes) || (attributes & kOptionHidden)) continue;
    attributes &= ~kOptionActive;
    if (OrderNames(order, count, number))
      attributes |= kOptionActive;
    else
      spare[i] = true;
    if (list.set_attributes) list.set_attributes(i, attributes);
    efi::Char16 name[16];
    OptionVariableName(name, prefix, number);
    size_t size = 0;
    auto* option = static_cast<uint8_t*>(GetVariableBuffer(name, efi::kGlobalVariableGuid, nullptr, &size));
    if (option && size >= sizeof attributes) {
      std::memcpy(option, &attributes, sizeof attributes);
      WriteGlobal(outcome, name, option, size);
    }
    FreePool(option);
  }
  // Disabled entries take the inactive visible options in list order; one left over has no option.
  size_t next = 0, kept = 0;
  for (size_t at = 0; at < count; at++) {
    if (order[at] != disabled) {
      order[kept++] = order[at];
      continue;
    }
    for (; next < options; next++) {
      uint16_t number = 0;
      uint32_t attributes = 0;
      if (spare[next] && list.at(next, &number, &attributes)) {
        order[kept++] = number;
        next++;
        break;
      }
    }
  }
  FreePool(spare);
  size_t bytes = kept * sizeof(uint16_t);
  if (announce_change && !StorageHolds(order_name, efi::kGlobalVariableGuid, order, bytes))
    efi::Ignore(SignalProtocolNotify(step::kBootOrderChanged));
  WriteGlobal(outcome, order_name, order, bytes);
  FreePool(order);
}

void SaveVariable(SaveOutcome& outcome, uint32_t id) {
  VariableCacheState& s = Cache();
  const VariableCacheEntry& entry = s.cache[id];
  SetupVariableRecord* v = GetVariableRecord(id);
  if (!v || !entry.data || !entry.size || (v->flags & variable_flag::kNeverWritten)) return;
  // A store that only its driver reaches, while no form set of that driver is there (it was withdrawn),
  // has nobody to take it: it stays out of the save.
  if (!IsNvramVariable(id) && !(v->flags & variable_flag::kMemoryOnly) &&
      (!forms::IsLiveHandle(v->hii_handle) || (v->flags & variable_flag::kWithdrawn))) {
    char* narrow = WideToAscii(v->name);
    DebugLog("SetupCore: %a has no form set to take it; not saved\n", narrow ? narrow : "?");
    FreePool(narrow);
    return;
  }
  // The cache entry may be replaced by the write's read-back: compare against a copy.
  void* copy = PoolAlloc(entry.size);
  if (!copy) {
    CountFailure(outcome, v->name, EFI_OUT_OF_RESOURCES);
    return;
  }
  size_t size = entry.size;
  std::memcpy(copy, entry.data, size);
  efi::Status status = SetVariableById(id, copy, size);
  if (efi::IsError(status) && !StorageHolds(id, copy, size))
    CountFailure(outcome, v->name, status);
  else
    outcome.stored++;
  FreePool(copy);
}

void RenewSavedLanguage() {
  VariableCacheEntry& saved = Cache().saved_language;
  size_t size = 0;
  void* language = GetVariableById(variable_id::kLanguage, &size);
  if (!language) return;
  FreePool(saved.data);
  saved = {language, size};
}

// The legacy group shown in the boot page, kept across a reload of the cache.
struct RememberedGroup {
  bool present = false;
  uint16_t option = 0;
};
RememberedGroup RememberLegacyGroup() {
  const SaveServices& hooks = SaveHooks();
  RememberedGroup group;
  if (hooks.current_legacy_group) group.present = hooks.current_legacy_group(&group.option);
  return group;
}
void RestoreLegacyGroup(const RememberedGroup& group) {
  const SaveServices& hooks = SaveHooks();
  if (!group.present || !hooks.select_legacy_group) return;
  uint16_t devices = hooks.select_legacy_group(group.option);
  efi::Ignore(SetCachedVariableBytes(variable_id::kLegacyGroupCount, 0, sizeof devices, &devices));
}

bool IsSkippedByDefaults(uint32_t id) {
  switch (id) {
    case 1:
    case 3:
    case 6:
    case 9:
    case 10:
    case 13:
    case 15:
    case 24:
    case 25:
      return true;
    default:
      return false;
  }
}

void ReplaceEntry(uint32_t id, const VariableCacheEntry& from) {
  VariableCacheState& s = Cache();
  void* copy = PoolAlloc(from.size ? from.size : 1);
  if (!copy) return;
  if (from.size) std::memcpy(copy, from.data, from.size);
  FreePool(s.cache[id].data);
  s.cache[id] = {copy, from.size};
}

void LoadControlDefault(const SetupControlRecord& control, const VariableCacheEntry* defaults,
                        uint32_t defaults_count) {
  const SaveServices& hooks = SaveHooks();
  VariableCacheState& s = Cache();
  if (control.flags & control_flag::kCallback) {
    if (!hooks.question_callback ||
        hooks.question_callback(control, kActionDefaultStandard) != EFI_UNSUPPORTED)
      return;
  }
  if (control.flags & control_flag::kExpressionDefault) return;
  uint32_t id = control.variable_id;
  if (id >= defaults_count || id >= s.cache_count || IsSkippedByDefaults(id)) return;
  const VariableCacheEntry& d = defaults[id];
  if (id == variable_id::kBootOrder || id == variable_id::kDriverOrder) {
    if (d.size) ReplaceEntry(id, d);
    return;
  }
  if (id == variable_id::kLegacyDevOrder) {
    if (hooks.sync_legacy_order_from) efi::Ignore(hooks.sync_legacy_order_from(&d));
    return;
  }
  uint32_t width = (control.control_type & 0x0FFF) == kOrderedListType ? control.default_width
                   : hooks.question_width                              ? hooks.question_width(control)
                                                                       : 0;
  uint32_t offset = hooks.question_offset ? hooks.question_offset(control) : kNoQuestionOffset;
  // A question at offset 0 has a default like any other; only a missing width or offset has none.
  if (!width || width == kNoWidth || offset >= kNoQuestionOffset || !d.data ||
      d.size < size_t(offset) + width)
    return;
  efi::Ignore(CopyCachedVariableBytes(true, s.cache, s.cache_count, id, offset, width,
                                      static_cast<uint8_t*>(d.data) + offset));
}

}  // namespace

SaveOutcome SaveAllChanges() {
  SaveOutcome outcome;
  const SaveServices& hooks = SaveHooks();
  if (hooks.no_submit_holds && hooks.no_submit_holds()) {
    outcome.status = EFI_ABORTED;
    return outcome;
  }
  efi::Ignore(SignalProtocolNotify(step::kBeforeSave));
  uint32_t reset_id = 0;
  if (State().reset_required && FindVariableByStoreId(&reset_id)) {
    uint16_t one = 1;
    efi::Ignore(SetCachedVariableBytes(reset_id, 0, sizeof one, &one));
  }
  for (uint32_t id = 0; id < Cache().cache_count; id++) {
    if (id == variable_id::kBootOrder)
      SaveOptionOrder(outcome, id, hooks.boot_options, u"Boot", u"BootOrder", true);
    else if (id == variable_id::kDriverOrder)
      SaveOptionOrder(outcome, id, hooks.driver_options, u"Driver", u"DriverOrder", false);
    else if (id == variable_id::kLegacyDevOrder) {
      if (hooks.save_legacy_order && efi::IsError(hooks.save_legacy_order(&Cache().cache[id])))
        CountFailure(outcome, u"LegacyDevOrder", EFI_DEVICE_ERROR);
      else if (hooks.save_legacy_order)
        outcome.stored++;
    } else
      SaveVariable(outcome, id);
  }
  RunHook(HookId::AfterSave);
  efi::Ignore(SignalProtocolNotify(step::kAfterSave));
  RenewSavedLanguage();
  // The drivers of callback questions learn that their values went to storage.
  if (hooks.broadcast_callback) hooks.broadcast_callback(kActionSubmitted);
  if (outcome.failed) {
    DebugLog("SetupCore: save left %d values unstored\n", int(outcome.failed));
    outcome.status = EFI_DEVICE_ERROR;
  }
  return outcome;
}

bool SaveChanges(const MessageRecord* row) {
  const SaveServices& hooks = SaveHooks();
  if (row && (!hooks.confirm || hooks.confirm(*row) != kDialogYes)) return false;
  SaveOutcome outcome = SaveAllChanges();
  return outcome.status == EFI_SUCCESS;
}

bool SaveChangesAndReset() {
  if (!SaveChanges(&ExitCommandRow(ExitCommand::SaveAndReset))) return false;
  State().changes_saved = 1;
  State().reset_required = 1;
  return true;
}

efi::Status ExitWithoutSaving() {
  const SaveServices& hooks = SaveHooks();
  if (!hooks.confirm) return EFI_NOT_READY;
  uint64_t choice = hooks.confirm(ExitCommandRow(ExitCommand::ExitWithoutSaving));
  if (choice != kDialogYes) return efi::Status{choice};
  SaveState& s = State();
  if (!s.changes_saved) s.reset_required = 0;
  efi::Ignore(LoadPreviousValues(false));
  s.changes_saved = 0;
  return EFI_SUCCESS;
}

efi::Status LoadPreviousValues(bool confirm) {
  const SaveServices& hooks = SaveHooks();
  if (confirm) {
    if (!hooks.confirm) return EFI_NOT_READY;
    uint64_t choice = hooks.confirm(ExitCommandRow(ExitCommand::LoadPreviousValues));
    if (choice != kDialogYes) return efi::Status{choice};
  }
  RememberedGroup group = RememberLegacyGroup();
  FreeVariableCache();
  efi::Status status = LoadVariableCache(nullptr);
  if (efi::IsError(status)) DebugLog("SetupCore: values not read again: %r\n", status);
  const VariableCacheEntry& saved = Cache().saved_language;
  if (saved.data && saved.size) {
    void* language = PoolAlloc(saved.size);
    if (language) {
      std::memcpy(language, saved.data, saved.size);
      efi::Ignore(SetVariableById(variable_id::kLanguage, language, saved.size));
      FreePool(language);
    }
  }
  RunHook(HookId::AfterLoadPrevious);
  RestoreLegacyGroup(group);
  SaveState& s = State();
  if (!s.changes_saved) s.reset_required = 0;
  if (hooks.broadcast_callback) hooks.broadcast_callback(kActionRetrieve);
  if (hooks.text_page_values_reloaded) hooks.text_page_values_reloaded();
  return SignalProtocolNotify(step::kPreviousValuesLoaded);
}

void LoadDefaultValues(const VariableCacheEntry* defaults, uint32_t defaults_count,
                       const MessageRecord* row) {
  const SaveServices& hooks = SaveHooks();
  if (row && (!hooks.confirm || hooks.confirm(*row) != kDialogYes)) return;
  if (!Cache().cache && efi::IsError(LoadVariableCache(nullptr))) return;
  RememberedGroup group = RememberLegacyGroup();
  SaveState& s = State();
  s.loading_defaults = 1;
  if (defaults)
    ForEachPageQuestion(
        [&](const SetupControlRecord& control) { LoadControlDefault(control, defaults, defaults_count); });
  efi::Ignore(SignalProtocolNotify(step::kDefaultsLoaded));
  s.loading_defaults = 0;
  RestoreLegacyGroup(group);
  s.reset_required = 1;
  RunHook(HookId::AfterDefaults);
  if (hooks.text_page_values_reloaded) hooks.text_page_values_reloaded();
}

uint64_t RunDefaultsCommandHook(void* defaults, uint64_t row) {
  LoadDefaultValues(static_cast<const VariableCacheEntry*>(defaults), Cache().defaults_count,
                    reinterpret_cast<const MessageRecord*>(uintptr_t(row)));
  return 0;
}

void RunDefaultsCommand(const VariableCacheEntry* defaults, const MessageRecord* row) {
  CallHookWithArgs(HookId::DefaultsCommand, RunDefaultsCommandHook, const_cast<VariableCacheEntry*>(defaults),
                   uint64_t(reinterpret_cast<uintptr_t>(row)));
}

}  // namespace engine
