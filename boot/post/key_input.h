// Keys of the power-on phase: the board's key-code protocol on the console-input handle, else Simple Text
// Input Ex there, else the console's plain text input. Only the first key of a burst is acted on.
#pragma once
#include "platform/uefi/key_code.h"

namespace boot {

// The next key; EFI_NOT_READY when none is waiting (an empty record of the key-code protocol counts as
// none). The keys queued behind it are read and dropped.
efi::Status ReadPostKey(efi::KeyCodeRecord* key);

}  // namespace boot
