#include "gui/toolkit/input/console_key_source.h"

#include <cstring>

namespace gui {

std::unique_ptr<CConsoleKeySource> CConsoleKeySource::Open(efi::BootServices* boot, efi::Handle console_in) {
  if (!boot || !console_in) return nullptr;
  void* interface = nullptr;
  if (!efi::IsError(boot->HandleProtocol(console_in, &efi::kKeyCodeProtocolGuid, &interface)) && interface)
    return std::unique_ptr<CConsoleKeySource>(
        new CConsoleKeySource(static_cast<efi::KeyCodeProtocol*>(interface), nullptr));
  if (!efi::IsError(boot->HandleProtocol(console_in, &efi::kSimpleTextInputExProtocolGuid, &interface)) &&
      interface)
    return std::unique_ptr<CConsoleKeySource>(
        new CConsoleKeySource(nullptr, static_cast<efi::SimpleTextInputEx*>(interface)));
  return nullptr;
}

bool CConsoleKeySource::ReadKey(KeyRecord& key) {
  key = KeyRecord{};
  if (key_code_) {
    efi::KeyCodeRecord record{};
    if (efi::IsError(key_code_->ReadKey(key_code_, &record))) return false;
    key.scan_code = record.key.scan_code;
    key.character = record.key.unicode_char;
    key.shift_state = record.shift_state;
    key.toggle_state = record.toggle_state;
    static_assert(sizeof(key.extra) == sizeof(record.physical_key) + sizeof(record.reserved2));
    std::memcpy(key.extra, &record.physical_key, sizeof(record.physical_key));
    return true;
  }
  efi::KeyData data{};
  if (efi::IsError(text_->ReadKeyStrokeEx(text_, &data))) return false;
  key.scan_code = data.key.scan_code;
  key.character = data.key.unicode_char;
  key.shift_state = data.key_state.shift_state;
  key.toggle_state = data.key_state.toggle_state;
  return true;
}

}  // namespace gui
