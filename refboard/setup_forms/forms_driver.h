// The reference board's setup forms driver: its form set, its variables and the Config Access that serves
// them.
//
// On a handle of its own it installs a device path and the HII Config Access protocol, then registers the
// package list that tools/forms.py built from refboard/setup/forms.yaml. Buffer stores are served through
// configuration strings: the NVRAM ones from their variables, the monitor readings and the action selector
// from memory. Every callback is logged on the debug console with the "board-forms: " prefix.
#pragma once
#include "platform/uefi/hii.h"

namespace board_forms {

// Creates the missing variables, publishes the protocols and registers `package_list`.
efi::Status Start(const efi::HiiPackageListHeader* package_list);

// The HII handle of the registered package list (null before Start).
efi::HiiHandle PackageHandle();
// The Config Access protocol that Start published (for tests that play the browser).
const efi::HiiConfigAccess* ConfigAccess();
// Undoes Start: removes the package list and the protocols.
void Stop();

}  // namespace board_forms
