// The setup core's two plain boot menus over the boot-now list: a popup through the post interface, and a
// "BBS MENU" window drawn straight on the text screen for a console without the dialogs. The graphical
// boot menu of the front end is the one that a boot opens; these stand behind the boot-menu hook.
#pragma once
#include <cstdint>

#include "platform/uefi/base.h"

namespace boot {

// The boot list items and "Enter Setup" in a popup. Esc runs the before-boot hook and keeps item 0; a failed
// popup keeps item 0; "Enter Setup" requests setup. The pending and stored boot flows start again at 0.
efi::Status ShowBbsPopup();
uint64_t ShowBbsPopupHook(void* object, uint64_t value);

// The window lists the boot-now list (PrepareBootMenuList), eight items at a time; Enter takes the
// highlighted item as the boot menu's choice, Esc takes item 0 and runs the before-boot hook.
void ShowTextBbsMenu();
uint64_t ShowTextBbsMenuHook(void* object, uint64_t value);

}  // namespace boot
