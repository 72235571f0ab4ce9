#include "boot/launch/legacy_boot.h"

#include "boot/context.h"
#include "boot/image/logo.h"
#include "boot/options/legacy_order.h"
#include "boot/post/post_interface.h"
#include "boot/variables.h"
#include "engine/core/pool.h"
#include "engine/hii/strings.h"
#include "engine/text/screen.h"
#include "platform/byte_reader.h"
#include "platform/system.h"
#include "platform/uefi/legacy_bios.h"

namespace boot {
namespace {

constexpr efi::Guid kLegacyDevOrderGuid = efi::MakeGuid("A56074DB-65FE-45F7-BD21-2D2BDD8E9652");
constexpr uint16_t kEnabledLimit = 0x100;  // an entry below it is enabled (high byte 0)

// The violation box: own strings, red style, one "Ok" button.
constexpr efi::StringId kViolationTitle = 126, kViolationText = 127;
constexpr uint16_t kOkButton = 56;
constexpr uint32_t kAlertStyle = 5;
constexpr uint8_t kCustomButtons = 4;
constexpr uint8_t kPlainTextAttribute = 0x07;

struct Bbs {
  efi::BbsTableEntry* table = nullptr;
  uint16_t count = 0;
};
efi::Status GetBbs(Bbs* bbs) {
  efi::LegacyBios* bios = nullptr;
  EFI_TRY(LocateLegacyBios(&bios));
  uint16_t hdd_count = 0;
  void* hdd = nullptr;
  EFI_TRY(bios->GetBbsInfo(bios, &hdd_count, &hdd, &bbs->count, &bbs->table));
  if (!bbs->table) bbs->count = 0;
  return EFI_SUCCESS;
}

bool Special(uint16_t priority) {
  return priority == bbs_priority::kDoNotBoot || priority == bbs_priority::kReserved ||
         priority == bbs_priority::kIgnore;
}
void ResetPriorities(const Bbs& bbs) {
  for (uint16_t i = 0; i < bbs.count; i++)
    if (!Special(bbs.table[i].boot_priority)) bbs.table[i].boot_priority = bbs_priority::kUnprioritised;
}

uint16_t EntryAt(std::span<const uint8_t> image, size_t at) {
  return platform::ByteReader(image).PeekAt<uint16_t>(at);
}

// The option's group in the stored image; false for a damaged image.
bool StoredGroup(std::span<const uint8_t> image, const BootOptionEntry& entry, LegacyGroup* g) {
  return ReadLegacyGroup(image, entry.legacy_group_offset, g);
}

// Devices of the option that its group does not list are not booted.
void MarkMissing(const Bbs& bbs, std::span<const uint8_t> image, const BootOptionEntry& entry,
                 const LegacyGroup& g) {
  size_t listed = g.devices < entry.legacy_device_count ? g.devices : entry.legacy_device_count;
  for (size_t d = 0; entry.legacy_devices && d < entry.legacy_device_count; d++) {
    bool found = false;
    for (size_t k = 0; k < listed && !found; k++)
      found = EntryAt(image, g.device_at(k)) == entry.legacy_devices[d].bbs_index;
    uint16_t index = entry.legacy_devices[d].bbs_index;
    if (!found && index < bbs.count) bbs.table[index].boot_priority = bbs_priority::kDoNotBoot;
  }
}

void AssignGroupPriorities(const Bbs& bbs, std::span<const uint8_t> image, uint16_t* counter,
                           const BootOptionEntry& entry) {
  LegacyGroup g;
  if (!StoredGroup(image, entry, &g)) return;
  MarkMissing(bbs, image, entry, g);
  size_t listed = g.devices < entry.legacy_device_count ? g.devices : entry.legacy_device_count;
  for (size_t k = 0; k < listed; k++) {
    uint16_t device = EntryAt(image, g.device_at(k));
    if (device >= kEnabledLimit || device >= bbs.count) continue;
    // The table is packed: its fields are read and written by value.
    uint16_t priority = bbs.table[device].boot_priority;
    if (priority != 0 && priority != bbs_priority::kDoNotBoot) bbs.table[device].boot_priority = (*counter)++;
  }
}

void ShowViolationBox() {
  engine::SelectTextMode();
  efi::SimpleTextOutput* out = platform::Sys().table->con_out;
  if (out) {
    efi::Ignore(out->SetAttribute(out, kPlainTextAttribute));
    efi::Ignore(out->ClearScreen(out));
  }
  engine::PoolPtr<efi::Char16> title(engine::GetHiiString(engine::kOwnPackage, kViolationTitle));
  engine::PoolPtr<efi::Char16> text(engine::GetHiiString(engine::kOwnPackage, kViolationText));
  uint8_t choice = 0;
  efi::PostInterface* post = PostInterfaceTable();
  efi::Ignore(post->PostMessageBoxEx(title ? title.get() : u"", text ? text.get() : u"", nullptr, kAlertStyle,
                                     kCustomButtons, &kOkButton, 1, nullptr, 0, &choice, nullptr));
}

}  // namespace

efi::Status PrepareBbsPriorities(const BootOptionEntry& entry, const uint16_t* order, size_t order_count) {
  Bbs bbs;
  EFI_TRY(GetBbs(&bbs));
  ResetPriorities(bbs);
  OwnedVariable image = ReadVariable(u"LegacyDevOrder", kLegacyDevOrderGuid);
  uint16_t counter = 0;
  if (!order) {
    if (IsBbsOption(entry)) AssignGroupPriorities(bbs, image.bytes(), &counter, entry);
    return EFI_SUCCESS;
  }
  for (size_t i = 0; i < order_count; i++) {
    const BootOptionEntry* option = FindBootOption(order[i]);
    if (option && IsBbsOption(*option)) AssignGroupPriorities(bbs, image.bytes(), &counter, *option);
  }
  return EFI_SUCCESS;
}

efi::Status AssignBbsPriorities(uint16_t first) {
  Bbs bbs;
  EFI_TRY(GetBbs(&bbs));
  OwnedVariable order = ReadVariable(u"BootOrder", efi::kGlobalVariableGuid);
  OwnedVariable image = ReadVariable(u"LegacyDevOrder", kLegacyDevOrderGuid);
  platform::ByteReader numbers(order.bytes());
  uint16_t next = first;
  while (numbers.remaining() >= sizeof(uint16_t)) {
    const BootOptionEntry* option = FindBootOption(numbers.U16());
    if (!option || !IsBbsOption(*option)) continue;
    LegacyGroup g;
    if (!StoredGroup(image.bytes(), *option, &g)) break;
    MarkMissing(bbs, image.bytes(), *option, g);
    size_t listed = g.devices < option->legacy_device_count ? g.devices : option->legacy_device_count;
    for (size_t k = 0; k < listed; k++) {
      uint16_t device = EntryAt(image.bytes(), g.device_at(k));
      if (device < kEnabledLimit && device < bbs.count &&
          bbs.table[device].boot_priority == bbs_priority::kUnprioritised)
        bbs.table[device].boot_priority = next++;
    }
  }
  return EFI_SUCCESS;
}

efi::Status PrioritizeBbsDevice(const BootOptionEntry& entry, size_t device) {
  Bbs bbs;
  EFI_TRY(GetBbs(&bbs));
  if (!entry.legacy_devices || device >= entry.legacy_device_count) return EFI_INVALID_PARAMETER;
  uint16_t index = entry.legacy_devices[device].bbs_index;
  if (index >= bbs.count) return EFI_INVALID_PARAMETER;
  ResetPriorities(bbs);
  bbs.table[index].boot_priority = 0;
  return AssignBbsPriorities(1);
}

efi::Status LegacyBootPath(const efi::DevicePath* path) {
  efi::LegacyBios* bios = nullptr;
  EFI_TRY(LocateLegacyBios(&bios));
  return bios->LegacyBoot(bios, const_cast<efi::DevicePath*>(path), 0, nullptr);
}

void ReportLegacySecurityViolation(efi::Status status) {
  if (status == EFI_SECURITY_VIOLATION) ShowViolationBox();
}

void ReportUefiSecurityViolation(efi::Status status) {
  if (status != EFI_SECURITY_VIOLATION && status != EFI_ACCESS_DENIED) return;
  PostStatus kept = GetPostStatus();
  SetPostStatus(PostStatus::FrontEndRunning);
  ShowViolationBox();
  SetPostStatus(kept);
  InvalidateBgrt();
}

}  // namespace boot
