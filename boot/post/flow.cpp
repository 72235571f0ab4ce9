#include "boot/post/flow.h"

#include "boot/context.h"
#include "boot/launch/launch.h"
#include "boot/options/boot_options.h"
#include "boot/options/legacy_order.h"
#include "boot/password/password.h"
#include "boot/post/boot_checks.h"
#include "boot/post/hot_keys.h"
#include "boot/post/power_on_screen.h"
#include "boot/post/screen.h"
#include "boot/services.h"
#include "boot/variables.h"
#include "engine/core/firmware.h"
#include "engine/core/hooks.h"
#include "engine/forms/callbacks.h"
#include "engine/hii/strings.h"
#include "engine/hii/version_strings.h"
#include "engine/start/startup.h"
#include "platform/hardware.h"
#include "platform/system.h"
#include "platform/uefi/simple_text.h"

namespace boot {
namespace {

constexpr efi::Guid kEnterPimUpdateGuid = efi::MakeGuid("96569704-FCF8-4D11-9972-95C0E1FF65B7");
constexpr uint16_t kNoOptionToBootString = 18;
constexpr uint64_t kTenthIn100ns = 1'000'000;
constexpr uint64_t kWaitPollStallUs = 1'000;
constexpr uint64_t kKeyWaitStallUs = 10'000;
constexpr uint16_t kKeyboardStatusPort = 0x64, kPostCodePort = 0x80;
constexpr uint8_t kOutputBufferFull = 0x01;
constexpr uint64_t kFastKeyPollPeriod100ns = 1'000'000;  // 0.1 s
constexpr uint64_t kFastKeyWaitUs = 1'000'000;

// Runs at callback priority while the flow polls: only the byte is written.
void EFIAPI MarkWaitDone(efi::Event, void* context) { *static_cast<volatile uint8_t*>(context) = 1; }

void PollHotKeys() { engine::CallHook(engine::HookId::PostKeyPoll, &PollPostKeysHook); }

// In the fast flow a key already waiting in the keyboard controller gets a second to arrive as a hot key.
void CatchEarlyKeyInFastFlow() {
  if (BootCtx().enter_setup_request ||
      ReadU32Variable(u"BootFlow", vars::kBootFlowGuid, 0) != boot_flow::kFast)
    return;
  uint8_t status = platform::Hw().In8(kKeyboardStatusPort);
  if (!(status & kOutputBufferFull)) return;
  efi::Event timer = nullptr;
  efi::Ignore(engine::StartTimerEvent(&timer, &PollPostKeysOnTimer, nullptr, efi::TimerDelay::Periodic,
                                      kFastKeyPollPeriod100ns, efi::kTplCallback));
  platform::Hw().Out8(kPostCodePort, status);
  efi::Ignore(platform::Boot().Stall(kFastKeyWaitUs));
  PollHotKeys();
  engine::CloseTimerEvent(&timer);
}

BootFlowServices& MutableServices() {
  static BootFlowServices services;
  return services;
}

void WriteBootFlow(uint32_t flow) {
  efi::Ignore(WriteVariable(u"BootFlow", vars::kBootFlowGuid, vars::kBootService, &flow, sizeof(flow)));
}

void ClearBootFlow() {
  BootContext& c = BootCtx();
  c.pending_boot_flow = 0;
  c.post_flow_depth--;
  WriteBootFlow(0);
}

// One setup session, when asked for and allowed. The status of the session, or EFI_UNSUPPORTED when none ran.
efi::Status SetupStep(uint8_t request) {
  BootContext& c = BootCtx();
  c.enter_setup_request = c.access_level == AccessLevel::User ? 0 : request;
  if (!c.enter_setup_request) return EFI_UNSUPPORTED;
  c.enter_setup_request = 0;
  c.post_drawing_allowed = 0;
  c.setup_active = 1;
  if (GetPostStatus() != PostStatus::BootMenuAsked) SetPostStatus(PostStatus::InSetup);
  efi::SimpleTextInput* in = platform::Sys().table->con_in;
  if (in) efi::Ignore(in->Reset(in, false));
  efi::Status status = FlowServices().run_setup ? FlowServices().run_setup() : EFI_UNSUPPORTED;
  efi::Ignore(engine::SignalProtocolNotify(engine::step::kSetupReturned));
  c.setup_active = 0;
  c.post_drawing_allowed = 1;
  return status;
}

// Shows "No option to boot to." (or why setup did not open) and waits for a key, polling.
void ShowMessageAndWaitForKey(uint16_t string_id) {
  efi::SystemTable* table = platform::Sys().table;
  if (efi::Char16* text = engine::GetHiiString(engine::kOwnPackage, string_id)) {
    if (table->con_out) efi::Ignore(table->con_out->OutputString(table->con_out, text));
    engine::FreePool(text);
  }
  if (!table->con_in || !table->con_in->wait_for_key) return;
  while (platform::Boot().CheckEvent(table->con_in->wait_for_key) == EFI_NOT_READY)
    efi::Ignore(platform::Boot().Stall(kKeyWaitStallUs));
}

// A legacy option boots only when its group in the stored device order lies inside the image and starts
// with an enabled device; a damaged order passes the option over.
bool LegacyGroupBootable(const BootOptionEntry& entry) {
  if (!IsBbsOption(entry)) return true;
  OwnedVariable image = ReadSetupVariable(setup_variable::kLegacyDevOrder);
  LegacyGroup group;
  if (!ReadLegacyGroup(image.bytes(), entry.legacy_group_offset, &group) || !group.devices) return false;
  uint16_t first = platform::ByteReader(image.bytes()).PeekAt<uint16_t>(group.device_at(0));
  return !(first & kLegacyDeviceDisabledBits);
}

// At user level setup stays shut: with every option returned, the Legacy BIOS gets its chance.
void LegacyBootAtUserLevel() {
  efi::LegacyBios* bios = nullptr;
  if (BootCtx().access_level != AccessLevel::User || efi::IsError(LocateLegacyBios(&bios))) return;
  efi::Ignore(bios->LegacyBoot(bios, nullptr, 0, nullptr));
}

// The leading active entries; an entry without an option or an inactive one ends the count.
size_t CountLeadingActive(const StoredOrder& order) {
  size_t n = 0;
  while (n < order.count) {
    const BootOptionEntry* entry = FindBootOption(order.numbers.get()[n]);
    if (!entry || !IsActive(*entry)) break;
    n++;
  }
  return n;
}

void WaitOutTimeout(uint32_t tenths, bool done) {
  BootContext& c = BootCtx();
  c.wait_done = done ? 1 : 0;
  efi::Event timer = nullptr;
  if (!done && tenths != kWaitForEver)
    efi::Ignore(engine::StartTimerEvent(&timer, &MarkWaitDone, const_cast<uint8_t*>(&c.wait_done),
                                        efi::TimerDelay::Relative, uint64_t(tenths) * kTenthIn100ns,
                                        efi::kTplCallback));
  efi::Ignore(engine::SignalProtocolNotify(engine::step::kTimeoutWaitBegun));
  while (!c.wait_done) {
    if (c.enter_setup_request || c.pending_boot_flow) {
      c.wait_done = 1;
      break;
    }
    PollHotKeys();
    engine::RunHook(engine::HookId::PostFlowWait);
    efi::Ignore(platform::Boot().Stall(kWaitPollStallUs));
  }
  efi::Ignore(engine::SignalProtocolNotify(engine::step::kTimeoutWaitEnded));
  engine::CloseTimerEvent(&timer);
}

enum class BootRound { SetupRequested, Returned, Exhausted };

// One pass over BootNext and BootOrder.
BootRound BootOptions(efi::Status* status) {
  BootContext& c = BootCtx();
  OwnedVariable next = ReadVariable(u"BootNext", efi::kGlobalVariableGuid);
  if (next.data && next.size == sizeof(uint16_t)) {
    uint16_t number = platform::ByteReader(next.bytes()).PeekAt<uint16_t>(0);
    // In the fast flow the full boot that follows takes BootNext.
    if (c.pending_boot_flow == boot_flow::kFast) {
      ClearBootFlow();
      return BootRound::Returned;
    }
    efi::Ignore(DeleteVariable(u"BootNext", efi::kGlobalVariableGuid));
    *status = LaunchBootOption(number, nullptr, 0);
  }
  for (;;) {
    StoredOrder order = ReadBootOrder();
    size_t n = CountLeadingActive(order);
    if (!n) {
      *status = RunBootFlowLastStep();
      while (*status == EFI_NOT_STARTED) {
        ShowMessageAndWaitForKey(kNoOptionToBootString);
        PollHotKeys();
        if (c.enter_setup_request) return BootRound::SetupRequested;
        *status = RunBootFlowLastStep();
        c.pending_boot_flow = 0;
      }
      return BootRound::Exhausted;
    }
    for (size_t i = 0; i < n; i++) {
      uint16_t number = order.numbers.get()[i];
      const BootOptionEntry* entry = FindBootOption(number);
      if (!entry || !IsActive(*entry) || !LegacyGroupBootable(*entry)) continue;
      *status = LaunchBootOption(number, &order.numbers.get()[i], n - i);
      if (!c.first_launch_done) {
        c.first_launch_done = true;
        efi::Ignore(engine::SignalProtocolNotify(engine::step::kFirstBootReturned));
        if (c.pending_boot_flow == boot_flow::kFast) {
          ClearBootFlow();
          return BootRound::Returned;
        }
      }
    }
    *status = RunBootFlowLastStep();
    if (*status != EFI_NOT_STARTED) return BootRound::Exhausted;
    PollHotKeys();
    if (c.enter_setup_request) return BootRound::SetupRequested;
  }
}

}  // namespace

void BindBootFlowServices(const BootFlowServices& services) { MutableServices() = services; }
const BootFlowServices& FlowServices() { return MutableServices(); }

uint32_t TimeoutTenths(uint16_t seconds) {
  if (seconds == kWaitForEver) return kWaitForEver;
  if (seconds >= kLongestTimeoutSeconds) return kLongestWaitTenths;
  return uint32_t(seconds) * 10;
}

efi::Status PostToBootFlow() {
  BootContext& c = BootCtx();
  if (++c.post_flow_depth != 1) {
    efi::Status status = SetupStep(1);
    c.post_flow_depth--;
    return status;
  }
  OwnedVariable pim = ReadVariable(u"EnterPimUpdate", kEnterPimUpdateGuid);
  if (pim.data && pim.size >= 1 && pim.data.get()[0] == 1) c.pending_boot_flow = boot_flow::kPimUpdate;
  engine::RunHook(engine::HookId::PostFlowStart);
  if (!PostScreenStartedOnce()) StartPostScreen();
  StopPostKeyTimer();
  CatchEarlyKeyInFastFlow();

  efi::Tpl caller = platform::Boot().RaiseTPL(efi::kTplHighLevel);
  (void)caller;
  platform::Boot().RestoreTPL(efi::kTplApplication);

  efi::Ignore(BuildOptionLists());
  engine::BuildLanguageList();
  engine::FillTitleAndVersionStrings();
  SetPostStatus(PostStatus::Waiting);

  OwnedVariable stored = ReadSetupVariable(setup_variable::kTimeout);
  uint16_t seconds = kDefaultTimeoutSeconds;
  if (stored.data && stored.size >= sizeof(uint16_t)) {
    seconds = platform::ByteReader(stored.bytes()).PeekAt<uint16_t>(0);
  } else {
    efi::Ignore(WriteSetupVariable(setup_variable::kTimeout, &seconds, sizeof(seconds)));
  }
  uint32_t tenths = TimeoutTenths(seconds);
  bool wait_done = tenths == 0;

  PollHotKeys();
  if (c.pending_boot_flow || c.enter_setup_request) {
    uint32_t stored_flow = ReadU32Variable(u"BootFlow", vars::kBootFlowGuid, 0);
    if (stored_flow == boot_flow::kFast) {
      if (c.pending_boot_flow != boot_flow::kFast || c.enter_setup_request) {
        ClearBootFlow();
        return EFI_UNSUPPORTED;
      }
      c.pending_boot_flow = 0;
    } else if (stored_flow == 0) {
      WriteBootFlow(c.pending_boot_flow);
    } else {
      c.pending_boot_flow = 0;
    }
  }
  efi::Ignore(engine::SignalProtocolNotify(engine::step::kBeforeBootChecks));
  RunBootChecks();

  BootFlowOutcome entry = RunBootFlowEntry();
  if (entry.refuses_boot) {
    tenths = kWaitForEver;
    c.stay_in_setup = 1;
  } else if (entry.status == EFI_NOT_STARTED) {
    wait_done = true;
  }
  if (c.pending_boot_flow == boot_flow::kFast) {
    // The fast flow skips the power-on password: not while a user password is set and nobody logged in.
    if (c.access_level == AccessLevel::None && (GetPasswordInstalledFlags() & password_installed::kUser)) {
      ClearBootFlow();
      return EFI_UNSUPPORTED;
    }
  } else {
    c.pending_boot_flow = 0;
  }

  WaitOutTimeout(tenths, wait_done);
  if (!c.stay_in_setup && c.pending_boot_flow) {
    WriteBootFlow(c.pending_boot_flow);
    (void)RunBootFlowEntry();
  }

  uint8_t request = c.enter_setup_request;
  efi::Status status = EFI_SUCCESS;
  for (;;) {
    efi::Status setup = SetupStep(request);
    // Setup was asked for but refused or could not start: say so before the machine boots again.
    bool setup_failed = request && efi::IsError(setup);
    if (!efi::IsError(setup)) status = setup;
    if (c.stay_in_setup) {
      request = 1;
      if (setup_failed) ShowMessageAndWaitForKey(kNoOptionToBootString);
      continue;
    }
    // The first boot: the forms' defaults and their drivers' first callbacks, once.
    if (engine::forms::FirstBootDefaultsPending())
      efi::Ignore(engine::SetupCoreRelease(engine::forms::ApplyFirstBootDefaults()));
    SetPostStatus(PostStatus::Booting);
    engine::RunHook(engine::HookId::BeforeBoot);
    switch (BootOptions(&status)) {
      case BootRound::Returned:
        return status;
      case BootRound::SetupRequested:
        request = 1;
        break;
      case BootRound::Exhausted:
        LegacyBootAtUserLevel();
        if (setup_failed) ShowMessageAndWaitForKey(kNoOptionToBootString);
        request = c.access_level == AccessLevel::User ? c.enter_setup_request : 1;
        break;
    }
  }
}

}  // namespace boot
