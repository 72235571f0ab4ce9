#include "boot/post/key_input.h"

#include "platform/system.h"

namespace boot {
namespace {

bool IsEmpty(const efi::KeyCodeRecord& key) {
  return (key.toggle_state & efi::toggle_state::kKeyStateExposed) && !key.key.scan_code &&
         !key.key.unicode_char;
}

template <class Protocol>
Protocol* OnConsoleIn(const efi::Guid& guid) {
  efi::SystemTable* table = platform::Sys().table;
  Protocol* protocol = nullptr;
  if (!table || !table->console_in_handle ||
      efi::IsError(platform::Boot().HandleProtocol(table->console_in_handle, &guid,
                                                   reinterpret_cast<void**>(&protocol))))
    return nullptr;
  return protocol;
}

efi::Status ReadOnce(efi::KeyCodeRecord* key) {
  *key = efi::KeyCodeRecord{};
  if (auto* codes = OnConsoleIn<efi::KeyCodeProtocol>(efi::kKeyCodeProtocolGuid)) {
    efi::Status status = codes->ReadKey(codes, key);
    if (efi::IsError(status)) return status;
    return IsEmpty(*key) ? EFI_NOT_READY : EFI_SUCCESS;
  }
  if (auto* ex = OnConsoleIn<efi::SimpleTextInputEx>(efi::kSimpleTextInputExProtocolGuid)) {
    efi::KeyData data{};
    efi::Status status = ex->ReadKeyStrokeEx(ex, &data);
    if (efi::IsError(status)) return status;
    key->key = data.key;
    key->shift_state = data.key_state.shift_state;
    key->toggle_state = data.key_state.toggle_state;
    return !key->key.scan_code && !key->key.unicode_char ? EFI_NOT_READY : EFI_SUCCESS;
  }
  efi::SimpleTextInput* in = platform::Sys().table ? platform::Sys().table->con_in : nullptr;
  if (!in) return EFI_NOT_READY;
  return in->ReadKeyStroke(in, &key->key);
}

}  // namespace

efi::Status ReadPostKey(efi::KeyCodeRecord* key) {
  efi::Status status = ReadOnce(key);
  if (efi::IsError(status)) return status;
  efi::KeyCodeRecord dropped;
  while (!efi::IsError(ReadOnce(&dropped))) {
  }
  return EFI_SUCCESS;
}

}  // namespace boot
