// The board's key-code input protocol over the console's Simple Text Input Ex. It is installed on the System
// Table's console-input handle; its key-wait event is Text Input Ex's own, which is signalled while a key
// waits. While the console control protocol reports console input locked, no key is handed out.
#include "platform/system.h"
#include "platform/uefi/console_control.h"
#include "refboard/common/board.h"
#include "refboard/common/modules.h"
#include "refboard/keycode/key_record.h"

namespace {

efi::SimpleTextInputEx* text_input;

bool InputLocked() {
  auto* control = board::LocateProtocol<efi::ConsoleControl>(efi::kConsoleControlProtocolGuid);
  efi::ScreenMode mode;
  bool graphics = false, locked = false;
  return control && !efi::IsError(control->GetMode(control, &mode, &graphics, &locked)) && locked;
}

efi::Status Reset(efi::KeyCodeProtocol*, bool extended_verification) {
  return text_input->Reset(text_input, extended_verification);
}

efi::Status ReadKey(efi::KeyCodeProtocol*, efi::KeyCodeRecord* record) {
  if (!record) return EFI_INVALID_PARAMETER;
  efi::KeyData key{};
  EFI_TRY(text_input->ReadKeyStrokeEx(text_input, &key));
  if (InputLocked()) return EFI_NOT_READY;
  *record = board::MakeKeyRecord(key);
  return EFI_SUCCESS;
}

efi::KeyCodeProtocol protocol{
    .Reset = efi::kPublished<&Reset>,
    .ReadKey = efi::kPublished<&ReadKey>,
    .wait_for_key = nullptr,
};

}  // namespace

namespace board {
efi::Status StartKeyCode(efi::Handle image, efi::SystemTable* table) {
  efi::Handle console = table->console_in_handle;
  text_input =
      console ? board::HandleProtocol<efi::SimpleTextInputEx>(console, efi::kSimpleTextInputExProtocolGuid)
              : nullptr;
  if (!text_input) {
    board::Log("keycode: no Text Input Ex on the console-input handle\n");
    return EFI_NOT_FOUND;
  }
  protocol.wait_for_key = text_input->wait_for_key_ex;
  efi::Status s = platform::Boot().InstallProtocolInterface(&console, &efi::kKeyCodeProtocolGuid,
                                                            efi::InterfaceType::Native, &protocol);
  board::Log("keycode: installed (status %llx)\n", (unsigned long long)s);
  return s;
}
}  // namespace board
