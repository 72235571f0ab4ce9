/*
 * Installs the version text and the two flash devices as firmware protocols, and keeps a record of
 * each flashed image in a firmware variable. Both start functions end in Start, which builds a
 * BoardFlash in its slot's static storage with the shared g_store. A later Update on either device
 * therefore arrives at VariableFlashStore::Write.
 */
#include "refboard/flash/flash_modules.h"

#include <sodium.h>

#include <cstring>
#include <new>

#include "frontend/board/running_firmware.h"
#include "platform/uefi/version_provider.h"
#include "refboard/common/board.h"

namespace board {

namespace {

constexpr uint32_t kNonVolatileBootRuntime = 7;
namespace running = frontend::board;
constexpr FlashIdentity kRunningIdentity{running::kRunningModel, running::kRunningVersionMajor,
                                         running::kRunningVersionMinor, running::kRunningDate};
constexpr FlashIdentity kUntilChecked{"", "", "", ""};

// The running firmware's version as the version provider spells it, "M.mm.bbbb.yyyy": the version's two parts
// stand in the middle fields and the year of the build date last ("0.48.0001.2019").
constexpr size_t kVersionTextChars = 14, kMinorAt = 2, kBuildAt = 7, kYearAt = 10, kDateYearAt = 6,
                 kPartChars = 2, kYearChars = 4;
char g_version_text[kVersionTextChars + 1] = "0.00.0000.0000";
// Overwrites only the digits, leaving the dots and the other zeros of the preset. "48" goes to 2,
// "01" to 7 and the year to 10, giving "0.48.0001.2019". Both version parts need two characters,
// and the date needs its year at index 6.
void SpellVersionText() {
  std::memcpy(g_version_text + kMinorAt, kRunningIdentity.version_major, kPartChars);
  std::memcpy(g_version_text + kBuildAt, kRunningIdentity.version_minor, kPartChars);
  std::memcpy(g_version_text + kYearAt, kRunningIdentity.date + kDateYearAt, kYearChars);
}
efi::Status GetVersionText(uint64_t selector, char** text, uint64_t* size) {
  // The selector is tested first, so an unknown one gives EFI_NOT_FOUND even with null pointers.
  // The caller receives the static buffer itself, and the size leaves out the terminator.
  if (selector != efi::kFirmwareVersionText) return EFI_NOT_FOUND;
  if (!text || !size) return EFI_INVALID_PARAMETER;
  *text = g_version_text;
  *size = kVersionTextChars;
  return EFI_SUCCESS;
}
efi::VersionProviderProtocol g_version_provider{{}, efi::kPublished<&GetVersionText>};

VariableFlashStore g_store;
// Raw storage, because a device can be built only once its key is passed in. Nothing destroys the
// devices, so the installed protocol pointers stay valid after the start function returns.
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
  // A missing variable, a failed read or a value that is not exactly one byte counts as no fault.
  return !efi::IsError(s) && size == sizeof(fault) && fault != 0;
}

}  // namespace

efi::Status VariableFlashStore::Write(std::span<const uint8_t> image) {
  if (EraseFaultSet()) {
    Log("flash: erase failed (the board's erase fault is set)\n");
    return EFI_DEVICE_ERROR;
  }
  // Four bytes of size and the 32 bytes of SHA-256 fill 36 bytes; kFlashRecordSize has to match,
  // since the whole array is stored. The image's own bytes are not kept.
  uint8_t record[kFlashRecordSize];
  uint32_t size = uint32_t(image.size());
  std::memcpy(record, &size, sizeof(size));
  crypto_hash_sha256(record + sizeof(size), image.data(), image.size());
  return platform::Runtime().SetVariable(kBoardFlashVariable, &kBoardFlashVariableGuid,
                                         kNonVolatileBootRuntime, sizeof(record), record);
}

efi::Status StartResidentFlash(efi::Handle image, efi::SystemTable* table,
                               std::span<const uint8_t, kPublicKeySize> key) {
  // Comes before the install, since the text can be asked for as soon as the protocol is
  // published.
  SpellVersionText();
  efi::Handle handle = nullptr;
  efi::Status s = platform::Boot().InstallProtocolInterface(&handle, &efi::kVersionProviderGuid,
                                                            efi::InterfaceType::Native, &g_version_provider);
  Log("flash: version \"%s\" published (status %llx)\n", g_version_text, (unsigned long long)s);
  return Start(FlashSlot::Resident, kRunningIdentity, key);
}

efi::Status StartImageFlash(efi::Handle image, efi::SystemTable* table,
                            std::span<const uint8_t, kPublicKeySize> key) {
  return Start(FlashSlot::Image, kUntilChecked, key);
}

}  // namespace board
