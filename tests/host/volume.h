// An in-memory FAT-like volume behind Simple File System: folders, case-insensitive names, a capacity, a
// read-only switch and write failures on demand. Tests reach its files directly with UTF-8 paths
// ("\\EFI\\BOOT\\BOOTX64.EFI"); the driver reaches them through the protocol.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uefi/base.h"

namespace host {

struct VolumeOptions {
  std::string label = "USBSTICK";
  // The handle's device path; empty: a USB stick on the next free port (UsbStickPath).
  std::vector<uint8_t> device_path;
  bool read_only = false;
  uint64_t capacity = 64ull << 20;  // bytes of file data the volume holds
  uint32_t block_size = 512;
};

class Volume {
 public:
  struct Node;
  explicit Volume(VolumeOptions options);
  ~Volume();

  efi::Handle handle() const { return handle_; }
  const VolumeOptions& options() const { return options_; }

  // Test access; folders on the way are created. Returns false on a clash (a file where a folder is needed).
  bool WriteFile(const std::string& path, const std::vector<uint8_t>& data);
  bool WriteText(const std::string& path, const std::string& text);
  bool MakeFolder(const std::string& path);
  std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) const;
  bool Exists(const std::string& path) const;
  bool Remove(const std::string& path);
  // Names in a folder, as stored (original case).
  std::vector<std::string> List(const std::string& folder) const;
  uint64_t used() const;

  void set_read_only(bool read_only) { options_.read_only = read_only; }
  // The next `count` writes (Write, Create, Delete, SetInfo, Flush) after `after` successful ones fail with
  // EFI_DEVICE_ERROR.
  void FailFileWrites(size_t after = 0, size_t count = SIZE_MAX);
  void StopFailingFileWrites();
  size_t open_files() const { return open_files_; }

  // Internal: the file system and its nodes.
  const std::shared_ptr<Node>& root() { return root_; }
  Node* Find(const std::u16string& path, bool parent_only = false);
  // Whether a write may go ahead; counts it. Returns the status to report.
  efi::Status CheckWrite();
  void set_handle(efi::Handle handle) { handle_ = handle; }
  void FileOpened() { ++open_files_; }
  void FileClosed() { --open_files_; }

 private:
  VolumeOptions options_;
  efi::Handle handle_ = nullptr;
  std::shared_ptr<Node> root_;
  size_t writes_ = 0, fail_after_ = 0, fail_count_ = 0;
  size_t open_files_ = 0;
};

}  // namespace host
