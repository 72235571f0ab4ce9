// EFI_ACPI_TABLE_PROTOCOL: installs and removes ACPI tables.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

struct AcpiTableProtocol {
  Function<Status(AcpiTableProtocol*, const void* table, uint64_t size, uint64_t* key)> InstallAcpiTable;
  Function<Status(AcpiTableProtocol*, uint64_t key)> UninstallAcpiTable;
};

inline constexpr Guid kAcpiTableProtocolGuid = MakeGuid("FFE06BDD-6107-46A6-7BB2-5A9C7EC5275C");

// EFI_ACPI_SDT_PROTOCOL, as far as the board uses it: walking the installed tables with their keys.
struct AcpiSdtProtocol {
  uint32_t acpi_version;
  Function<Status(uint64_t index, const void** table, uint32_t* version, uint64_t* key)> GetAcpiTable;
  Function<Status()> RegisterNotify, Open, OpenSdt, Close, GetChild, GetOption, SetOption, FindPath;
};
static_assert(offsetof(AcpiSdtProtocol, GetAcpiTable) == 8);
static_assert(sizeof(AcpiSdtProtocol) == 80);

inline constexpr Guid kAcpiSdtProtocolGuid = MakeGuid("EB97088E-CFDF-49C6-BE4B-D906A5B20E86");

}  // namespace efi
