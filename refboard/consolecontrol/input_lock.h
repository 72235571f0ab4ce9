// The console-input lock: one password locks the console's input and the same password opens it again.
// Free of firmware calls.
#pragma once
#include <cstddef>

#include "platform/uefi/base.h"

namespace board {

class InputLock {
 public:
  static constexpr size_t kMaxPasswordLength = 63;

  ~InputLock() { Wipe(); }
  bool locked() const { return locked_; }
  // Locks with `password` when open; opens when locked and `password` is the one it was locked with
  // (EFI_ACCESS_DENIED otherwise). A null, empty or overlong password is EFI_INVALID_PARAMETER.
  efi::Status Toggle(const char16_t* password);

 private:
  void Wipe();

  bool locked_ = false;
  char16_t password_[kMaxPasswordLength + 1] = {};
};

}  // namespace board
