// The USB drives that the board features write to (screenshots, profiles). The file layer that lists and
// opens volumes sits above the front end, so the driver binds it here.
#pragma once
#include <cstddef>

#include "platform/uefi/file.h"

namespace frontend::board {

struct BoardVolumes {
  // Lists the volumes afresh and opens the root folder of the USB volume with that ordinal (from 0), giving
  // its name ("fs3:\"); null when there is no such volume. The caller closes the folder.
  efi::FileProtocol* (*open_usb_root)(size_t usb_ordinal, char16_t* name, size_t name_chars) = nullptr;
};
void BindBoardVolumes(const BoardVolumes& volumes);
const BoardVolumes& Volumes();

// The most USB drives a choice lists.
inline constexpr size_t kMaxUsbDrives = 16;
inline constexpr size_t kDriveLabelChars = 64;
// The USB drives as the user chooses among them: "fs<ordinal>:\ [USB <MiB> MB]" (numbered from 0 in their
// order, whatever their volume index), or the drive's own volume name when its size cannot be read. Returns
// the number of drives; `labels` holds kMaxUsbDrives rows of kDriveLabelChars characters.
size_t ListUsbDrives(char16_t (*labels)[kDriveLabelChars]);

}  // namespace frontend::board
