#include "boot/launch/special_control.h"

#include <utility>

#include "boot/launch/launch.h"
#include "boot/options/boot_list.h"
#include "boot/options/legacy_order.h"
#include "boot/password/hdd_security.h"
#include "boot/post/hot_keys.h"
#include "engine/core/pool.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/special_controls.h"
#include "engine/health/driver_health.h"
#include "engine/save/exit_commands.h"
#include "engine/text/screen.h"
#include "engine/vars/cache.h"
#include "platform/system.h"
#include "platform/uefi/simple_text.h"
#include "textui/message_dialog.h"

namespace boot {
namespace {

namespace function = engine::forms::special_function;
constexpr uint16_t kWarningTitle = 72, kSecureBootNotice = 73;
constexpr size_t kPathChars = sizeof(engine::SpecialControlRecord::file_paths) / sizeof(efi::Char16);
constexpr efi::Char16 kPathSeparator = u'|';

// The text screen as it was when the control was activated, put back when setup takes over again.
class SavedScreen {
 public:
  SavedScreen() : copy_(engine::SaveScreenBuffer()) {}
  ~SavedScreen() { engine::FreePool(copy_); }
  SavedScreen(const SavedScreen&) = delete;
  SavedScreen& operator=(const SavedScreen&) = delete;
  void Restore() {
    const engine::TextScreenState& s = engine::TextScreen();
    if (copy_ && s.active && s.flushed) engine::RestoreScreenBuffer(std::exchange(copy_, nullptr));
  }

 private:
  engine::TextScreenBuffer* copy_;
};

void ResetConsole() {
  efi::SystemTable* table = platform::Sys().table;
  if (table && table->con_out) efi::Ignore(table->con_out->Reset(table->con_out, false));
}

// The text screen comes back in its own mode after whatever the started image left on the console.
void ReturnToTextScreen(SavedScreen& screen) {
  engine::SelectTextMode();
  engine::ClearTextScreen();
  screen.Restore();
}

void ShowNothingStarted() {
  textui::MessageRecord box{0, sizeof(textui::MessageRecord), kWarningTitle,
                            0, textui::kOwnPackageHandle,     kSecureBootNotice};
  (void)textui::RunMessageDialog(&box, textui::kMessageOk);
}

// Each '|'-separated path of the record in turn until one starts.
bool LaunchAnyPath(const engine::SpecialControlRecord& record, BeforePath before_path) {
  efi::Char16 path[kPathChars + 1] = {};
  size_t length = 0;
  for (size_t i = 0; i <= kPathChars; i++) {
    efi::Char16 c = i < kPathChars ? record.file_paths[i] : 0;
    if (c && c != kPathSeparator) {
      path[length++] = c;
      continue;
    }
    path[length] = 0;
    if (length && before_path.run) before_path.run(before_path.context);
    if (length && !efi::IsError(LaunchFileFromFileSystems(path))) return true;
    length = 0;
    if (!c) break;
  }
  return false;
}

bool BootBootItem(uint16_t index, SavedScreen& screen) {
  // A change that waits for a reset is saved (or not) before anything boots.
  if (engine::ResetRequiredFlag()) {
    (void)engine::SaveChangesAndReset();
    return true;
  }
  if (BootingBlocked()) return true;
  ResetConsole();
  efi::Ignore(LaunchBootListItem(index, ItemOrder::BootOrder));
  ReturnToTextScreen(screen);
  return true;
}

void ShowHddDrive(uint16_t index) {
  size_t size = 0;
  engine::PoolPtr<uint8_t> cached(
      static_cast<uint8_t*>(engine::GetCachedVariableCopy(engine::variable_id::kHddSecurity, &size)));
  // The record is filled at its full size whatever the cache held so far.
  uint8_t image[kIdeSecDevSize] = {};
  for (size_t i = 0; cached && i < size && i < kIdeSecDevSize; i++) image[i] = cached.get()[i];
  FillHddSecurityStatus(image, index);
  efi::Ignore(engine::SetCachedVariableBytes(engine::variable_id::kHddSecurity, 0, kIdeSecDevSize, image));
}

bool RunFunction(const engine::SetupControlRecord& control, const engine::SpecialControlRecord& record,
                 uint16_t index, SavedScreen& screen) {
  switch (record.function_code) {
    case function::kBootListItem:
      return BootBootItem(index, screen);
    case function::kBoardAction:
      (void)engine::RunSpecialAction(uint8_t(index));
      return true;
    default:
      return RunPreparingFunction(control, record, index);
  }
}

bool BootFile(const engine::SpecialControlRecord& record, SavedScreen& screen) {
  if (engine::ResetRequiredFlag()) {
    (void)engine::SaveChangesAndReset();
    return true;
  }
  if (BootingBlocked()) return true;
  ResetConsole();
  bool started = LaunchSpecialFile(record);
  ReturnToTextScreen(screen);
  if (!started) ShowNothingStarted();
  return true;
}

}  // namespace

bool BootingBlocked() {
  const BootFlowEntry* row = FindBootFlowRow(CurrentBootFlow());
  return row && !row->skip_wait && !row->return_callback_status;
}

bool RunPreparingFunction(const engine::SetupControlRecord& control,
                          const engine::SpecialControlRecord& record, uint16_t index) {
  switch (record.function_code) {
    case function::kSendIndex:
      efi::Ignore(engine::forms::SendChangedCallback(
          reinterpret_cast<efi::HiiHandle>(uintptr_t(control.hii_handle)), control.question_id, index));
      return false;
    case function::kLegacyGroup: {
      SelectLegacyGroup(index);
      uint16_t devices = CurrentLegacyDeviceCount();
      efi::Ignore(engine::SetCachedVariableBytes(engine::variable_id::kLegacyGroupCount, 0, sizeof devices,
                                                 &devices));
      return false;
    }
    case function::kHddSecurityDrive:
      ShowHddDrive(index);
      return false;
    case function::kHealthDriver:
      efi::Ignore(engine::UpdateDrvHealthCtrlCnt(index));
      return false;
    case function::kHealthController:
      efi::Ignore(engine::HandleHealthController(const_cast<engine::SetupControlRecord*>(&control), index));
      return false;
    default:
      return false;
  }
}

bool LaunchSpecialFile(const engine::SpecialControlRecord& record, BeforePath before_path) {
  // The firmware file first; the paths are the fallback when it is missing or does not start.
  if ((record.flags & engine::special_flag::kBootFirmwareFile) &&
      !efi::IsError(LaunchFvFileByGuid(record.guid)))
    return true;
  return (record.flags & engine::special_flag::kBootFilePath) && LaunchAnyPath(record, before_path);
}

bool RunSpecialControl(const engine::SetupControlRecord& control) {
  const engine::SpecialControlRecord* record = nullptr;
  uint16_t index = engine::forms::GetSpecialControlIndex(control, &record);
  if (index == engine::forms::kNotSpecial || !record) return false;
  return RunSpecialElement(control, index);
}

bool RunSpecialElement(const engine::SetupControlRecord& control, uint16_t index) {
  SavedScreen screen;
  const engine::SpecialControlRecord* record = nullptr;
  if (engine::forms::GetSpecialControlIndex(control, &record) == engine::forms::kNotSpecial || !record)
    return false;
  if (record->flags & engine::special_flag::kRunFunction) return RunFunction(control, *record, index, screen);
  if (record->flags & (engine::special_flag::kBootFirmwareFile | engine::special_flag::kBootFilePath))
    return BootFile(*record, screen);
  return false;
}

}  // namespace boot
