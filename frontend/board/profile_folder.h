// The folders of a USB drive as the O.C. profile page walks them: the path shown ("fs0:\PROFILES\"), the
// entries of the folder it names (its folders but ".", and the files whose names contain ".cmo" or ".CMO"),
// and their lines on the page.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/uefi/file.h"

namespace frontend::board {

struct FolderEntry {
  std::u16string name;
  bool folder = false;
  uint64_t size = 0;
  efi::Time modified{};
};

// A folder on the drive: the volume's name ("fs0:\") and the folder names below its root.
class ProfileFolder {
 public:
  // The longest path the page handles, as it shows it.
  static constexpr size_t kMaxPathChars = 350;

  void SetVolume(std::u16string volume) {
    volume_ = std::move(volume);
    folders_.clear();
  }
  // Into a folder of this one; false (and nothing changes) when the path would grow past its bound or the
  // name is not a plain folder name.
  bool Enter(const std::u16string& name);
  // One level up; the volume's root stays where it is.
  void Up() {
    if (!folders_.empty()) folders_.pop_back();
  }
  bool at_root() const { return folders_.empty(); }
  // "fs0:\PROFILES\", and the same without the volume ("PROFILES\", empty at the root) for opening it from
  // the root.
  std::u16string Path() const { return volume_ + Relative(); }
  std::u16string Relative() const;
  const std::u16string& volume() const { return volume_; }

 private:
  std::u16string volume_;
  std::vector<std::u16string> folders_;
};

// Reads the entries of an open folder in the drive's order. False when it cannot be read through to its end
// (the caller then keeps what it showed); a record that does not hold together ends the listing as a
// failure.
bool ListProfileFolder(efi::FileProtocol* folder, std::vector<FolderEntry>* out);
// "MM/DD/YYYY hh:mm" then "<DIR>" and the name for a folder, or the size in bytes and the name for a file.
std::u16string FolderLine(const FolderEntry& entry);

}  // namespace frontend::board
