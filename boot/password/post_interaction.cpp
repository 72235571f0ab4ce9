#include "boot/password/post_interaction.h"

#include "boot/context.h"
#include "boot/password/hdd_security.h"
#include "boot/password/password.h"
#include "boot/post/hot_keys.h"
#include "boot/post/power_on_screen.h"
#include "boot/variables.h"
#include "engine/core/hooks.h"
#include "platform/byte_reader.h"
#include "platform/system.h"

namespace boot {
namespace {

constexpr efi::Guid kCheckUserPasswordGuid = efi::MakeGuid("EF08280A-BC68-491B-AB3B-592562DAE583");
constexpr efi::Guid kLastBootGuid = efi::MakeGuid("B540A530-6978-4DA7-91CB-7207D764D262");
constexpr size_t kBootStateFirstByte = 0, kBootStateAskByte = 69, kBootStateSize = 70;
constexpr uint8_t kAskPassword = 1;

struct InteractionState {
  const uint8_t* boot_state = nullptr;  // the board's record, when there is one
  efi::Handle handle = nullptr;
};
InteractionState interaction;

efi::Status Query(uint8_t* enter_setup, uint32_t* boot_flow) {
  efi::Ignore(PollPostKeys());
  BootContext& c = BootCtx();
  if (enter_setup) *enter_setup = c.enter_setup_request;
  if (boot_flow) *boot_flow = c.pending_boot_flow;
  return c.enter_setup_request || c.pending_boot_flow ? EFI_SUCCESS : EFI_NOT_READY;
}
efi::Status StopKeyTimer() {
  StopPostKeyTimer();
  return EFI_SUCCESS;
}
efi::Status Freeze() {
  FreezeHddSecurity();
  return EFI_SUCCESS;
}

efi::PostInteractionProtocol table{efi::kPublished<&Query>, efi::kPublished<&StopKeyTimer>,
                                   efi::kPublished<&Freeze>};

}  // namespace

efi::PostInteractionProtocol* PostInteractionTable() { return &table; }

uint64_t InstallPostInteractionHook(void*, uint64_t) {
  if (!interaction.handle)
    efi::Ignore(platform::Boot().InstallProtocolInterface(
        &interaction.handle, &efi::kPostInteractionProtocolGuid, efi::InterfaceType::Native, &table));
  void* record = nullptr;
  if (!efi::IsError(platform::Boot().LocateProtocol(&efi::kBootStateRecordGuid, nullptr, &record)))
    interaction.boot_state = static_cast<const uint8_t*>(record);
  return 0;
}

uint64_t CheckUserPasswordHook(void*, uint64_t) {
  OwnedVariable asked = ReadVariable(u"CheckUserPSW", kCheckUserPasswordGuid);
  bool requested = asked.size >= 1 && asked.data.get()[0] != 0;
  // A missing record counts as a first byte of 0: the password is asked.
  platform::ByteReader state(interaction.boot_state, interaction.boot_state ? kBootStateSize : 0);
  bool gate_open = state.PeekAt<uint8_t>(kBootStateFirstByte) == 0 ||
                   state.PeekAt<uint8_t>(kBootStateAskByte) == kAskPassword;
  if (gate_open || requested) return CheckPostPassword() ? 1 : 0;
  return 0;
}

uint64_t ClearLastBootHook(void*, uint64_t) {
  // Deleting with the variable's own attributes is refused by some stores; attributes 0 always deletes.
  efi::Ignore(platform::Runtime().SetVariable(u"LastBoot", &kLastBootGuid, 0, 0, nullptr));
  return 0;
}

void ResetPostInteraction() {
  if (interaction.handle)
    efi::Ignore(platform::Boot().UninstallProtocolInterface(interaction.handle,
                                                            &efi::kPostInteractionProtocolGuid, &table));
  interaction = InteractionState{};
}

}  // namespace boot
