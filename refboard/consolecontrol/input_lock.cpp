#include "refboard/consolecontrol/input_lock.h"

namespace board {
namespace {

// The length of a text of at most limit characters; limit + 1 when it is longer.
size_t BoundedLength(const char16_t* text, size_t limit) {
  size_t n = 0;
  while (n <= limit && text[n]) n++;
  return n;
}

}  // namespace

efi::Status InputLock::Toggle(const char16_t* password) {
  if (!password) return EFI_INVALID_PARAMETER;
  size_t length = BoundedLength(password, kMaxPasswordLength);
  if (length == 0 || length > kMaxPasswordLength) return EFI_INVALID_PARAMETER;
  if (!locked_) {
    for (size_t i = 0; i <= length; i++) password_[i] = password[i];
    locked_ = true;
    return EFI_SUCCESS;
  }
  // Compared in full, so that the time taken does not tell how much of it matched.
  char16_t difference = 0;
  for (size_t i = 0; i <= kMaxPasswordLength; i++)
    difference |= char16_t(password_[i] ^ (i <= length ? password[i] : 0));
  if (difference != 0) return EFI_ACCESS_DENIED;
  Wipe();
  locked_ = false;
  return EFI_SUCCESS;
}

void InputLock::Wipe() {
  volatile char16_t* p = password_;
  for (size_t i = 0; i <= kMaxPasswordLength; i++) p[i] = 0;
}

}  // namespace board
