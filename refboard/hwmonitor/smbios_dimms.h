// The memory devices of the machine's SMBIOS table (structure type 17) as the board's DIMM records.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/uefi/board_hardware.h"

namespace board {

inline constexpr size_t kMaxDimms = 8;

struct DimmList {
  size_t count = 0;
  efi::DimmRecord dimms[kMaxDimms] = {};
};

// Parses a structure table (the bytes the entry point names); populated devices only, in table order.
DimmList ParseSmbiosDimms(std::span<const uint8_t> table);

// The structure table of the system table's SMBIOS entry point (3.0 first); empty when there is none.
std::span<const uint8_t> FindSmbiosStructures(const efi::SystemTable* table);

}  // namespace board
