/*
 * Takes a BIOS image from raw file bytes to a reset machine, or back to the state before the
 * attempt. CheckConfirmFlash drives it: CheckBiosImage puts the file to the resident protocol and
 * then to the image's own driver, the front end asks, FlashBiosImage writes through the
 * candidate's protocol, and ResetAfterFlash restarts. The resident protocol comes off its handle
 * just before the candidate starts, so the failing paths after that call Discard and then Restore.
 * ResidentFlash and g_progress are shared state: the first must capture before an image is loaded,
 * the second is filled only around the update operation.
 */
#include "update/bios_flash.h"

#include "platform/hardware.h"
#include "platform/system.h"
#include "platform/uefi/console_control.h"
#include "platform/uefi/simple_text.h"
#include "update/bios_image.h"
#include "update/firmware_volume_search.h"
#include "update/uefi_section_services.h"
#include "update/update_texts.h"

namespace update {

namespace {

constexpr uint8_t kPe32Section = 0x10;
// The lock on console input toggles with the same token at every call.
constexpr char16_t kInputLockToken[] = u"PimFlashKey";
constexpr uint64_t kResetDelay100ns = 50'000'000;  // 5 s
constexpr uint64_t kAfterFlashStallUs = 500'000;
constexpr uint16_t kPostCodePort = 0x80;
constexpr uint8_t kResetReturnedCode = 0x55;
constexpr size_t kFailureTextLength = 256;
// More flash protocol instances than the resident one and a candidate are never expected.
constexpr size_t kMostFlashHandles = 16;
// Room for the longest translation of the confirmation.
constexpr size_t kConfirmTextLength = 256;

constexpr char16_t kNoTitle[] = u"";
constexpr char16_t kLineBreak[] = u"\n";

// A bounded UCS-2 text built from pieces.
template <size_t N>
struct Text {
  // One element more than N, all zero at first, so the text is terminated at any length without
  // Add writing a terminator.
  char16_t chars[N + 1] = {};
  size_t length = 0;
  // A null piece adds nothing, and what does not fit is cut without a sign.
  Text& Add(const char16_t* s) {
    while (s && *s && length < N) chars[length++] = *s++;
    return *this;
  }
  // The step through uint8_t keeps a byte above 0x7F from being sign-extended: 0xE9 becomes
  // 0x00E9, not 0xFFE9.
  Text& AddAscii(const char* s) {
    while (s && *s && length < N) chars[length++] = char16_t(uint8_t(*s++));
    return *this;
  }
};

// Needs a capacity of at least 1 for the terminator. A null source gives an empty text.
void CopyAscii(char* to, size_t capacity, const char* from) {
  size_t i = 0;
  while (from && from[i] && i + 1 < capacity) to[i] = from[i], i++;
  to[i] = 0;
}

// The image's flash driver, loaded and started; its flash protocol is the candidate.
struct Candidate {
  efi::Handle image = nullptr;
  efi::Handle handle = nullptr;
  efi::FlashProtocol* protocol = nullptr;
};

// While the update operation runs: where its callback paints.
struct ProgressState {
  FlashFrontEnd* front_end = nullptr;
  const uint32_t* counter = nullptr;
  uint32_t total = 0;
};
// Global because the flash protocol's callback takes no argument that could carry it.
ProgressState g_progress;

// The counter runs down from its value before the update: with a total of 100 and a counter of 30,
// the bar shows 70 of 100.
void FlashProgressCallback() {
  if (!g_progress.front_end || !g_progress.counter) return;
  uint32_t current = *g_progress.counter;
  // A counter above the total would make the unsigned subtraction below wrap to a huge value.
  if (current > g_progress.total) return;
  g_progress.front_end->SetProgress(g_progress.total - current, g_progress.total);
}
void NoProgress() {}

// The timer's way to the reset, for when nobody answers the closing message box.
void FlashResetNotify(efi::Event, void*) {
  platform::Runtime().ResetSystem(efi::ResetType::Cold, EFI_SUCCESS, 0, nullptr);
}

// One call locks and the next unlocks, so the calls must pair up on each path. Without the
// protocol this does nothing.
void ToggleInputLock() {
  efi::ConsoleControl* control = nullptr;
  if (efi::IsError(platform::Boot().LocateProtocol(&efi::kConsoleControlProtocolGuid, nullptr,
                                                   reinterpret_cast<void**>(&control))) ||
      !control)
    return;
  efi::Ignore(control->LockStdIn(control, kInputLockToken));
}

void ResetConsoleInput(bool extended) {
  efi::SimpleTextInput* input = platform::Sys().table->con_in;
  if (input) efi::Ignore(input->Reset(input, extended));
}

void SetFlags(efi::FlashProtocol* protocol) {
  if (auto* flags = efi::FlashInfoPointer<uint32_t>(protocol->info, efi::flash_info::kFlags))
    *flags = efi::kFlashFlagsWhole;
}

// 0 from the protocol's check operation.
bool ProtocolAccepts(efi::FlashProtocol* protocol, std::span<const uint8_t> file) {
  SetFlags(protocol);
  // The operation gets a pointer and no length, so a capsule's named size must have been held
  // against the file before, as LayoutOfImageFile does.
  return protocol->Check(file.data(), &efi::EfiEntry<&NoProgress>::Call, efi::kFlashCallConstant) == 0;
}

// Takes the candidate's protocol off its handle and unloads its image, so that a rejected driver neither
// stays installed nor shows its model as the running one.
void Discard(Candidate& candidate) {
  // The interface goes before the image, since unloading frees the driver's memory while the
  // handle would still offer its protocol.
  if (candidate.protocol)
    efi::Ignore(platform::Boot().UninstallProtocolInterface(candidate.handle, &efi::kFlashProtocolGuid,
                                                            candidate.protocol));
  if (candidate.image) efi::Ignore(platform::Boot().UnloadImage(candidate.image));
  // Emptied, so that a second Discard finds nothing to undo.
  candidate = {};
}

// The flash protocol instance on any handle that is not the resident one. The handles go into a buffer on the
// stack: a failed allocation here would leave a started driver's protocol installed and unidentified.
void FindCandidateProtocol(Candidate& candidate) {
  efi::Handle handles[kMostFlashHandles] = {};
  uint64_t size = sizeof(handles);
  // With more than 16 instances the call fails for lack of room, no candidate is found, and the
  // image is rejected.
  if (efi::IsError(platform::Boot().LocateHandle(efi::LocateSearch::ByProtocol, &efi::kFlashProtocolGuid,
                                                 nullptr, &size, handles)))
    return;
  for (size_t i = 0; i < size / sizeof(efi::Handle) && !candidate.protocol; i++) {
    void* found = nullptr;
    if (efi::IsError(platform::Boot().HandleProtocol(handles[i], &efi::kFlashProtocolGuid, &found))) continue;
    // Compares interfaces, not handles, so the resident one is passed over even if it could not be
    // removed. Without a resident, the first instance found is taken.
    if (found && found != Resident().protocol()) {
      candidate.handle = handles[i];
      candidate.protocol = static_cast<efi::FlashProtocol*>(found);
    }
  }
}

// CheckBiosImage and ValidateBiosImage. EFI_NOT_FOUND and load failures: not a UEFI BIOS; a refusal by the
// running firmware or by the image's driver: EFI_SECURITY_VIOLATION or EFI_UNSUPPORTED.
efi::Status CheckBiosImage(std::span<const uint8_t> file, Candidate& candidate) {
  ImageLayout layout = LayoutOfImageFile(file);
  if (layout.form == ImageForm::Malformed) return EFI_NOT_FOUND;
  if (layout.form == ImageForm::Overlong) return EFI_SECURITY_VIOLATION;
  UefiSectionServices services;
  FfsSearch search(services);
  FfsSection driver;
  // The driver is sought in the inner image, while the check operations below get the whole file
  // with its capsule header.
  efi::Status status = search.FindSection(layout.image, &efi::kFlashDriverFileGuid, kPe32Section, &driver);
  if (efi::IsError(status)) return status;

  ResidentFlash& resident = Resident();
  // Must come before the load and start below; a later capture could take the candidate's protocol
  // for the resident one.
  resident.Capture();
  if (resident.protocol()) {
    if (!ProtocolAccepts(resident.protocol(), file)) return EFI_SECURITY_VIOLATION;
  } else if (!SecureBootEnforcing()) {
    return EFI_SECURITY_VIOLATION;
  }

  std::span<const uint8_t> pe = driver.data();
  status = platform::Boot().LoadImage(false, platform::Sys().image, nullptr, const_cast<uint8_t*>(pe.data()),
                                      pe.size(), &candidate.image);
  // LoadImage can fail with a security violation and still hand out an image handle, which then
  // has to be unloaded.
  if (efi::IsError(status)) {
    if (candidate.image) efi::Ignore(platform::Boot().UnloadImage(candidate.image));
    candidate.image = nullptr;
    return status;
  }
  // Off before the start, so that a lookup by this GUID no longer leads to the resident instance.
  // From here on, each failure has to restore it.
  resident.Remove();
  status = platform::Boot().StartImage(candidate.image, nullptr, nullptr);
  if (!efi::IsError(status)) FindCandidateProtocol(candidate);
  if (efi::IsError(status) || !candidate.protocol) {
    Discard(candidate);
    resident.Restore();
    return efi::IsError(status) ? status : EFI_NOT_FOUND;
  }
  // The second opinion: the image's own driver must accept the file as well. Its refusal counts as
  // not a proper BIOS, not as a missing driver.
  if (!ProtocolAccepts(candidate.protocol, file)) {
    Discard(candidate);
    resident.Restore();
    return EFI_UNSUPPORTED;
  }
  // On success the candidate stays loaded and the resident stays removed; undoing both falls to
  // the caller.
  return EFI_SUCCESS;
}

// FlashBiosImage. Console input is locked for the write and unlocked on every return.
efi::Status FlashBiosImage(std::span<const uint8_t> file, efi::FlashProtocol* protocol,
                           FlashFrontEnd& front_end, Text<kFailureTextLength>& failure) {
  // Returns before the first toggle, so the input lock is not touched here.
  if (!protocol) {
    failure.Add(UpdateText(StringId::UpdatingFailed).c_str());
    return EFI_NOT_FOUND;
  }
  ToggleInputLock();
  ResetConsoleInput(false);
  front_end.ShowProgress();
  g_progress.front_end = &front_end;
  g_progress.counter = efi::FlashInfoPointer<uint32_t>(protocol->info, efi::flash_info::kCounter);
  // Taken before the update starts, as the starting value the callback measures against.
  g_progress.total = g_progress.counter ? *g_progress.counter : 0;
  SetFlags(protocol);
  uint32_t result =
      protocol->Update(file.data(), &efi::EfiEntry<&FlashProgressCallback>::Call, efi::kFlashCallConstant);
  // Cleared at once, so that a later call of the callback finds no front end and paints nothing.
  g_progress = {};
  if (result != 0) {
    ToggleInputLock();
    // Copied now because the text is reached through the driver's info, and the caller discards
    // the driver before it shows the box.
    failure.AddAscii(efi::FlashInfoPointer<const char>(protocol->info, efi::flash_info::kFailure));
    return EFI_UNSUPPORTED;
  }
  // The lock is still on at this return; ResetAfterFlash toggles it back.
  efi::Ignore(platform::Boot().Stall(kAfterFlashStallUs));
  return EFI_SUCCESS;
}

// Two ways lead to the reset, whichever comes first: the timer after 5 s, or the answer to the
// box. If the timer cannot be set up, the box alone remains.
[[noreturn]] void ResetAfterFlash(FlashFrontEnd& front_end) {
  efi::Event timer = nullptr;
  if (!efi::IsError(platform::Boot().CreateEvent(efi::event_type::kTimer | efi::event_type::kNotifySignal,
                                                 efi::kTplNotify, &efi::EfiEntry<&FlashResetNotify>::Call,
                                                 nullptr, &timer)))
    efi::Ignore(platform::Boot().SetTimer(timer, efi::TimerDelay::Relative, kResetDelay100ns));
  // Unlocked before the box, which otherwise could get no key.
  ToggleInputLock();
  ResetConsoleInput(true);
  front_end.MessageBox(kNoTitle, UpdateText(StringId::UpdateDone).c_str());
  platform::Runtime().ResetSystem(efi::ResetType::Cold, EFI_SUCCESS, 0, nullptr);
  // Reached only if the reset call returns. The loop keeps the function from returning and shows
  // the code on the diagnostic port.
  for (;;) platform::Hw().Out8(kPostCodePort, kResetReturnedCode);
}

}  // namespace

ResidentFlash& Resident() {
  static ResidentFlash resident;
  return resident;
}

void ResidentFlash::Capture() {
  if (captured_) return;
  // No allocation: a capture that failed for memory would leave this boot without its resident instance.
  efi::Handle handles[kMostFlashHandles] = {};
  uint64_t size = sizeof(handles);
  efi::Status status = platform::Boot().LocateHandle(efi::LocateSearch::ByProtocol, &efi::kFlashProtocolGuid,
                                                     nullptr, &size, handles);
  // Set whatever the lookup gave: a later retry might find a candidate's protocol and keep it as
  // the resident one.
  captured_ = true;
  void* found = nullptr;
  if (!efi::IsError(status) && size >= sizeof(efi::Handle) &&
      !efi::IsError(platform::Boot().HandleProtocol(handles[0], &efi::kFlashProtocolGuid, &found)) && found) {
    handle_ = handles[0];
    protocol_ = static_cast<efi::FlashProtocol*>(found);
    // Kept in its own buffer, cut to 63 characters and a terminator, so model() does not depend on
    // the protocol's memory.
    CopyAscii(model_, sizeof(model_),
              efi::FlashInfoPointer<const char>(protocol_->info, efi::flash_info::kModel));
  }
}

void ResidentFlash::Remove() {
  if (!protocol_ || removed_) return;
  // Stays false when the firmware refuses, so Restore does not install a protocol that never left.
  removed_ = !efi::IsError(
      platform::Boot().UninstallProtocolInterface(handle_, &efi::kFlashProtocolGuid, protocol_));
}

void ResidentFlash::Restore() {
  if (!removed_) return;
  auto install = [this] {
    return platform::Boot().InstallProtocolInterface(&handle_, &efi::kFlashProtocolGuid,
                                                     efi::InterfaceType::Native, protocol_);
  };
  // A handle that lost its last protocol is gone: the instance then goes on a new one.
  efi::Status status = install();
  if (efi::IsError(status)) {
    // With a null handle, InstallProtocolInterface creates a new one and stores it in handle_,
    // where a later Remove finds it.
    handle_ = nullptr;
    status = install();
  }
  // If both tries fail the flag stays set, and the next Restore tries again.
  removed_ = efi::IsError(status);
}

bool SecureBootEnforcing() {
  auto byte = [](const char16_t* name, uint8_t* value) {
    uint64_t size = 1;
    return !efi::IsError(
               platform::Runtime().GetVariable(name, &efi::kGlobalVariableGuid, nullptr, &size, value)) &&
           size == 1;
  };
  // The starting values are those of a machine that does not enforce. A variable that is missing
  // or not one byte long also gives false.
  uint8_t secure_boot = 0, setup_mode = 1;
  return byte(u"SecureBoot", &secure_boot) && byte(u"SetupMode", &setup_mode) && secure_boot == 1 &&
         setup_mode == 0;
}

FlashOutcome CheckConfirmFlash(std::span<const uint8_t> file, FlashRoad road, FlashFrontEnd& front_end,
                               const FlashAcceptedHook* accepted) {
  bool capsule = road == FlashRoad::Capsule;
  Candidate candidate;
  efi::Status status = CheckBiosImage(file, candidate);
  if (efi::IsError(status)) {
    // These statuses mean that something refused the image; the others, such as a driver that was
    // not found, mean it is no UEFI BIOS. The capsule road shows one text for both but still
    // returns the difference.
    bool refused =
        status == EFI_SECURITY_VIOLATION || status == EFI_UNSUPPORTED || status == EFI_ACCESS_DENIED;
    if (capsule)
      front_end.MessageBox(kNoTitle, UpdateText(StringId::UpdateFailed).c_str());
    else
      front_end.MessageBox(UpdateText(StringId::FlashBoxTitle).c_str(),
                           UpdateText(refused ? StringId::NotProperBios : StringId::NotUefiBios).c_str());
    return refused ? FlashOutcome::NotProperBios : FlashOutcome::NotUefiBios;
  }

  // The texts below are reached through the candidate's info, so they may be used only until
  // Discard.
  const efi::FlashProtocolInfo* info = candidate.protocol->info;
  const char* model = efi::FlashInfoPointer<const char>(info, efi::flash_info::kModel);
  const char* major = efi::FlashInfoPointer<const char>(info, efi::flash_info::kVersionMajor);
  const char* minor = efi::FlashInfoPointer<const char>(info, efi::flash_info::kVersionMinor);
  const char* date = efi::FlashInfoPointer<const char>(info, efi::flash_info::kDate);
  if (accepted && accepted->run) accepted->run(accepted->context);
  front_end.ShowNewBiosInfo(model, major, minor, date);
  if (!capsule) {
    Text<kConfirmTextLength> question;
    if (road == FlashRoad::Network) question.Add(UpdateText(StringId::DownloadDone).c_str()).Add(kLineBreak);
    question.Add(UpdateText(StringId::BiosInformation).c_str()).Add(kLineBreak);
    question.Add(UpdateText(StringId::ModelLine).c_str()).AddAscii(model).Add(kLineBreak);
    // The two halves are joined without a separator: major "7" and minor "C1" read as "7C1".
    question.Add(UpdateText(StringId::VersionLine2).c_str()).AddAscii(major).AddAscii(minor).Add(kLineBreak);
    question.Add(UpdateText(StringId::DateLine).c_str()).AddAscii(date);
    // Any answer but Yes declines, and the resident protocol goes back before the return.
    if (front_end.AskYesNo(UpdateText(StringId::ConfirmBiosUpdate).c_str(), question.chars) != Answer::Yes) {
      Discard(candidate);
      Resident().Restore();
      return FlashOutcome::Declined;
    }
  }

  Text<kFailureTextLength> failure;
  status = FlashBiosImage(file, candidate.protocol, front_end, failure);
  // Does not return, so the lines below run for a failed flash only.
  if (!efi::IsError(status)) ResetAfterFlash(front_end);
  Discard(candidate);
  Resident().Restore();
  if (capsule)
    front_end.MessageBox(kNoTitle, UpdateText(StringId::UpdateFailed).c_str());
  else
    front_end.MessageBox(UpdateText(StringId::BiosUpdateFailed).c_str(), failure.chars);
  return FlashOutcome::Failed;
}

}  // namespace update
