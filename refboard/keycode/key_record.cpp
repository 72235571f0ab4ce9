#include "refboard/keycode/key_record.h"

namespace board {

efi::KeyCodeRecord MakeKeyRecord(const efi::KeyData& key) {
  efi::KeyCodeRecord record{};
  record.key = key.key;
  record.shift_state = key.key_state.shift_state;
  record.toggle_state = key.key_state.toggle_state;
  return record;
}

}  // namespace board
