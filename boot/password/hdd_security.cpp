#include "boot/password/hdd_security.h"
#include "boot/post/screen.h"

#include <cstring>

#include "boot/options/boot_options.h"
#include "boot/password/prompt.h"
#include "boot/post/hot_keys.h"
#include "boot/variables.h"
#include "engine/context.h"
#include "engine/core/firmware.h"
#include "engine/core/format.h"
#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/hii/strings.h"
#include "engine/vars/cache.h"
#include "platform/runtime.h"
#include "platform/system.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/drive_location.h"
#include "platform/uefi/status_code.h"
#include "textui/post_dialogs.h"

namespace boot {
namespace {

using namespace prompt;

constexpr uint16_t kInvalidPassword = 20, kNotSupported = 155, kHddLocked = 157, kHddLabel = 158,
                   kEnterUser = 159, kEnterMaster = 160, kExpired = 161, kPressEsc = 162;
constexpr uint32_t kUserTries = 3, kAllTries = 5;
constexpr uint32_t kInvalidPasswordCode = 0x03051004;
constexpr uint32_t kLockedSeverity = 0x80000002;
constexpr size_t kModelAt = 27 * 2, kModelChars = 40, kLabelChars = 60;
constexpr uint32_t kBusWithLocation = 1, kBusNamedByModel = 2;
constexpr uint8_t kPciType = 1, kPciSubtype = 1;
constexpr uint8_t kPlainAttribute = 0x0F;
constexpr efi::Guid kPromptBegins = efi::MakeGuid("8E8D584A-6E32-44BF-B96E-1D2707C4EB5C");
constexpr efi::Guid kPromptEnds = efi::MakeGuid("E22AF903-FD6F-4D22-94CE-F849C614C345");
constexpr efi::Guid kDriveSeen = efi::MakeGuid("1FD29BE6-70D0-42A4-A6E7-E5D10E6AC376");
constexpr efi::Guid kDrivesReady = efi::MakeGuid("6DE538E4-E391-4881-806C-C8F966FBEE35");
constexpr uint64_t kMostDrives = 64;
// IDESecDev: the setup variable's id and the fields that describe the current drive.
constexpr uint32_t kIdeSecDevId = 6;
constexpr size_t kSupportedAt = 2, kEnabledAt = 4, kLockedAt = 6, kFrozenAt = 8, kHighSecurityAt = 10,
                 kMasterSetAt = 12, kShowMasterAt = 14, kBoardFlagAt = 16;
constexpr efi::Guid kBoardSwitchesGuid = efi::MakeGuid("0024FD50-3BC1-436C-BDDD-2C92515C1285");
constexpr size_t kBoardMasterByte = 21;

struct HddState {
  HddSecurityDevice* records = nullptr;
  uint64_t count = 0;
  efi::Handle* handles = nullptr;  // the security handles at the last build
  uint64_t handle_count = 0;
  uint64_t closed = 0;  // one bit per record: closed for this boot
  efi::Event notify = nullptr;
  void* registration = nullptr;
  bool first_run = true;
  size_t current = 0;  // the drive that setup shows
};
HddState state;

// The password as the drive takes it: upper case, one low byte per character, zero-filled.
void DrivePassword(const efi::Char16* password, uint8_t (&out)[efi::kHddPasswordBytes + 1]) {
  std::memset(out, 0, sizeof(out));
  for (size_t i = 0; password && password[i] && i < efi::kHddPasswordBytes; i++) {
    efi::Char16 c = password[i];
    if (c >= u'a' && c <= u'z') c = efi::Char16(c - u'a' + u'A');
    out[i] = uint8_t(c);
  }
}

bool HasPciNode(efi::Handle handle) {
  void* path = nullptr;
  if (efi::IsError(platform::Boot().HandleProtocol(handle, &efi::kDevicePathProtocolGuid, &path)) || !path)
    return false;
  auto* p = static_cast<const uint8_t*>(path);
  for (size_t at = 0, guard = 0; guard < 256; guard++) {
    uint16_t length = uint16_t(p[at + 2] | p[at + 3] << 8);
    if (p[at] == efi::device_path::kEnd || length < sizeof(efi::DevicePath)) return false;
    if (p[at] == kPciType && p[at + 1] == kPciSubtype) return true;
    at += length;
  }
  return false;
}

// The model name: 40 characters of the identify data, each word's two bytes swapped, trailing blanks cut.
void ModelName(const efi::HddSecurityProtocol* s, efi::Char16 (&name)[kModelChars + 1]) {
  for (size_t i = 0; i < kModelChars; i++) name[i] = efi::Char16(s->identify[kModelAt + (i ^ 1)]);
  name[kModelChars] = 0;
  for (size_t n = kModelChars; n && (name[n - 1] == u' ' || name[n - 1] == 0); n--) name[n - 1] = 0;
}

bool MakeRecord(efi::Handle handle, size_t position, HddSecurityDevice* r) {
  void* found = nullptr;
  if (efi::IsError(platform::Boot().HandleProtocol(handle, &efi::kHddSecurityProtocolGuid, &found)) || !found)
    return false;
  auto* s = static_cast<efi::HddSecurityProtocol*>(found);
  s->count_address = &state.count;
  s->records_address = &state.records;
  if (!HasPciNode(handle)) return false;
  uint32_t port = 0;
  // Each drive is labelled by what it reports itself, never by an earlier drive's port.
  bool port_known = false;
  if (s->bus_kind == kBusWithLocation) {
    void* location = nullptr;
    uint32_t channel = 0;
    if (efi::IsError(platform::Boot().HandleProtocol(handle, &efi::kDriveLocationProtocolGuid, &location)) ||
        !location)
      return false;
    auto* l = static_cast<efi::DriveLocation*>(location);
    if (!l->GetLocation || efi::IsError(l->GetLocation(l, &port, &channel))) return false;
    port_known = true;
  }
  uint16_t status = 0;
  if (!s->GetStatus || efi::IsError(s->GetStatus(s, &status))) return false;
  *r = HddSecurityDevice{};
  r->security = s;
  r->strings = engine::kOwnPackage;
  r->handle = handle;
  r->locked = (status & efi::hdd_status::kLocked) ? 1 : 0;
  efi::Char16 model[kModelChars + 1];
  ModelName(s, model);
  r->name_id = engine::NewTokenAllLanguages(engine::kOwnPackage, model);
  if (s->bus_kind == kBusNamedByModel) {
    r->prompt_id = r->name_id;
  } else {
    efi::Char16 label[kLabelChars + 1] = {};
    engine::PoolPtr<efi::Char16> hdd(engine::GetHiiString(engine::kOwnPackage, kHddLabel));
    if (port_known)
      engine::FormatWideSized(label, kLabelChars + 1, u"%s%d:%s", u"P", port, model);
    else
      engine::FormatWideSized(label, kLabelChars + 1, u"%s%d:%s", hdd ? hdd.get() : u"HDD",
                              uint32_t(position), model);
    r->prompt_id = engine::NewTokenAllLanguages(engine::kOwnPackage, label);
  }
  return true;
}

void WriteDriveCount() {
  uint8_t image[kIdeSecDevSize] = {};
  uint16_t count = uint16_t(state.count);
  std::memcpy(image, &count, sizeof(count));
  efi::Ignore(WriteVariable(u"IDESecDev", kIdeSecDevGuid, vars::kBootService, image, sizeof(image)));
}

bool SameHandles(const efi::Handle* handles, uint64_t count) {
  if (!state.records || count != state.handle_count) return false;
  for (uint64_t i = 0; i < count; i++)
    if (handles[i] != state.handles[i]) return false;
  return true;
}

void LookAtNewDrives() {
  uint32_t attributes = 0;
  OwnedVariable existing = ReadVariable(u"IDESecDev", kIdeSecDevGuid, &attributes);
  if (!existing.data) {
    uint8_t zeros[kIdeSecDevSize] = {};
    efi::Ignore(WriteVariable(u"IDESecDev", kIdeSecDevGuid, vars::kBootService, zeros, sizeof(zeros)));
  }
  uint64_t count = 0;
  efi::Handle* handles = nullptr;
  efi::Status s =
      state.first_run
          ? platform::Boot().LocateHandleBuffer(efi::LocateSearch::ByProtocol, &efi::kHddSecurityTriggerGuid,
                                                nullptr, &count, &handles)
          : platform::Boot().LocateHandleBuffer(efi::LocateSearch::ByRegisterNotify, nullptr,
                                                state.registration, &count, &handles);
  state.first_run = false;
  if (efi::IsError(s) || !handles) return;
  engine::PoolPtr<efi::Handle> owned(handles);
  BuildHddSecurityRecords();
  bool ask = false;
  for (uint64_t i = 0; i < state.count; i++)
    ask = ask || (state.records[i].locked && !state.records[i].asked);
  if (ask)
    AskHddPasswords();
  else
    WriteDriveCount();
  for (uint64_t i = 0; i < state.count; i++)
    efi::Ignore(platform::Boot().ConnectController(state.records[i].handle, nullptr, nullptr, true));
  for (uint64_t i = 0; i < count; i++) {
    efi::Handle h = handles[i];
    efi::Ignore(
        platform::Boot().InstallProtocolInterface(&h, &kDriveSeen, efi::InterfaceType::Native, nullptr));
  }
  efi::Ignore(engine::SignalProtocolNotify(kDrivesReady));
}

void EFIAPI OnHddSecurityReady(efi::Event, void*) {
  platform::runtime::Enter([] {
    LookAtNewDrives();
    return 0;
  });
}

}  // namespace

uint64_t BuildHddSecurityRecords() {
  uint64_t count = 0;
  efi::Handle* handles = nullptr;
  if (efi::IsError(platform::Boot().LocateHandleBuffer(
          efi::LocateSearch::ByProtocol, &efi::kHddSecurityProtocolGuid, nullptr, &count, &handles)) ||
      !handles)
    return state.count;
  engine::PoolPtr<efi::Handle> found(handles);
  if (count > kMostDrives) count = kMostDrives;
  if (SameHandles(handles, count)) return state.count;
  auto* records =
      static_cast<HddSecurityDevice*>(engine::PoolAllocZero(size_t(count) * sizeof(HddSecurityDevice)));
  if (!records) return state.count;
  uint64_t made = 0, closed = 0;
  for (uint64_t i = 0; i < count; i++) {
    HddSecurityDevice* old = nullptr;
    for (uint64_t k = 0; k < state.count && !old; k++)
      if (state.records[k].handle == handles[i]) {
        old = &state.records[k];
        if (state.closed & (1ull << k)) closed |= 1ull << made;
      }
    if (old)
      records[made++] = *old;
    else if (MakeRecord(handles[i], size_t(made), &records[made]))
      made++;
  }
  if (state.records) {
    WipeBytes(state.records, size_t(state.count) * sizeof(HddSecurityDevice));
    engine::FreePool(state.records);
  }
  engine::FreePool(state.handles);
  state.handles = found.release();
  state.handle_count = count;
  state.records = made ? records : nullptr;
  if (!made) engine::FreePool(records);
  state.count = made;
  state.closed = closed;
  return made;
}

HddSecurityDevice* GetHddSecurityDevice(size_t index) {
  if (!state.records) BuildHddSecurityRecords();
  return index < state.count ? &state.records[index] : nullptr;
}

efi::Status UnlockHdd(const efi::Char16* password, HddSecurityDevice* record, bool user) {
  if (!record || !record->security || !record->security->Unlock) return EFI_INVALID_PARAMETER;
  uint8_t bytes[efi::kHddPasswordBytes + 1];
  DrivePassword(password, bytes);
  efi::Status s = record->security->Unlock(record->security,
                                           user ? efi::kHddUserPassword : efi::kHddMasterPassword, bytes);
  if (efi::IsError(s)) {
    WipeBytes(bytes, sizeof(bytes));
    return EFI_ACCESS_DENIED;
  }
  std::memcpy(record->password_copy, bytes, sizeof(bytes));
  WipeBytes(bytes, sizeof(bytes));
  record->locked = 0;
  if (!user) record->unlocked_by_master = 1;
  return EFI_SUCCESS;
}

efi::Status SetHddPassword(size_t index, const efi::Char16* password, bool user) {
  HddSecurityDevice* r = GetHddSecurityDevice(index);
  if (!r) {
    uint8_t choice = 0;
    engine::PoolPtr<efi::Char16> text(engine::GetHiiString(engine::kOwnPackage, kNotSupported));
    efi::Ignore(textui::ShowMessageBox(nullptr, text ? text.get() : u"", 1, &choice));
    return EFI_UNSUPPORTED;
  }
  efi::HddSecurityProtocol* s = r->security;
  uint16_t status = 0;
  if (!s || !s->GetStatus || efi::IsError(s->GetStatus(s, &status))) return EFI_DEVICE_ERROR;
  if (status & efi::hdd_status::kLocked) return EFI_ACCESS_DENIED;
  uint16_t which = user ? efi::kHddUserPassword : efi::kHddMasterPassword;
  if (password && password[0]) {
    uint8_t bytes[efi::kHddPasswordBytes + 1];
    DrivePassword(password, bytes);
    efi::Status result = s->SetPassword ? s->SetPassword(s, which, bytes, 0) : EFI_UNSUPPORTED;
    WipeBytes(bytes, sizeof(bytes));
    return result;
  }
  return s->ClearPassword ? s->ClearPassword(s, which, r->password_copy) : EFI_UNSUPPORTED;
}

void FreezeHddSecurity() {
  BuildHddSecurityRecords();
  for (uint64_t i = 0; i < state.count; i++) {
    if (state.closed & (1ull << i)) continue;
    efi::HddSecurityProtocol* s = state.records[i].security;
    if (s && s->CloseForBoot && !efi::IsError(s->CloseForBoot(s))) state.closed |= 1ull << i;
  }
}

void PromptHddPassword(uint16_t label_id, HddSecurityDevice* record) {
  if (!record || !record->security) return;
  engine::CallHook(engine::HookId::PostKeyPoll, &PollPostKeysHook);
  efi::SimpleTextInput* in = platform::Sys().table->con_in;
  if (in) efi::Ignore(in->Reset(in, false));
  engine::PoolPtr<efi::Char16> press_esc(engine::GetHiiString(engine::kOwnPackage, kPressEsc));
  size_t width = press_esc ? TextCells(press_esc.get()) : kModelChars;
  efi::Ignore(engine::SignalProtocolNotify(kPromptBegins));
  Box box = DrawPasswordBox(label_id, width);
  efi::HddSecurityProtocol* s = record->security;
  auto expired = [&] {
    uint16_t status = 0;
    return s->GetStatus && !efi::IsError(s->GetStatus(s, &status)) && (status & efi::hdd_status::kExpired);
  };
  efi::Char16 entry[efi::kHddPasswordBytes + 1];
  uint32_t attempts = 0;
  bool unlocked = false, gave_up = false, escaped = false;
  for (; attempts < kUserTries && !unlocked;) {
    if (expired()) {
      box = DrawPasswordBox(kExpired, width);
      ShowPasswordMessage(box, width, kExpired, false);
      gave_up = true;
      break;
    }
    ShowPasswordMessage(Box{box.input_column, box.input_row - 1, box.width}, width, kEnterUser, false);
    ShowPasswordMessage(Box{box.input_column, box.input_row + 1, box.width}, width, kPressEsc, false);
    if (efi::Status read = ReadMaskedLine(entry, efi::kHddPasswordBytes + 1, efi::kHddPasswordBytes, box);
        efi::IsError(read)) {
      escaped = read == EFI_ABORTED;
      break;
    }
    attempts++;
    unlocked = !efi::IsError(UnlockHdd(entry, record, true));
    WipeBytes(entry, sizeof(entry));
    if (!unlocked && attempts < kUserTries) ShowPasswordMessage(box, width, kInvalidPassword, true);
  }
  // The last refusal (or a line that could not be read) is told too; only Esc goes on to the master
  // password without a word.
  if (!unlocked && !gave_up && !escaped) ShowPasswordMessage(box, width, kInvalidPassword, true);
  uint32_t flags = 0;
  if (!unlocked && !gave_up && s->GetPasswordFlags && !efi::IsError(s->GetPasswordFlags(s, &flags)) &&
      (flags & efi::hdd_flags::kMasterPasswordSet) && attempts < kAllTries) {
    box = DrawPasswordBox(kEnterMaster, width);
    while (attempts < kAllTries && !unlocked) {
      if (expired()) {
        ShowPasswordMessage(box, width, kExpired, false);
        gave_up = true;
        break;
      }
      ShowPasswordMessage(Box{box.input_column, box.input_row - 1, box.width}, width, kEnterMaster, false);
      if (efi::IsError(ReadMaskedLine(entry, efi::kHddPasswordBytes + 1, efi::kHddPasswordBytes, box))) break;
      attempts++;
      unlocked = !efi::IsError(UnlockHdd(entry, record, false));
      WipeBytes(entry, sizeof(entry));
      if (!unlocked && attempts < kAllTries) ShowPasswordMessage(box, width, kInvalidPassword, true);
    }
  }
  WipeBytes(entry, sizeof(entry));
  // Only a drive that stayed locked says so, whatever attempt unlocked it.
  if (!unlocked && !gave_up) {
    ShowPasswordMessage(box, width, kHddLocked, true);
    efi::Ignore(
        engine::ReportStatusValue(efi::status_code_type::kErrorCode | kLockedSeverity, kInvalidPasswordCode));
  }
  efi::Ignore(engine::SignalProtocolNotify(kPromptEnds));
  if (efi::SimpleTextOutput* out = ConOut()) {
    efi::Ignore(out->EnableCursor(out, false));
    efi::Ignore(out->SetAttribute(out, kPlainAttribute));
    efi::Ignore(out->ClearScreen(out));
  }
}

void AskHddPasswords() {
  // The prompts draw over the power-on screen; it comes back when they are done.
  uint64_t width = 0, height = 0;
  if (!GetScreenResolution(&width, &height)) width = height = 0;
  engine::PoolPtr<efi::BltPixel> screen = CaptureScreen(width, height);
  BuildHddSecurityRecords();
  if (!state.closed) {  // once the drives were closed for the boot, nothing can be unlocked any more
    for (uint64_t i = 0; i < state.count; i++) {
      HddSecurityDevice& r = state.records[i];
      if (!r.locked || r.asked) continue;
      r.asked = 1;
      PromptHddPassword(r.prompt_id, &r);
    }
    WriteDriveCount();
  }
  RestoreScreen(std::move(screen), width, height);
}

uint64_t ArmHddSecurityNotifyHook(void*, uint64_t) {
  if (state.notify) return 0;
  if (efi::IsError(platform::Boot().CreateEvent(efi::event_type::kNotifySignal, efi::kTplCallback,
                                                &OnHddSecurityReady, nullptr, &state.notify)))
    return 0;
  if (efi::IsError(platform::Boot().RegisterProtocolNotify(&efi::kHddSecurityTriggerGuid, state.notify,
                                                           &state.registration))) {
    efi::Ignore(platform::Boot().CloseEvent(state.notify));
    state.notify = nullptr;
    return 0;
  }
  state.first_run = true;
  efi::Ignore(platform::Boot().SignalEvent(state.notify));
  return 0;
}

void FillHddSecurityStatus(uint8_t* image, size_t index) {
  if (!image) return;
  state.current = index;
  HddSecurityDevice* r = GetHddSecurityDevice(index);
  auto put = [&](size_t at, uint16_t v) { std::memcpy(image + at, &v, sizeof(v)); };
  for (size_t at : {kSupportedAt, kEnabledAt, kLockedAt, kFrozenAt}) put(at, 0);
  if (!r || !r->security) return;
  efi::HddSecurityProtocol* s = r->security;
  uint16_t status = 0;
  bool known = s->GetStatus && !efi::IsError(s->GetStatus(s, &status));
  put(kSupportedAt, known && (status & efi::hdd_status::kSupported));
  put(kEnabledAt, known && (status & efi::hdd_status::kEnabled));
  put(kLockedAt, known && (status & efi::hdd_status::kLocked));
  put(kFrozenAt, known && (status & efi::hdd_status::kFrozen));
  uint32_t flags = 0;
  if (!s->GetPasswordFlags || efi::IsError(s->GetPasswordFlags(s, &flags))) return;
  uint16_t master_set = (flags & efi::hdd_flags::kMasterPasswordSet) ? 1 : 0;
  uint16_t high = (flags & efi::hdd_flags::kHighSecurity) ? 1 : 0;
  put(kMasterSetAt, master_set);
  put(kHighSecurityAt, high);
  put(kShowMasterAt, (known && (status & efi::hdd_status::kLocked)) || r->unlocked_by_master || !high);
  OwnedVariable board = ReadVariable(u"SIBoardItemControl", kBoardSwitchesGuid);
  if (board.size > kBoardMasterByte && board.data.get()[kBoardMasterByte] == 1) put(kBoardFlagAt, master_set);
}

namespace {
// An IDESecDev image of this drive for setup: the stored one's other bytes kept, the password fields
// always zero (a password typed in setup goes to the drive, never into the variable).
void FillFromStored(uint8_t (&image)[kIdeSecDevSize], OwnedVariable& stored, size_t index) {
  if (stored.data)
    std::memcpy(image, stored.data.get(), stored.size < kIdeSecDevSize ? stored.size : kIdeSecDevSize);
  FillHddSecurityStatus(image, index);
  std::memset(image + kHddUserQuestionOffset, 0, kIdeSecDevSize - kHddUserQuestionOffset);
}
}  // namespace

uint16_t UpdateHddSecurityVariable(size_t index) {
  HddSecurityDevice* r = GetHddSecurityDevice(index);
  if (!r) return 0;
  OwnedVariable stored = ReadVariable(u"IDESecDev", kIdeSecDevGuid);
  uint8_t image[kIdeSecDevSize] = {};
  FillFromStored(image, stored, index);
  efi::Ignore(WriteVariable(u"IDESecDev", kIdeSecDevGuid, vars::kBootService, image, sizeof(image)));
  return r->prompt_id;
}

void RefreshHddSecurityItem() {
  size_t size = 0;
  OwnedVariable cached;
  cached.data.reset(static_cast<uint8_t*>(engine::GetCachedVariableCopy(kIdeSecDevId, &size)));
  cached.size = size;
  uint8_t image[kIdeSecDevSize] = {};
  FillFromStored(image, cached, state.current);
  efi::Ignore(engine::SetCachedVariableBytes(kIdeSecDevId, 0, kIdeSecDevSize, image));
}

efi::Status CheckHddPasswordEntry(uint16_t offset, const efi::Char16* password, bool unlock) {
  size_t size = 0;
  engine::PoolPtr<uint8_t> record(static_cast<uint8_t*>(engine::GetCachedVariableCopy(kIdeSecDevId, &size)));
  if (!record || size < kIdeSecDevSize) return EFI_NOT_FOUND;
  auto field = [&](size_t at) { return uint16_t(record.get()[at] | record.get()[at + 1] << 8); };
  if (!field(kEnabledAt)) return EFI_UNSUPPORTED;
  bool user = offset == kHddUserQuestionOffset;
  if (!user && !field(kMasterSetAt)) return EFI_UNSUPPORTED;
  if (unlock && efi::IsError(UnlockHdd(password, GetHddSecurityDevice(state.current), user)))
    return EFI_UNSUPPORTED;
  return EFI_SUCCESS;
}

efi::Status StoreHddPassword(uint32_t variable_id, uint16_t offset, const efi::Char16* password) {
  if (variable_id != kIdeSecDevId) return EFI_UNSUPPORTED;
  return SetHddPassword(state.current, password, offset == kHddUserQuestionOffset);
}

void ResetHddSecurity() {
  if (state.records) {
    WipeBytes(state.records, size_t(state.count) * sizeof(HddSecurityDevice));
    engine::FreePool(state.records);
  }
  engine::FreePool(state.handles);
  if (state.notify) efi::Ignore(platform::Boot().CloseEvent(state.notify));
  state = HddState{};
}

}  // namespace boot
