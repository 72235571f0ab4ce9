// Boot#### load options and BootOrder, as the loader reads and trims them. Free of firmware calls.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/uefi/base.h"

namespace board {

struct LoadOption {
  uint32_t attributes = 0;
  std::u16string description;
  std::span<const uint8_t> file_path;  // the device path list, inside the option's bytes
};

// False when the bytes are not a whole load option (short, unterminated description, path past the end).
bool ParseLoadOption(std::span<const uint8_t> bytes, LoadOption& option);

// True when a node of the device path (up to its end node) names the firmware file `file`.
bool PathNamesFirmwareFile(std::span<const uint8_t> path, const efi::Guid& file);

// The stock firmware's own menu application is started from a firmware file of this name.
inline constexpr efi::Guid kStockMenuFileGuid = efi::MakeGuid("462CAA21-7614-4503-836E-8AB6F4662331");
bool IsStockMenuOption(std::span<const uint8_t> option_bytes);

// BootOrder from its variable bytes (an odd trailing byte is dropped) and back.
std::vector<uint16_t> DecodeBootOrder(std::span<const uint8_t> bytes);
std::vector<uint8_t> EncodeBootOrder(std::span<const uint16_t> order);

// The bytes of a device path up to its end node (a path without one ends at the first malformed node).
std::vector<uint8_t> DevicePathWithoutEnd(const uint8_t* path);
// An active load option that starts `file` on the volume of `volume_path` (given without its end node),
// with the load options as UCS-2 text and its terminator.
std::vector<uint8_t> EncodeFileLoadOption(std::u16string_view description,
                                          std::span<const uint8_t> volume_path, std::u16string_view file,
                                          std::u16string_view load_options);
// The order with `front` first and every other number after it, in its old order. Front entries that the
// order holds already come first in the order they have there (a user may have swapped them), then the rest.
std::vector<uint16_t> PutInFront(std::span<const uint16_t> order, std::span<const uint16_t> front);
// "Boot0001" and the like.
std::u16string BootOptionName(uint16_t number);

}  // namespace board
