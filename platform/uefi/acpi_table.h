// EFI_ACPI_TABLE_PROTOCOL: installs and removes ACPI tables.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

struct AcpiTableProtocol {
  Function<Status(AcpiTableProtocol*, const void* table, uint64_t size, uint64_t* key)> InstallAcpiTable;
  Function<Status(AcpiTableProtocol*, uint64_t key)> UninstallAcpiTable;
};

inline constexpr Guid kAcpiTableProtocolGuid = MakeGuid("FFE06BDD-6107-46A6-7BB2-5A9C7EC5275C");

}  // namespace efi
