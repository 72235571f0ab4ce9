// The flashing utility's roads into the check-confirm-flash routine: a file chosen on a volume, and the
// capsule of the flash-update boot mode.
#pragma once
#include "update/bios_flash.h"
#include "update/file_systems.h"

namespace update {

inline constexpr size_t kFlashPathLength = 350;
inline constexpr size_t kFolderLineLength = 160;

// What the flash page shows: the volumes, the current folder and its listing. The listing is the one the
// user chose from, so an index always means an entry of it.
struct FlashFolder {
  FileSystemList volumes;
  char16_t path[kFlashPathLength] = u"fs0:\\";
  FolderListing listing;
  // The chooser's lines for the listing, one per entry.
  GrowingList<char16_t[kFolderLineLength]> lines;
  GrowingList<const char16_t*> line_pointers;
  // The file being flashed: kept here, since a successful flash resets without returning.
  net::OwnedBytes image;
};

// ListFlashFolder: the current folder's directories and BIOS files; false when it cannot be listed.
bool ListFlashFolder(FlashFolder& folder);

// SelectFlashFile: entry `index` of the listing shown. ".." and folders move and list again; a file is read
// after "Do you want to read this file?" and goes through the check and flash. An index outside the listing
// does nothing. EFI_LOAD_ERROR when the file cannot be opened or read.
efi::Status SelectFlashFile(FlashFolder& folder, int64_t index, FlashFrontEnd& front_end);

// FlashFromCapsule: in the flash-update boot mode, flashes the capsule the earlier boot phase left, with no
// question. Returns when there is nothing to do or it failed (after "Update failed!"); a flash resets.
void FlashFromCapsule(FlashFrontEnd& front_end);

}  // namespace update
