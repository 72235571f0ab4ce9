// A drive of the stand-in behind the storage driver's security protocol: its user and master passwords, a
// lock, refusals on demand, and every password it was given.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/uefi/device_path.h"
#include "platform/uefi/function.h"
#include "platform/uefi/hdd_security.h"
#include "tests/host/machine.h"

namespace boot_test {

using Bytes = std::vector<uint8_t>;

// One drive of the stand-in: locked with a user password (and optionally a master one).
struct FakeDrive {
  efi::HddSecurityProtocol protocol{};
  std::string user, master;
  bool locked = true;
  bool refuse_close = false, refuse_set = false;
  int closes = 0;
  std::vector<Bytes> unlocks;  // every password it was given, 33 bytes
  Bytes path;

  static FakeDrive* Of(efi::HddSecurityProtocol* p) { return reinterpret_cast<FakeDrive*>(p); }
  static efi::Status Status(efi::HddSecurityProtocol* p, uint16_t* status) {
    *status = efi::hdd_status::kSupported | efi::hdd_status::kEnabled |
              (Of(p)->locked ? efi::hdd_status::kLocked : 0);
    return EFI_SUCCESS;
  }
  static efi::Status Unlock(efi::HddSecurityProtocol* p, uint16_t which, const uint8_t* password) {
    FakeDrive* d = Of(p);
    d->unlocks.emplace_back(password, password + 33);
    const std::string& expected = which == efi::kHddUserPassword ? d->user : d->master;
    Bytes want(33, 0);
    std::memcpy(want.data(), expected.data(), expected.size());
    if (expected.empty() || want != d->unlocks.back()) return EFI_ACCESS_DENIED;
    d->locked = false;
    return EFI_SUCCESS;
  }
  static efi::Status Close(efi::HddSecurityProtocol* p) {
    Of(p)->closes++;
    return Of(p)->refuse_close ? EFI_DEVICE_ERROR : EFI_SUCCESS;
  }
  static efi::Status Set(efi::HddSecurityProtocol* p, uint16_t which, const uint8_t* password, uint64_t) {
    FakeDrive* d = Of(p);
    if (d->refuse_set) return EFI_DEVICE_ERROR;
    (which == efi::kHddUserPassword ? d->user : d->master) = reinterpret_cast<const char*>(password);
    return EFI_SUCCESS;
  }
  static efi::Status Clear(efi::HddSecurityProtocol* p, uint16_t which, const uint8_t* password) {
    FakeDrive* d = Of(p);
    std::string& stored = which == efi::kHddUserPassword ? d->user : d->master;
    if (stored != reinterpret_cast<const char*>(password)) return EFI_ACCESS_DENIED;
    stored.clear();
    return EFI_SUCCESS;
  }
  static efi::Status Flags(efi::HddSecurityProtocol* p, uint32_t* flags) {
    *flags = Of(p)->master.empty() ? 0 : efi::hdd_flags::kMasterPasswordSet;
    return EFI_SUCCESS;
  }
  FakeDrive(std::string user_password, std::string master_password, uint8_t pci_device)
      : user(std::move(user_password)), master(std::move(master_password)) {
    protocol.GetStatus = efi::kPublished<&Status>;
    protocol.Unlock = efi::kPublished<&Unlock>;
    protocol.SetPassword = efi::kPublished<&Set>;
    protocol.ClearPassword = efi::kPublished<&Clear>;
    protocol.CloseForBoot = efi::kPublished<&Close>;
    protocol.GetPasswordFlags = efi::kPublished<&Flags>;
    const char model[] = "TSETDIRV E";  // "TEST DRIVE" with each word's bytes swapped
    std::memcpy(protocol.identify + 54, model, sizeof(model) - 1);
    path = {2, 1, 12, 0, 0xD0, 0x41, 0x03, 0x0A, 0, 0, 0, 0, 1, 1, 6, 0, 0, pci_device, 0x7F, 0xFF, 4, 0};
  }
  // Offers the drive's security and its device path on a handle of its own.
  void InstallOn(host::Machine& m) {
    efi::Handle h = m.Install(nullptr, efi::kHddSecurityProtocolGuid, &protocol);
    m.Install(h, efi::kDevicePathProtocolGuid, path.data());
  }
};
static_assert(offsetof(FakeDrive, protocol) == 0);

}  // namespace boot_test
