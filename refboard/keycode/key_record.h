// Key records of the key-code protocol, made from Simple Text Input Ex keys. Free of firmware calls.
#pragma once
#include "platform/uefi/key_code.h"

namespace board {

// The first 12 bytes carry the key and its state as Text Input Ex gave them; the keyboard's physical key is
// not known over that protocol and reads 0.
efi::KeyCodeRecord MakeKeyRecord(const efi::KeyData& key);

}  // namespace board
