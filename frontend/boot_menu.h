// The boot menu at power-on: when the boot-menu key brought the user into setup, a list of every boot item
// in boot order and "Enter Setup" comes first. The item chosen boots at once (the boot-popup hook); "Enter
// Setup", or a boot that returns, goes on into the setup session.
#pragma once
#include <cstdint>

#include "platform/uefi/base.h"
#include "platform/uefi/hii.h"
#include "textui/list_popup.h"

namespace frontend {

// The pick-one list the menus are shown in (the front end's selection list; the driver binds it). Without
// one the menus show nothing and count as left without a choice.
using SelectFromList = efi::Status (*)(efi::HiiHandle package, uint16_t title, uint16_t subtitle,
                                       textui::ListItem* items, uint16_t count, uint16_t* index);
void BindSelectFromList(SelectFromList list);

void RunPostBootMenu();
// Shows the list; EFI_SUCCESS with a choice (the boot selection or the setup request set), the list's
// error otherwise (the boot selection is then 0).
efi::Status BuildBootMenuList();

// The built-in shell from the firmware volumes, else "shell.efi" from a file system.
void LaunchShell();

}  // namespace frontend
