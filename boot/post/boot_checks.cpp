#include "boot/post/boot_checks.h"

#include "boot/context.h"
#include "boot/image/logo.h"
#include "boot/options/boot_options.h"
#include "boot/post/hot_keys.h"
#include "boot/post/screen.h"
#include "boot/variables.h"
#include "platform/system.h"
#include "platform/uefi/board_services.h"

namespace boot {
namespace {

constexpr efi::Guid kCmosFailGuid = efi::MakeGuid("C89DC9C7-5105-472C-A743-B1621E142B41");
constexpr efi::Guid kSetupGuid = efi::MakeGuid("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9");
constexpr size_t kCmosFailSize = 2, kCmosFailedAt = 1;
constexpr size_t kSetupSize = 452;
// The bytes of "Setup" that the checks consult; their meaning is the board's.
constexpr size_t kCheckEnabledAt = 4, kCheckModeAt = 5, kCheckKindAt = 362, kCheckDueAt = 363;
constexpr uint8_t kCheckModeSkipped = 2, kCheckKindDue = 11;
// The query's answer that asks for setup.
constexpr efi::Status kQueryEntersSetup = efi::Status(0x88000001);

uint8_t SetupByte(const OwnedVariable& setup, size_t at) {
  // "Setup" is read at its size; a shorter one has no byte there.
  return setup.data && setup.size <= kSetupSize && at < setup.size ? setup.data.get()[at] : 0;
}

// A failure that the board noted in CMOS is cleared once the checks ran.
void ClearCmosFailure() {
  OwnedVariable flag = ReadVariable(u"CMOSfailflag", kCmosFailGuid);
  if (!flag.data || flag.size != kCmosFailSize || flag.data.get()[kCmosFailedAt] != 1) return;
  flag.data.get()[kCmosFailedAt] = 0;
  efi::Ignore(WriteVariable(u"CMOSfailflag", kCmosFailGuid, vars::kStored, flag.data.get(), kCmosFailSize));
}

}  // namespace

void RunBootChecks() {
  void* found = nullptr;
  if (efi::IsError(platform::Boot().LocateProtocol(&efi::kBootCheckInterfaceGuid, nullptr, &found)) || !found)
    return;
  auto* checks = static_cast<efi::BootCheckInterface*>(found);
  OwnedVariable setup;
  if (ReadU32Variable(u"BootFlow", vars::kBootFlowGuid, 0) == boot_flow::kFast) {
    setup = ReadVariable(u"Setup", kSetupGuid);
    if (setup.data && setup.size <= kSetupSize && SetupByte(setup, kCheckEnabledAt) != 0 &&
        SetupByte(setup, kCheckModeAt) != kCheckModeSkipped)
      efi::Ignore(checks->Run());
    checks->check_requested = 0;
  } else {
    efi::Ignore(checks->Run());
  }
  found = nullptr;
  bool due = checks->check_requested == 1 || checks->check_forced == 1 ||
             (SetupByte(setup, kCheckDueAt) == 1 && SetupByte(setup, kCheckKindAt) == kCheckKindDue);
  if (!efi::IsError(platform::Boot().LocateProtocol(&efi::kBootCheckValidatorGuid, nullptr, &found)) &&
      found && static_cast<efi::BootCheckValidator*>(found)->Validate(checks) == EFI_SUCCESS && due) {
    ClearGopScreen();
    InvalidateBgrt();
    uint8_t enter = 0;
    efi::Status status = checks->Query(&enter);
    if (status == kQueryEntersSetup || enter == 1) {
      BootContext& c = BootCtx();
      c.enter_setup_request = 1;
      c.pending_boot_flow = 0;
      uint32_t none = 0;
      efi::Ignore(WriteVariable(u"BootFlow", vars::kBootFlowGuid, vars::kBootService, &none, sizeof(none)));
    }
  }
  ClearCmosFailure();
}

}  // namespace boot
