#include "boot/options/boot_options.h"

#include <cstring>

#include "boot/context.h"
#include "boot/options/disk_size.h"
#include "boot/options/legacy_order.h"
#include "boot/variables.h"
#include "engine/core/debug_print.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "platform/system.h"

namespace boot {
namespace {

constexpr size_t kListGrowth = 10;
constexpr size_t kFirstNameBufferBytes = 80;
constexpr uint32_t kFastBootFlow = 7;

void FreeEntry(BootOptionEntry& entry) {
  efi::Ignore(engine::FreePoolAndClear(&entry.description));
  efi::Ignore(engine::FreePoolAndClear(&entry.file_path));
  efi::Ignore(engine::FreePoolAndClear(&entry.optional_data));
  efi::Ignore(engine::FreePoolAndClear(&entry.legacy_devices));
  entry = BootOptionEntry{};
}

void FreeList(BootOptionList& list) {
  for (size_t i = 0; i < list.count; i++) FreeEntry(list.entries[i]);
  efi::Ignore(engine::FreePoolAndClear(&list.entries));
  list = BootOptionList{};
}

template <class List, class Entry>
Entry* Append(List& list) {
  if (list.count == list.capacity) {
    size_t capacity = list.capacity + kListGrowth;
    void* grown = engine::ResizePool(list.entries, list.capacity * sizeof(Entry), capacity * sizeof(Entry));
    if (!grown) return nullptr;
    list.entries = static_cast<Entry*>(grown);
    list.capacity = capacity;
  }
  Entry* entry = &list.entries[list.count];
  *entry = Entry{};
  return entry;
}

template <class List, class Entry>
void CutToSize(List& list) {
  if (list.count == list.capacity) return;
  if (!list.count) {
    efi::Ignore(engine::FreePoolAndClear(&list.entries));
    list.capacity = 0;
    return;
  }
  void* cut = engine::ResizePool(list.entries, list.capacity * sizeof(Entry), list.count * sizeof(Entry));
  if (!cut) return;
  list.entries = static_cast<Entry*>(cut);
  list.capacity = list.count;
}

BootOptionEntry* FindIn(BootOptionList& list, uint16_t number) {
  for (size_t i = 0; i < list.count; i++)
    if (list.entries[i].number == number) return &list.entries[i];
  return nullptr;
}

// Reads one load option into a new entry of the list; a malformed or unreadable variable is passed over.
void ReadLoadOption(BootOptionList& list, const efi::Char16* name, uint16_t number) {
  if (FindIn(list, number)) return;
  OwnedVariable variable = ReadVariable(name, efi::kGlobalVariableGuid);
  LoadOptionView view;
  if (!variable.data || !ParseLoadOption(variable.bytes(), &view)) return;
  BootOptionEntry* entry = Append<BootOptionList, BootOptionEntry>(list);
  if (!entry) return;
  entry->description = static_cast<efi::Char16*>(engine::PoolAlloc(view.description.size()));
  entry->file_path = static_cast<efi::DevicePath*>(engine::PoolAlloc(view.file_path.size()));
  if (!view.optional_data.empty())
    entry->optional_data = static_cast<uint8_t*>(engine::PoolAlloc(view.optional_data.size()));
  if (!entry->description || !entry->file_path || (!view.optional_data.empty() && !entry->optional_data)) {
    FreeEntry(*entry);
    return;
  }
  entry->number = number;
  entry->attributes = view.attributes;
  std::memcpy(entry->description, view.description.data(), view.description.size());
  std::memcpy(entry->file_path, view.file_path.data(), view.file_path.size());
  entry->file_path_size = view.file_path.size();
  if (entry->optional_data)
    std::memcpy(entry->optional_data, view.optional_data.data(), view.optional_data.size());
  entry->optional_data_size = view.optional_data.size();
  // A boot option on a disk names the disk's size too.
  if (&list == &BootCtx().boot_options) {
    engine::PoolPtr<efi::Char16> size_text(FindDiskSizeText(entry->file_path, entry->file_path_size));
    if (size_text)
      if (efi::Char16* named = AppendSizeText(entry->description, size_text.get())) {
        engine::FreePool(entry->description);
        entry->description = named;
      }
  }
  list.count++;
}

uint16_t FindFreeNumber(const BootOptionList& list) {
  uint16_t number = kNoFreeNumber;
  for (size_t i = 0; i < list.count;) {
    if (list.entries[i].number == number) {
      number--;
      i = 0;
    } else {
      i++;
    }
  }
  return number;
}

// Walks every variable name; the caller sees each name of the global GUID with its byte size.
template <class Visit>
void ForEachGlobalVariable(Visit&& visit) {
  uint64_t capacity = kFirstNameBufferBytes;
  engine::PoolPtr<efi::Char16> name(static_cast<efi::Char16*>(engine::PoolAllocZero(capacity)));
  if (!name) return;
  efi::Guid guid{};
  for (;;) {
    uint64_t size = capacity;
    efi::Status status = platform::Runtime().GetNextVariableName(&size, name.get(), &guid);
    if (status == EFI_BUFFER_TOO_SMALL) {
      void* grown = engine::ResizePool(name.get(), capacity, size);
      if (!grown) return;
      name.release();
      name.reset(static_cast<efi::Char16*>(grown));
      capacity = size;
      continue;
    }
    // The end of the store, or a store that cannot be walked further.
    if (efi::IsError(status)) return;
    if (guid != efi::kGlobalVariableGuid) continue;
    visit(name.get(), size_t(engine::StrLen(name.get()) + 1) * sizeof(efi::Char16));
  }
}

// The order of the list as stored, the missing active options, then the inactive ones.
size_t ComposeOrder(const BootOptionList& list, const efi::Char16* order_name, uint16_t* order) {
  OwnedVariable stored = ReadVariable(order_name, efi::kGlobalVariableGuid);
  engine::PoolPtr<uint16_t> numbers(static_cast<uint16_t*>(engine::PoolAllocZero((stored.size / 2 + 1) * 2)));
  size_t stored_count = numbers ? ParseOrder(stored.bytes(), {numbers.get(), stored.size / 2}) : 0;
  size_t count = 0;
  auto listed = [&](uint16_t number) {
    for (size_t i = 0; i < count; i++)
      if (order[i] == number) return true;
    return false;
  };
  for (size_t i = 0; i < stored_count; i++) {
    const BootOptionEntry* entry = FindIn(const_cast<BootOptionList&>(list), numbers.get()[i]);
    if (entry && IsActive(*entry) && !listed(entry->number)) order[count++] = entry->number;
  }
  for (size_t i = 0; i < list.count; i++)
    if (IsActive(list.entries[i]) && !listed(list.entries[i].number)) order[count++] = list.entries[i].number;
  for (size_t i = 0; i < list.count; i++)
    if (!listed(list.entries[i].number)) order[count++] = list.entries[i].number;
  return count;
}

efi::Status WriteOrder(const BootOptionList& list, const efi::Char16* order_name) {
  engine::PoolPtr<uint16_t> order(static_cast<uint16_t*>(engine::PoolAllocZero((list.count + 1) * 2)));
  if (!order) return EFI_OUT_OF_RESOURCES;
  size_t count = ComposeOrder(list, order_name, order.get());
  return WriteVariableIfChanged(order_name, efi::kGlobalVariableGuid, vars::kStored, order.get(),
                                count * sizeof(uint16_t));
}

}  // namespace

bool IsActive(const BootOptionEntry& entry) { return entry.attributes & load_option::kActive; }

bool IsBbsOption(const BootOptionEntry& entry) {
  return entry.file_path && entry.file_path_size >= sizeof(efi::DevicePath) &&
         (entry.file_path->type & 0x7F) == efi::device_path::kBbs && entry.file_path->subtype == kBbsSubtype;
}

const efi::Char16* GetBootOptionName(const BootOptionEntry& entry) {
  // A legacy option is named after its first device; a damaged device order keeps the description.
  if (IsBbsOption(entry))
    if (const efi::Char16* name = GetBbsOptionName(entry)) return name;
  return entry.description;
}

void FreeOptionLists() {
  BootContext& c = BootCtx();
  FreeList(c.boot_options);
  FreeList(c.driver_options);
  c.option_lists_built = false;
  efi::Ignore(engine::FreePoolAndClear(&c.key_options.entries));
  c.key_options = KeyOptionList{};
}

efi::Status BuildOptionLists() {
  BootContext& c = BootCtx();
  FreeOptionLists();
  c.disabled_boot_number = c.disabled_driver_number = kNoFreeNumber;

  bool fast_path = ReadU32Variable(u"BootFlow", vars::kBootFlowGuid, 0) == kFastBootFlow;
  if (fast_path) {
    // Only the first option of the stored order is read.
    OwnedVariable order = ReadVariable(u"BootOrder", efi::kGlobalVariableGuid);
    uint16_t first = 0;
    efi::Char16 name[kOptionNameChars];
    if (ParseOrder(order.bytes(), {&first, 1})) {
      OptionVariableName(OptionKind::Boot, first, name);
      ReadLoadOption(c.boot_options, name, first);
    }
  } else {
    ForEachGlobalVariable([&](const efi::Char16* name, size_t name_bytes) {
      uint16_t number = 0;
      switch (MatchOptionName(name, name_bytes, &number)) {
        case OptionKind::Boot:
          ReadLoadOption(c.boot_options, name, number);
          break;
        case OptionKind::Driver:
          ReadLoadOption(c.driver_options, name, number);
          break;
        case OptionKind::Key:
          ReadKeyOption(name);
          break;
        case OptionKind::None:
          break;
      }
    });
  }
  c.disabled_boot_number = FindFreeNumber(c.boot_options);
  c.disabled_driver_number = FindFreeNumber(c.driver_options);
  CutToSize<BootOptionList, BootOptionEntry>(c.boot_options);
  CutToSize<BootOptionList, BootOptionEntry>(c.driver_options);
  CutToSize<KeyOptionList, KeyOptionEntry>(c.key_options);
  c.option_lists_built = true;
  if (!fast_path) {
    efi::Ignore(RebuildBootOrder());
    efi::Ignore(RebuildDriverOrder());
  }
  return EFI_SUCCESS;
}

BootOptionEntry* FindBootOption(uint16_t number) { return FindIn(BootCtx().boot_options, number); }
BootOptionEntry* FindDriverOption(uint16_t number) { return FindIn(BootCtx().driver_options, number); }
uint16_t DisabledBootOptionNumber() { return BootCtx().disabled_boot_number; }
uint16_t DisabledDriverOptionNumber() { return BootCtx().disabled_driver_number; }

efi::Status RebuildBootOrder() {
  const BootOptionList& list = BootCtx().boot_options;
  efi::Status status = WriteOrder(list, u"BootOrder");
  // Without a Legacy BIOS there is no device order to keep.
  efi::Ignore(RebuildLegacyDevOrder());
  ReloadSetupVariable(setup_variable::kBootOrder);
  ReloadSetupVariable(setup_variable::kLegacyDevOrder);
  uint16_t count = uint16_t(list.count);
  efi::Ignore(WriteVariableIfChanged(u"BootManager", vars::kBootManagerGuid, vars::kBootService, &count,
                                     sizeof(count)));
  // Each legacy option counts one item per device; every other option one.
  uint16_t items = 0;
  for (size_t i = 0; i < list.count; i++)
    items = uint16_t(items + (IsBbsOption(list.entries[i]) ? list.entries[i].legacy_device_count : 1));
  efi::Ignore(WriteVariableIfChanged(u"BootNowCount", vars::kBootNowCountGuid, vars::kBootService, &items,
                                     sizeof(items)));
  return status;
}

efi::Status RebuildDriverOrder() {
  const BootOptionList& list = BootCtx().driver_options;
  efi::Status status = WriteOrder(list, u"DriverOrder");
  ReloadSetupVariable(setup_variable::kDriverOrder);
  uint16_t count = uint16_t(list.count);
  efi::Ignore(WriteVariableIfChanged(u"DriverManager", vars::kDriverManagerGuid, vars::kBootService, &count,
                                     sizeof(count)));
  return status;
}

void ReadKeyOption(const efi::Char16* name) {
  KeyOptionList& list = BootCtx().key_options;
  OwnedVariable variable = ReadVariable(name, efi::kGlobalVariableGuid);
  KeyOptionEntry parsed;
  if (!variable.data || !ParseKeyOption(variable.bytes(), &parsed)) return;
  // A key bound to an option that was rewritten since (its CRC changed) is stale.
  efi::Char16 boot_name[kOptionNameChars];
  OptionVariableName(OptionKind::Boot, parsed.boot_option, boot_name);
  OwnedVariable boot = ReadVariable(boot_name, efi::kGlobalVariableGuid);
  uint32_t crc = 0;
  if (!boot.data || !boot.size ||
      efi::IsError(platform::Boot().CalculateCrc32(boot.data.get(), boot.size, &crc)) ||
      crc != parsed.boot_option_crc)
    return;
  KeyOptionEntry* entry = Append<KeyOptionList, KeyOptionEntry>(list);
  if (!entry) return;
  *entry = parsed;
  list.count++;
}

void BuildKeyOptions() {
  KeyOptionList& list = BootCtx().key_options;
  efi::Ignore(engine::FreePoolAndClear(&list.entries));
  list = KeyOptionList{};
  constexpr uint32_t kKeyOptionsSupported = 0x01;
  uint32_t attributes = vars::kVolatileRuntime;
  OwnedVariable support = ReadVariable(u"BootOptionSupport", efi::kGlobalVariableGuid, &attributes);
  uint32_t value = platform::ByteReader(support.bytes()).PeekAt<uint32_t>(0) | kKeyOptionsSupported;
  if (!support.data) attributes = vars::kVolatileRuntime;
  efi::Ignore(WriteVariableIfChanged(u"BootOptionSupport", efi::kGlobalVariableGuid, attributes, &value,
                                     sizeof(value)));
  ForEachGlobalVariable([&](const efi::Char16* name, size_t name_bytes) {
    uint16_t number = 0;
    if (MatchOptionName(name, name_bytes, &number) == OptionKind::Key) ReadKeyOption(name);
  });
  CutToSize<KeyOptionList, KeyOptionEntry>(list);
  engine::DebugLog("Boot: %d hot-key options\n", int(list.count));
}

const KeyOptionList& KeyOptions() { return BootCtx().key_options; }

}  // namespace boot
