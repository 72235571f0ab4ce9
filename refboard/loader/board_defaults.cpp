#include "refboard/loader/board_defaults.h"

#include <cstring>
#include <vector>

#include "platform/system.h"
#include "platform/uefi/acpi_table.h"
#include "refboard/common/board.h"

namespace board {
namespace {

using platform::Runtime;

constexpr uint32_t kStoredAttributes = efi::variable_attribute::kNonVolatile |
                                       efi::variable_attribute::kBootServiceAccess |
                                       efi::variable_attribute::kRuntimeAccess;
constexpr efi::Guid kBoardSwitchesGuid = efi::MakeGuid("0024FD50-3BC1-436C-BDDD-2C92515C1285");
constexpr size_t kBoardSwitchesSize = 29, kHintLineByte = 7;
constexpr uint8_t kShown = 1;
constexpr char kBgrtSignature[4] = {'B', 'G', 'R', 'T'};
constexpr uint64_t kMostTables = 256;
constexpr uint16_t kBoardTimeoutSeconds = 3;

// True when it wrote the record (it was missing).
bool WriteWhenMissing(const char16_t* name, const char* label, const efi::Guid& guid,
                      const std::vector<uint8_t>& bytes) {
  uint64_t size = 0;
  if (Runtime().GetVariable(name, &guid, nullptr, &size, nullptr) == EFI_BUFFER_TOO_SMALL) return false;
  efi::Status s = Runtime().SetVariable(name, &guid, kStoredAttributes, bytes.size(), bytes.data());
  Log("loader: board default %s written (status %llx)\n", label, (unsigned long long)s);
  return !efi::IsError(s);
}

}  // namespace

void WriteBoardDefaults() {
  // The password record is the setup's own: its first boot writes it whole with the forms' defaults (the
  // scaled logo among them), and a record written here would hide that first boot from it.
  std::vector<uint8_t> switches(kBoardSwitchesSize, 0);
  switches[kHintLineByte] = kShown;
  bool first_power_on =
      WriteWhenMissing(u"SIBoardItemControl", "SIBoardItemControl", kBoardSwitchesGuid, switches);
  // The stock firmware leaves a time-out of 0 (no wait); on the store's first power-on the board puts its own
  // in, so that the logo and the hot keys have their moment. A time-out the user set later stays.
  uint16_t timeout = 0;
  uint64_t size = sizeof(timeout);
  bool stock =
      efi::IsError(Runtime().GetVariable(u"Timeout", &efi::kGlobalVariableGuid, nullptr, &size, &timeout)) ||
      timeout == 0;
  if (first_power_on && stock) {
    timeout = kBoardTimeoutSeconds;
    efi::Status s = Runtime().SetVariable(u"Timeout", &efi::kGlobalVariableGuid, kStoredAttributes,
                                          sizeof(timeout), &timeout);
    Log("loader: board time-out of %u s written (status %llx)\n", timeout, (unsigned long long)s);
  }
}

void RemoveStockBgrt() {
  auto* sdt = LocateProtocol<efi::AcpiSdtProtocol>(efi::kAcpiSdtProtocolGuid);
  auto* tables = LocateProtocol<efi::AcpiTableProtocol>(efi::kAcpiTableProtocolGuid);
  if (!sdt || !tables) return Log("loader: no ACPI table services\n");
  int removed = 0;
  // Removing a table moves the later ones down: look at the same index again.
  for (uint64_t index = 0; index < kMostTables;) {
    const void* table = nullptr;
    uint32_t version = 0;
    uint64_t key = 0;
    if (efi::IsError(sdt->GetAcpiTable(index, &table, &version, &key)) || !table) break;
    if (std::memcmp(table, kBgrtSignature, sizeof(kBgrtSignature)) == 0 &&
        !efi::IsError(tables->UninstallAcpiTable(tables, key))) {
      removed++;
      continue;
    }
    index++;
  }
  Log("loader: removed %d stock BGRT\n", removed);
}

}  // namespace board
