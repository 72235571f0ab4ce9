// Interfaces of the board's hardware modules that the setup reads: the hardware monitor's register bank, the
// sensors, the processor record and the DIMM records. Only the members named here are used; the others
// belong to the board.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

// The monitor chip's banked registers. Members 0 to 3 and 6 onward are the board's own.
struct HwMonitorRegisterProtocol {
  using Unused = Function<Status(HwMonitorRegisterProtocol*)>;
  Unused reserved0, reserved1, reserved2, reserved3;
  Function<Status(HwMonitorRegisterProtocol*, uint8_t bank, uint8_t index, uint8_t* value)>
      ReadRegister;  // 4
  Function<Status(HwMonitorRegisterProtocol*, uint8_t bank, uint8_t index, uint8_t value)>
      WriteRegister;  // 5
};
static_assert(offsetof(HwMonitorRegisterProtocol, ReadRegister) == 4 * 8);
static_assert(offsetof(HwMonitorRegisterProtocol, WriteRegister) == 5 * 8);
inline constexpr Guid kHwMonitorRegisterProtocolGuid = MakeGuid("6903637D-EDB3-4B98-A0C3-D4AC7E878BC3");

// Readings by sensor id: tenths of a degree, millivolts, revolutions per minute.
struct SensorProtocol {
  Function<int32_t(SensorProtocol*, uint32_t sensor)> ReadTemperature;  // 0
  Function<int32_t(SensorProtocol*, uint32_t sensor)> ReadVoltage;      // 1
  Function<int32_t(SensorProtocol*, uint32_t sensor)> ReadFanSpeed;     // 2
};
static_assert(sizeof(SensorProtocol) == 24);
inline constexpr Guid kSensorProtocolGuid = MakeGuid("4F52A445-7682-45AB-CEB2-152E0C2DB4E6");

// The processor record is the interface itself.
struct ProcessorInfoRecord {
  uint32_t processor_mhz;
  uint32_t base_clock_tenths_mhz;
  uint32_t ratio_thousandths;
  uint32_t memory_mhz;
  uint32_t memory_mb;
};
static_assert(sizeof(ProcessorInfoRecord) == 20);
inline constexpr Guid kProcessorInfoProtocolGuid = MakeGuid("C95F8BD2-6C07-488D-95D3-603597ACFABF");

// A voltage provider: member 0 gives millivolts. The DRAM voltage is one of them.
struct VoltageProviderProtocol {
  Function<Status(uint64_t* millivolts)> Read;  // 0
};
inline constexpr Guid kDramVoltageProtocolGuid = MakeGuid("6895BF48-92A7-4AAE-BDC8-7E8B1231C4FF");

// The processor's name: member 0 hands out a record whose third field points to 8-bit text.
struct ProcessorNameRecord {
  uint64_t reserved0;
  uint64_t reserved1;
  const char* name;
};
static_assert(offsetof(ProcessorNameRecord, name) == 16);
struct ProcessorNameProtocol {
  Function<Status(ProcessorNameProtocol*, uint64_t reserved, ProcessorNameRecord** record)> GetRecord;  // 0
};
inline constexpr Guid kProcessorNameProtocolGuid = MakeGuid("F109F361-370C-4D9C-B1AB-7CA2D4C8B3FF");

// One DIMM slot: a UCS-2 module text, then size and clock 104 bytes in; 120 bytes in all.
inline constexpr size_t kDimmTextChars = 52;
struct DimmRecord {
  Char16 text[kDimmTextChars];
  uint64_t size_mb;
  uint64_t clock_mhz;
};
static_assert(offsetof(DimmRecord, size_mb) == 104);
static_assert(sizeof(DimmRecord) == 120);
struct DimmInfoProtocol {
  Function<Status(uint32_t slot, DimmRecord* record)> GetDimm;  // 0
};
inline constexpr Guid kDimmInfoProtocolGuid = MakeGuid("2B1A35EE-E799-40B4-A7BB-B3EA3535D1C7");

// The board's fan records for other modules: the interface is the two records in a row.
inline constexpr Guid kFanTableProtocolGuid = MakeGuid("668A01C6-3A88-4C0A-9152-A1B83FB84196");
// Installed with no interface when the user asks for every fan to be tuned: the board's tuning listens.
inline constexpr Guid kFanOptimizeSignalGuid = MakeGuid("11E1E16E-6536-45B2-B4BD-1BD92C0516DC");

}  // namespace efi

namespace efi {

// The overclocking registers: member 1 reads one (register 0x83B0 tells the processor generation).
struct OcRegisterProtocol {
  Function<Status(OcRegisterProtocol*)> reserved0;
  Function<Status(OcRegisterProtocol*, uint32_t reg, uint8_t* value)> ReadRegister;  // 1
};
static_assert(offsetof(OcRegisterProtocol, ReadRegister) == 8);
inline constexpr Guid kOcRegisterProtocolGuid = MakeGuid("9851740C-22E0-440D-9090-EF2D71C251C9");
inline constexpr uint32_t kOcGenerationRegister = 0x83B0;

inline constexpr Guid kSmbiosTableGuid = MakeGuid("EB9D2D31-2D88-11D3-9A16-0090273FC14D");
inline constexpr Guid kSmbios3TableGuid = MakeGuid("F2FD1544-9794-4A2C-992E-E5BBCF20E394");

}  // namespace efi

namespace efi {

// Where the chipset hangs: the fourth field points to a record whose byte 29 is the index of the PCIe bridge
// in front of it (0xFF: none).
struct BridgeLocationProtocol {
  void* reserved[3];
  const uint8_t* record;
};
static_assert(offsetof(BridgeLocationProtocol, record) == 24);
inline constexpr Guid kBridgeLocationProtocolGuid = MakeGuid("DB4A79AC-5BBB-4625-A69E-FEBF9D6D95EB");
inline constexpr size_t kBridgeIndexOffset = 29;
inline constexpr uint8_t kNoBridge = 0xFF;

// The memory module's stored overclocking profiles: which of the two it holds, applying one, which one is in
// use (kNoDramProfile for none), and the profile's name as a UCS-2 text held in the interface.
inline constexpr uint8_t kNoDramProfile = 0xFF;
struct DramProfileProtocol {
  Function<Status(DramProfileProtocol*, uint8_t* state)> GetState;    // 0
  Function<Status(DramProfileProtocol*, uint8_t index)> Apply;        // 1
  Function<Status(DramProfileProtocol*, uint8_t* index)> GetCurrent;  // 2
  const Char16* name;
};
static_assert(offsetof(DramProfileProtocol, name) == 24);
inline constexpr Guid kDramProfileProtocolGuid = MakeGuid("20E28787-DF32-4BDA-B7E7-CBBDA3371EF8");

}  // namespace efi
