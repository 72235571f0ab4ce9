// A small UEFI stand-in for the engine's tests: pool accounting, handles and protocols, variables, a status
// code sink that keeps the debug log, HII String/Database/Font over real string packages, and firmware
// volumes with sections. It keeps the rules the engine relies on and fails on demand.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/uefi/firmware_volume.h"
#include "platform/uefi/hii.h"
#include "platform/uefi/loaded_image.h"
#include "platform/uefi/simple_text.h"
#include "platform/uefi/status_code.h"
#include "platform/uefi/system_table.h"

namespace fake {

struct Handle {
  std::vector<std::pair<efi::Guid, void*>> protocols;
};

struct StringPackage {
  std::string language;
  std::map<uint16_t, std::u16string> strings;
};
struct PackageList {
  std::vector<StringPackage> packages;  // in package order
};

struct Section {
  uint8_t type;
  std::vector<uint8_t> data;
};

struct Uefi {
  efi::SystemTable table{};
  efi::BootServices boot{};
  efi::RuntimeServices runtime{};
  // Pool accounting.
  std::map<void*, size_t> live;
  size_t allocations = 0;
  long fail_allocation_at = -1;  // the n-th allocation from now fails
  // Handles and protocols, in creation order.
  std::vector<Handle*> handles;
  // Variables by (name, GUID).
  struct Variable {
    uint32_t attributes;
    std::vector<uint8_t> data;
  };
  std::map<std::pair<std::u16string, std::string>, Variable> variables;
  // The debug log: every string-data debug code.
  std::vector<std::string> log;
  efi::StatusCodeProtocol status_code{};
  bool status_code_installed = true;
  // HII.
  std::map<void*, PackageList> hii;
  bool reserve_new_ids = true;  // NewString takes the new id in every language of the list
  efi::HiiString hii_string{};
  efi::HiiDatabase hii_database{};
  efi::HiiFont hii_font{};
  efi::HiiConfigRouting hii_routing{};
  // The text console: what was asked of it, one entry per call ("A<attr>", "C<col>,<row>", "S<text>", "X").
  efi::SimpleTextOutput con_out{};
  efi::SimpleTextOutputMode con_out_mode{};
  std::vector<std::string> console;
  // Firmware volume files: file GUID -> sections.
  std::map<std::string, std::vector<Section>> files;
  efi::FirmwareVolume2 volume{};

  Handle* NewHandle();
  void Install(Handle* handle, const efi::Guid& guid, void* interface);
  bool HasProtocol(const efi::Guid& guid) const;
  size_t CountProtocol(const efi::Guid& guid) const;
};

// Starts a fresh stand-in and binds the platform and the engine to it.
Uefi& Reset();
Uefi& Get();
// Frees everything the stand-in owns (call at the end of a test, after the code under test released).
void TearDown();

std::string GuidKey(const efi::Guid& guid);
// Parses a package list of string packages (the program's resource format) into the stand-in's form.
PackageList ParseStringPackages(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const char* path);

// An image on a volume: Loaded Image with a firmware-file path, Firmware Volume 2 on its device handle and,
// when given, the HII package list of its resource.
struct Image {
  efi::Handle image;
  efi::LoadedImage loaded;
  efi::FirmwareFileDevicePath path[2];
};
Image* MakeImage(const efi::Guid& file, const std::vector<uint8_t>* package_list);

}  // namespace fake
