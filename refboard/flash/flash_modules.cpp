#include "refboard/flash/flash_modules.h"

#include <sodium.h>

#include <cstring>
#include <new>

#include "refboard/common/board.h"

namespace board {

namespace {

constexpr uint32_t kNonVolatileBootRuntime = 7;
constexpr FlashIdentity kRunningIdentity{"K770T-LYNXES", "48", "01", "04/25/2019"};
constexpr FlashIdentity kUntilChecked{"", "", "", ""};

VariableFlashStore g_store;
alignas(BoardFlash) unsigned char g_devices[size_t(FlashSlot::kCount)][sizeof(BoardFlash)];

efi::Status Start(FlashSlot slot, const FlashIdentity& identity,
                  std::span<const uint8_t, kPublicKeySize> key) {
  auto* device = new (g_devices[size_t(slot)]) BoardFlash(slot, identity, key, &g_store);
  efi::Handle handle = nullptr;
  efi::Status s = platform::Boot().InstallProtocolInterface(&handle, &efi::kFlashProtocolGuid,
                                                            efi::InterfaceType::Native, device->protocol());
  Log("flash: %s installed (status %llx)\n", slot == FlashSlot::Resident ? "resident" : "image",
      (unsigned long long)s);
  return s;
}

bool EraseFaultSet() {
  uint8_t fault = 0;
  uint64_t size = sizeof(fault);
  efi::Status s = platform::Runtime().GetVariable(kBoardFlashFaultVariable, &kBoardFlashVariableGuid, nullptr,
                                                  &size, &fault);
  return !efi::IsError(s) && size == sizeof(fault) && fault != 0;
}

}  // namespace

efi::Status VariableFlashStore::Write(std::span<const uint8_t> image) {
  if (EraseFaultSet()) {
    Log("flash: erase failed (the board's erase fault is set)\n");
    return EFI_DEVICE_ERROR;
  }
  uint8_t record[kFlashRecordSize];
  uint32_t size = uint32_t(image.size());
  std::memcpy(record, &size, sizeof(size));
  crypto_hash_sha256(record + sizeof(size), image.data(), image.size());
  return platform::Runtime().SetVariable(kBoardFlashVariable, &kBoardFlashVariableGuid,
                                         kNonVolatileBootRuntime, sizeof(record), record);
}

efi::Status StartResidentFlash(efi::Handle image, efi::SystemTable* table,
                               std::span<const uint8_t, kPublicKeySize> key) {
  return Start(FlashSlot::Resident, kRunningIdentity, key);
}

efi::Status StartImageFlash(efi::Handle image, efi::SystemTable* table,
                            std::span<const uint8_t, kPublicKeySize> key) {
  return Start(FlashSlot::Image, kUntilChecked, key);
}

}  // namespace board
