#include "refboard/loader/boot_mode.h"

#include <cstring>

#include "platform/byte_reader.h"
#include "platform/uefi/component_name.h"
#include "refboard/common/board.h"

namespace board {

namespace {

constexpr size_t kHandoffBootMode = 12;
constexpr size_t kHandoffEndOfList = 48;
constexpr size_t kHandoffSize = 56;
constexpr size_t kCapsuleBlockSize = 24;
constexpr size_t kHobListBound = size_t(16) << 20;

void Put16(uint8_t* at, uint16_t value) { std::memcpy(at, &value, sizeof(value)); }
void Put32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, sizeof(value)); }
void Put64(uint8_t* at, uint64_t value) { std::memcpy(at, &value, sizeof(value)); }

const uint8_t* PlatformHobList() {
  efi::SystemTable* table = platform::Sys().table;
  for (uint64_t i = 0; table && i < table->number_of_table_entries; i++)
    if (table->configuration_table[i].vendor_guid == efi::kHobListGuid)
      return static_cast<const uint8_t*>(table->configuration_table[i].vendor_table);
  return nullptr;
}

// The platform's list as bytes, up to and with its end-of-list block. The blocks are walked by their
// lengths rather than trusting the hand-off block's end pointer, within a bound far above any real list.
std::span<const uint8_t> PlatformHobBytes() {
  const uint8_t* list = PlatformHobList();
  if (!list) {
    Log("loader: the platform publishes no hand-off list\n");
    return {};
  }
  platform::ByteReader blocks(list, kHobListBound);
  size_t at = 0;
  while (blocks.Fits(at, sizeof(efi::HobHeader))) {
    if (blocks.PeekAt<uint16_t>(at) == efi::hob_type::kEndOfList) return {list, at + sizeof(efi::HobHeader)};
    uint16_t length = blocks.PeekAt<uint16_t>(at + 2);
    if (length < sizeof(efi::HobHeader)) break;
    at += length;
  }
  Log("loader: the platform's hand-off list has no end within %llu bytes\n", (unsigned long long)at);
  return {};
}

}  // namespace

bool TakeBootModeSetting(uint32_t* mode) {
  uint32_t value = 0;
  uint64_t size = sizeof(value);
  efi::Status s =
      platform::Runtime().GetVariable(kBootModeSetting, &kBoardSettingsGuid, nullptr, &size, &value);
  if (s == EFI_NOT_FOUND) return false;
  efi::Ignore(platform::Runtime().SetVariable(kBootModeSetting, &kBoardSettingsGuid, 0, 0, nullptr));
  if (efi::IsError(s) || size != sizeof(value)) {
    Log("loader: the boot mode setting is not four bytes; ignored\n");
    return false;
  }
  *mode = value;
  return true;
}

void TakeLanguageSetting() {
  constexpr size_t kLongestCode = 16;
  char code[kLongestCode] = {};
  uint64_t size = sizeof(code) - 1;
  efi::Status s =
      platform::Runtime().GetVariable(kLanguageSetting, &kBoardSettingsGuid, nullptr, &size, code);
  if (s == EFI_NOT_FOUND) return;
  efi::Ignore(platform::Runtime().SetVariable(kLanguageSetting, &kBoardSettingsGuid, 0, 0, nullptr));
  if (efi::IsError(s) || !size || code[size - 1])
    return Log("loader: the language setting is not a code; ignored\n");
  s = platform::Runtime().SetVariable(u"PlatformLang", &efi::kGlobalVariableGuid,
                                      efi::variable_attribute::kNonVolatile |
                                          efi::variable_attribute::kBootServiceAccess |
                                          efi::variable_attribute::kRuntimeAccess,
                                      size, code);
  Log("loader: platform language %s (status %llx)\n", code, (unsigned long long)s);
}

std::vector<uint8_t> HobListWithBootMode(std::span<const uint8_t> stock, uint32_t mode,
                                         std::span<const uint8_t> capsule) {
  platform::ByteReader list(stock);
  if (list.PeekAt<uint16_t>(0) != efi::hob_type::kHandoff || !list.Fits(0, kHandoffSize)) return {};
  size_t at = 0;
  for (;;) {
    if (!list.Fits(at, sizeof(efi::HobHeader))) return {};
    if (list.PeekAt<uint16_t>(at) == efi::hob_type::kEndOfList) break;
    uint16_t length = list.PeekAt<uint16_t>(at + 2);
    if (length < sizeof(efi::HobHeader) || !list.Fits(at, length)) return {};
    at += length;
  }
  size_t added = capsule.empty() ? 0 : kCapsuleBlockSize;
  std::vector<uint8_t> copy(stock.begin(), stock.begin() + ptrdiff_t(at));
  copy.resize(at + added + sizeof(efi::HobHeader));
  Put32(copy.data() + kHandoffBootMode, mode);
  if (!capsule.empty()) {
    uint8_t* block = copy.data() + at;
    Put16(block, efi::hob_type::kCapsule);
    Put16(block + 2, uint16_t(kCapsuleBlockSize));
    Put64(block + 8, uint64_t(reinterpret_cast<uintptr_t>(capsule.data())));
    Put64(block + 16, capsule.size());
  }
  uint8_t* end = copy.data() + at + added;
  Put16(end, efi::hob_type::kEndOfList);
  Put16(end + 2, uint16_t(sizeof(efi::HobHeader)));
  return copy;
}

void PresentBootMode(uint32_t mode, std::span<const uint8_t> capsule) {
  std::vector<uint8_t> list = HobListWithBootMode(PlatformHobBytes(), mode, capsule);
  if (list.empty()) return Log("loader: the platform's hand-off list could not be read\n");
  // The list stays for the rest of the boot: the setup driver finds it through the system table.
  void* copy = nullptr;
  if (efi::IsError(platform::Boot().AllocatePool(efi::MemoryType::BootServicesData, list.size(), &copy)))
    return Log("loader: no memory for the hand-off list\n");
  std::memcpy(copy, list.data(), list.size());
  uint64_t end = uint64_t(reinterpret_cast<uintptr_t>(copy)) + list.size() - sizeof(efi::HobHeader);
  Put64(static_cast<uint8_t*>(copy) + kHandoffEndOfList, end);
  efi::Status s = platform::Boot().InstallConfigurationTable(&efi::kHobListGuid, copy);
  Log("loader: boot mode %x, %s capsule (status %llx)\n", mode, capsule.empty() ? "no" : "a",
      (unsigned long long)s);
}

}  // namespace board
