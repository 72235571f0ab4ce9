// The power-on and setup-entry passwords of the "OrlZulSetup" record: the text prompt, the check against
// both fields, and the access level that the rest of the system consults.
#pragma once
#include <cstddef>
#include <cstdint>

#include "boot/context.h"
#include "platform/uefi/base.h"

namespace boot {

// The record: user password (a 40-byte sealed field of at most 20 characters), administrator password (40),
// quiet-boot byte. The fields hold salted hashes, never the passwords (engine/vars/password_field.h).
namespace password_record {
inline constexpr size_t kSize = 81, kPasswordChars = 20, kFieldSize = 40, kUserOffset = 0, kAdminOffset = 40,
                        kQuietBootOffset = 80;
}
namespace password_installed {
inline constexpr uint32_t kUser = 0x01, kAdministrator = 0x02;
}

uint32_t GetPasswordInstalledFlags();
// AccessLevel := level; a granted level is also written to "SystemAccess" (1 for the user level, else 0).
efi::Status SetSystemAccess(AccessLevel level);

// The level that a typed password grants against the record (before the installed flags are applied): the
// typed text, its letters folded to upper case, checked against each field's hash.
AccessLevel MatchPassword(const efi::Char16* typed, const uint8_t* record, size_t record_size);

// Hook 2: asks the user password at power-on when one is installed; three failures halt the machine.
bool CheckPostPassword();
uint64_t CheckPostPasswordHook(void* object, uint64_t value);
// Hook 3: asks the administrator password at the first setup entry unless a power-on login stands.
void CheckSetupEntryPassword();
uint64_t CheckSetupEntryPasswordHook(void* object, uint64_t value);

// The text prompt; the granted level, None when every try failed. `attempts` counts down.
// The prompt's mode, as another module's override gets it (our own text prompt does not use it).
enum class PasswordPromptMode : uint32_t { PowerOn = 0, SetupEntry = 1 };
AccessLevel PromptBootPassword(uint32_t mode, uint32_t* attempts);

inline constexpr efi::Guid kSystemAccessGuid = efi::MakeGuid("E770BB69-BCB4-4D04-9E97-23FF9456FEAC");

}  // namespace boot
