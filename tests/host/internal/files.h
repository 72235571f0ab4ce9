// A volume as a device: Simple File System over a host::Volume, and the files opened on it.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "platform/uefi/file.h"
#include "tests/host/volume.h"

namespace host {

struct OpenFile;

struct Volume::Node {
  std::u16string name;
  bool folder = false;
  std::vector<uint8_t> data;
  std::vector<std::shared_ptr<Node>> children;
  Node* parent = nullptr;
  uint64_t attribute = 0;
  efi::Time created{}, modified{};

  Node* Child(std::u16string_view child_name) const;
};

struct VolumeDevice {
  efi::SimpleFileSystem protocol{};
  std::unique_ptr<Volume> volume;
  std::vector<uint8_t> path;
  std::map<efi::FileProtocol*, std::unique_ptr<OpenFile>> files;
  ~VolumeDevice();
};

// Case-insensitive comparison of names, as FAT does.
bool SameName(std::u16string_view a, std::u16string_view b);

}  // namespace host
