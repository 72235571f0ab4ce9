// NVRAM access of the boot flow: variables read into owned pool buffers, writes that skip an equal value,
// and the setup variables that the flow addresses by their id in the variable table.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "boot/options/load_option.h"
#include "engine/core/pool.h"
#include "platform/byte_reader.h"
#include "platform/uefi/base.h"

namespace boot {

inline constexpr uint8_t kBbsSubtype = 0x01;
inline constexpr size_t kOptionNameChars = 11;  // "Driver####" and its terminator

struct OwnedVariable {
  engine::PoolPtr<uint8_t> data;  // null when the variable is missing or unreadable
  size_t size = 0;
  std::span<const uint8_t> bytes() const { return {data.get(), data ? size : 0}; }
};

OwnedVariable ReadVariable(const efi::Char16* name, const efi::Guid& guid, uint32_t* attributes = nullptr);

// The stored BootOrder, each number once in the order of its first appearance; empty when it is missing,
// unreadable or no memory is left.
struct StoredOrder {
  engine::PoolPtr<uint16_t> numbers;
  size_t count = 0;
  bool read = false;  // the variable was there, even empty
};
StoredOrder ReadBootOrder();
// The variable's first four bytes, or `fallback` when it is missing or shorter.
uint32_t ReadU32Variable(const efi::Char16* name, const efi::Guid& guid, uint32_t fallback);
efi::Status WriteVariable(const efi::Char16* name, const efi::Guid& guid, uint32_t attributes,
                          const void* data, size_t size);
// Skips the write when the stored value is already the same (size 0 deletes).
efi::Status WriteVariableIfChanged(const efi::Char16* name, const efi::Guid& guid, uint32_t attributes,
                                   const void* data, size_t size);
efi::Status DeleteVariable(const efi::Char16* name, const efi::Guid& guid);

// "Boot%04X" / "Driver%04X" / "Key%04X".
void OptionVariableName(OptionKind kind, uint16_t number, efi::Char16* name);

// The setup variables with a fixed role: the flow names them by id. Their name and GUID come from the
// variable table when the setup data is mapped, else from the standard variable of that role.
namespace setup_variable {
inline constexpr uint32_t kTimeout = 2, kPasswords = 5, kBootOrder = 7, kLegacyDevOrder = 8,
                          kDriverOrder = 23;
}
OwnedVariable ReadSetupVariable(uint32_t id);
efi::Status WriteSetupVariable(uint32_t id, const void* data, size_t size);
// Refreshes the cached copy after the variable was written directly.
void ReloadSetupVariable(uint32_t id);

}  // namespace boot
