#include "boot/board/hook_members.h"

#include <cstring>

#include "boot/board/board_setup.h"
#include "boot/variables.h"
#include "platform/byte_reader.h"
#include "platform/hardware.h"
#include "platform/runtime.h"
#include "platform/system.h"
#include "platform/uefi/board_services.h"
#include "platform/uefi/simple_text.h"

namespace boot {
namespace {

constexpr efi::Guid kSetUpdateCountGuid = efi::MakeGuid("81C76078-BFDE-4368-9790-570914C01A65");
constexpr uint32_t kCounterAttributes = efi::variable_attribute::kNonVolatile |
                                        efi::variable_attribute::kBootServiceAccess |
                                        efi::variable_attribute::kRuntimeAccess;

constexpr uint16_t kExtendedCmosIndex = 0x72, kExtendedCmosData = 0x73;
constexpr uint8_t kCmosFlagByte = 0x84, kCmosFlagBit = 0x02;

constexpr uint32_t kExtendedCpuidLeaf = 0x80000001;
constexpr uint32_t kFamilyModelMask = 0x00FF0FF0, kFamily17Model08 = 0x00800F80;

// An EFI_SIGNATURE_LIST header: type, list size, header size, signature size.
constexpr size_t kSignatureListHeader = 28;
constexpr size_t kSignatureOwnerSize = 16;  // every signature starts with its owner's GUID
constexpr size_t kMinSignatureList = 45, kMaxSignatureData = 0x20000;
constexpr efi::Guid kSignatureTypes[] = {
    efi::MakeGuid("C1C41626-504C-4092-ACA9-41F936934328"),  // SHA-256
    efi::MakeGuid("3C5766E8-269C-4E34-AA14-ED776E85B3B6"),  // RSA-2048
    efi::MakeGuid("E2B36190-879B-4A3D-AD8D-F2E7BBA32784"),  // RSA-2048 with SHA-256
    efi::MakeGuid("826CA512-CF10-4AC9-B187-BE01496631BD"),  // SHA-1
    efi::MakeGuid("67F8444F-8743-48F1-A328-1EAAB8736080"),  // RSA-2048 with SHA-1
    efi::MakeGuid("A5C059A1-94E4-4AA7-87B5-AB155C2BF072"),  // X.509
    efi::MakeGuid("0B6E5233-A65C-44C9-9407-D9AB83BFC8BD"),  // SHA-224
    efi::MakeGuid("FF3E5307-9FD0-48C9-85F1-8AD56C701E01"),  // SHA-384
    efi::MakeGuid("093E0FAE-A6C4-4F50-9F1B-D41E2B89C19A"),  // SHA-512
};

constexpr efi::Guid kSetupGuid = efi::MakeGuid("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9");
constexpr efi::Guid kSecureBootSetupGuid = efi::MakeGuid("7B59104A-C00D-4158-87FF-F04D6396A915");
constexpr efi::Guid kNetworkStackGuid = efi::MakeGuid("D1405D16-7AFC-4695-BB12-41459D3695A2");
constexpr efi::Guid kDefaultBootOrderGuid = efi::MakeGuid("45CF35F6-0D6E-4D04-856A-0370A5B16F53");
constexpr efi::Guid kDefaultLegacyDevOrderGuid = efi::MakeGuid("3C4EAD08-45AE-4315-8D15-A60EAA8CAF69");
constexpr efi::Guid kCsmTriggerGuid = efi::MakeGuid("F7AE935C-E0CF-42C6-A634-E92D73AEB107");
// "Setup": the CSM setting the user chose (0 = automatic), the one in force, and the option ROM policies.
constexpr size_t kCsmChoiceAt = 434, kCsmPolicyAt = 435, kOpromPolicyAt = 440;
constexpr uint8_t kCsmEnabled = 1, kCsmDisabled = 2;
constexpr uint8_t kSecureBootOn = 1;
constexpr uint8_t kAutomaticOpromPolicy[] = {0, 5, 5, 2, 5};

struct {
  uint8_t csm_policy_at_start = kCsmEnabled;
  bool force_csm_present = false;
  efi::Event csm_notify = nullptr;
  void* csm_registration = nullptr;
  efi::Event con_in_notify = nullptr;
  void* con_in_registration = nullptr;
  bool con_in_ready_signalled = false;
} state;

// A group event must have a notification function; ours has nothing to do.
void EFIAPI EmptyNotify(efi::Event, void*) {}

void SignalConInReadyGroup() {
  efi::Event event = nullptr;
  if (efi::IsError(platform::Boot().CreateEventEx(efi::event_type::kNotifySignal, efi::kTplCallback,
                                                  &EmptyNotify, nullptr, &efi::kConInReadyGroupGuid, &event)))
    return;
  efi::Ignore(platform::Boot().SignalEvent(event));
  efi::Ignore(platform::Boot().CloseEvent(event));
}

void EFIAPI OnConInInstalled(efi::Event, void*) {
  platform::runtime::Enter([] {
    if (state.con_in_ready_signalled || !platform::Sys().table->con_in) return 0;
    state.con_in_ready_signalled = true;
    efi::Ignore(platform::Boot().CloseEvent(state.con_in_notify));
    state.con_in_notify = nullptr;
    SignalConInReadyGroup();
    return 0;
  });
}

}  // namespace

uint64_t PollBoardKeyServiceHook(void*, uint64_t) {
  auto* keys = platform::LocateProtocol<efi::BoardKeyService>(efi::kBoardKeyServiceGuid);
  if (!keys) return uint64_t(EFI_NOT_FOUND);
  return uint64_t(keys->Poll(keys, 0));
}

uint64_t BoardSetupEntryCheckHook(void*, uint64_t) {
  auto* sw = platform::LocateProtocol<efi::OsBootManagerSwitch>(efi::kOsBootManagerSwitchGuid);
  if (!sw) return uint64_t(EFI_NOT_FOUND);
  return uint64_t(sw->SetupEntryCheck());
}

uint64_t BoardBeforeUefiBootHook(void*, uint64_t) {
  auto* bracket = platform::LocateProtocol<efi::BootBracket>(efi::kBootBracketGuid);
  if (!bracket) return uint64_t(EFI_NOT_FOUND);
  return uint64_t(bracket->Before());
}

uint64_t BoardAfterUefiBootHook(void*, uint64_t) {
  auto* bracket = platform::LocateProtocol<efi::BootBracket>(efi::kBootBracketGuid);
  if (!bracket) return uint64_t(EFI_NOT_FOUND);
  return uint64_t(bracket->After());
}

uint64_t CountSetupUpdatesHook(void*, uint64_t) {
  uint32_t count = ReadU32Variable(u"SetUpdateCountVar", kSetUpdateCountGuid, 0) + 1;
  return uint64_t(
      WriteVariable(u"SetUpdateCountVar", kSetUpdateCountGuid, kCounterAttributes, &count, sizeof(count)));
}

uint64_t ApplyPendingResetHook(void*, uint64_t) {
  auto* request = platform::LocateProtocol<efi::ResetRequest>(efi::kResetRequestGuid);
  if (!request || !request->requested) return 0;
  request->requested = 0;
  auto type = efi::ResetType(request->type);  // 0 is cold, so "not given" needs no case of its own
  platform::Runtime().ResetSystem(type, EFI_SUCCESS, 0, nullptr);
  // A reset does not come back; should firmware return anyway, nothing after this point may run.
  constexpr uint64_t kIdleStallUs = 1000;
  for (;;) efi::Ignore(platform::Boot().Stall(kIdleStallUs));
}

uint64_t SignalConInReadyHook(void*, uint64_t) {
  if (platform::Sys().table->con_in) {
    SignalConInReadyGroup();
    return 0;
  }
  // Not yet: run again once Simple Text Input is installed, and only once.
  if (state.con_in_notify || state.con_in_ready_signalled) return 0;
  if (efi::IsError(platform::Boot().CreateEvent(efi::event_type::kNotifySignal, efi::kTplCallback,
                                                &OnConInInstalled, nullptr, &state.con_in_notify)))
    return 0;
  if (efi::IsError(platform::Boot().RegisterProtocolNotify(
          &efi::kSimpleTextInputProtocolGuid, state.con_in_notify, &state.con_in_registration))) {
    efi::Ignore(platform::Boot().CloseEvent(state.con_in_notify));
    state.con_in_notify = nullptr;
  }
  return 0;
}

void EFIAPI OnCsmTrigger(efi::Event, void*) {
  platform::runtime::Enter([] {
    ApplyCsmPolicy();
    return 0;
  });
}

uint64_t PrepareCsmPolicyHook(void*, uint64_t) {
  efi::Ignore(DeleteVariable(u"VgaNotFoundFlag", kSetupGuid));
  OwnedVariable setup = ReadVariable(u"Setup", kSetupGuid);
  state.csm_policy_at_start = setup.size > kCsmPolicyAt ? setup.data.get()[kCsmPolicyAt] : kCsmEnabled;
  state.force_csm_present = ReadVariable(u"ForceCsmEnable", kSetupGuid).size >= 1;
  if (state.csm_notify) return 0;  // armed by an earlier session and not yet fired
  if (efi::IsError(platform::Boot().CreateEvent(efi::event_type::kNotifySignal, efi::kTplCallback,
                                                &OnCsmTrigger, nullptr, &state.csm_notify)))
    return 0;
  if (efi::IsError(platform::Boot().RegisterProtocolNotify(&kCsmTriggerGuid, state.csm_notify,
                                                           &state.csm_registration))) {
    efi::Ignore(platform::Boot().CloseEvent(state.csm_notify));
    state.csm_notify = nullptr;
  }
  return 0;
}

void ApplyCsmPolicy() {
  if (state.csm_notify) {
    efi::Ignore(platform::Boot().CloseEvent(state.csm_notify));
    state.csm_notify = nullptr;
  }
  void* network = nullptr;
  uint64_t network_size = 0;
  efi::Ignore(FindVariableByName(u"NetworkStackVar", &kNetworkStackGuid, &network, &network_size));
  void* found = nullptr;
  uint64_t size = 0;
  if (efi::IsError(FindVariableByName(u"Setup", &kSetupGuid, &found, &size)) || !found ||
      size < kOpromPolicyAt + sizeof(kAutomaticOpromPolicy))
    return;
  uint8_t* setup = static_cast<uint8_t*>(found);
  // A board without a Secure Boot page has Secure Boot off.
  void* secure = nullptr;
  uint64_t secure_size = 0;
  bool secure_boot =
      !efi::IsError(FindVariableByName(u"SecureBootSetup", &kSecureBootSetupGuid, &secure, &secure_size)) &&
      secure && secure_size >= 1 && static_cast<uint8_t*>(secure)[0] == kSecureBootOn;
  uint8_t choice = setup[kCsmChoiceAt];
  if (choice != 0) {
    setup[kCsmPolicyAt] = choice;
  } else {
    setup[kCsmPolicyAt] = secure_boot ? kCsmDisabled : kCsmEnabled;
    std::memcpy(setup + kOpromPolicyAt, kAutomaticOpromPolicy, sizeof(kAutomaticOpromPolicy));
    if (state.force_csm_present) setup[kCsmPolicyAt] = kCsmEnabled;
  }
  if (state.csm_policy_at_start == kCsmDisabled && setup[kCsmPolicyAt] == kCsmEnabled) {
    efi::Ignore(DeleteVariable(u"DefaultBootOrder", kDefaultBootOrderGuid));
    efi::Ignore(DeleteVariable(u"DefaultLegacyDevOrder", kDefaultLegacyDevOrderGuid));
  }
}

uint64_t ClearCmosFlag84Hook(void*, uint64_t) {
  platform::Hardware& hw = platform::Hw();
  hw.Out8(kExtendedCmosIndex, kCmosFlagByte);
  uint8_t value = hw.In8(kExtendedCmosData);
  hw.Out8(kExtendedCmosData, uint8_t(value & ~kCmosFlagBit));
  return 0;
}

efi::Status CountSignatureListEntries(const void* data, size_t size, uint64_t* count) {
  if (!data || !count || size > kMaxSignatureData) return EFI_SECURITY_VIOLATION;
  platform::ByteReader r(data, size);
  uint64_t total = 0;
  while (!r.AtEnd()) {
    efi::Guid type = r.Read<efi::Guid>();
    uint32_t list_size = r.U32(), header_size = r.U32(), signature_size = r.U32();
    if (!r.ok()) return EFI_SECURITY_VIOLATION;
    bool known = false;
    for (const efi::Guid& t : kSignatureTypes) known = known || t == type;
    // A list must fit what is left, and hold at least one signature that is more than its owner GUID:
    // the count divides by the signature size.
    size_t body = list_size >= kSignatureListHeader ? list_size - kSignatureListHeader : 0;
    if (!known || list_size < kMinSignatureList || list_size > kMaxSignatureData || header_size != 0 ||
        signature_size <= kSignatureOwnerSize || signature_size > body || !r.Skip(body))
      return EFI_SECURITY_VIOLATION;
    total += (body + signature_size - 1) / signature_size;
  }
  *count = total;
  return EFI_SUCCESS;
}

bool IsCpuFamily17Model08() {
  return (platform::Hw().Cpuid(kExtendedCpuidLeaf, 0).eax & kFamilyModelMask) == kFamily17Model08;
}

void ResetHookMembers() {
  if (state.csm_notify) efi::Ignore(platform::Boot().CloseEvent(state.csm_notify));
  if (state.con_in_notify) efi::Ignore(platform::Boot().CloseEvent(state.con_in_notify));
  state = {};
}

}  // namespace boot
