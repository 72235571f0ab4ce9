// The board's hardware modules in one driver: the monitor chip's registers, the sensors, the processor
// record and name, the DIMM records (from SMBIOS), the DRAM voltage and the overclocking registers. In this
// machine the chip is software (monitor_chip.h): its fans follow whatever curve the setup programs.
#include "refboard/hwmonitor/hw_monitor.h"

#include "frontend/board/fan_records.h"
#include "platform/hardware.h"
#include "refboard/common/board.h"
#include "refboard/common/modules.h"
#include "refboard/hwmonitor/smbios_dimms.h"

namespace board {
namespace {

// The board's fixed clocks: 100.0 MHz base clock times 36.
constexpr uint32_t kProcessorMhz = 3600, kBaseClockTenths = 1000, kRatioThousandths = 36000;
constexpr uint32_t kFallbackMemoryMhz = 2400;
constexpr uint64_t kDramMillivolts = 1200;
// This machine's processor generation: none of the tables that read the DRAM controller apply.
constexpr uint8_t kNoGeneration = 0;
constexpr uint32_t kBrandLeaf = 0x80000002, kBrandLeaves = 3, kBrandBytesPerLeaf = 16;

// The board's fan data in the setup's variables: the curve data (VentraConfig, the board's own) and the
// user's fan settings (Ventra), written when the machine has none yet.
constexpr char16_t kVentraName[] = u"Ventra", kVentraConfigName[] = u"VentraConfig";
constexpr efi::Guid kSetupGuid = efi::MakeGuid("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9");
constexpr uint32_t kVariableAttributes = 7;
void WriteWhenMissing(const char16_t* name, const uint8_t* data, uint64_t size) {
  uint64_t found = 0;
  if (platform::Runtime().GetVariable(name, &kSetupGuid, nullptr, &found, nullptr) == EFI_BUFFER_TOO_SMALL &&
      found == size)
    return;
  efi::Status s = platform::Runtime().SetVariable(name, &kSetupGuid, kVariableAttributes, size, data);
  Log("hwmonitor: %s written (status %llx)\n", name == kVentraName ? "Ventra" : "VentraConfig",
      (unsigned long long)s);
}

namespace fb = frontend::board;

// The user's fan settings as the setup saved them: "Ventra" and the board's curve data, read from NVRAM.
// Bytes past the fields are allowed; a short variable counts as missing.
constexpr size_t kStoredFanBytes = 256;
bool ReadStored(const char16_t* name, uint8_t (&out)[kStoredFanBytes], size_t minimum) {
  uint64_t size = sizeof out;
  efi::Status s = platform::Runtime().GetVariable(name, &kSetupGuid, nullptr, &size, out);
  return !efi::IsError(s) && size >= minimum;
}

MonitorChip g_chip;
DimmList g_dimms;
char g_brand[kBrandLeaves * kBrandBytesPerLeaf + 1];
efi::ProcessorNameRecord g_name_record{0, 0, g_brand};
efi::ProcessorInfoRecord g_processor{};

efi::Status Unsupported(efi::HwMonitorRegisterProtocol*) { return EFI_UNSUPPORTED; }
efi::Status ReadRegister(efi::HwMonitorRegisterProtocol*, uint8_t bank, uint8_t index, uint8_t* value) {
  if (!value) return EFI_INVALID_PARAMETER;
  *value = g_chip.Read(bank, index);
  return bank < MonitorChip::kBanks ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}
efi::Status WriteRegister(efi::HwMonitorRegisterProtocol*, uint8_t bank, uint8_t index, uint8_t value) {
  if (!g_chip.Write(bank, index, value)) return EFI_INVALID_PARAMETER;
  Log("hwmonitor: write bank %u 0x%02x = 0x%02x\n", bank, index, value);
  return EFI_SUCCESS;
}
efi::HwMonitorRegisterProtocol g_registers{
    .reserved0 = efi::kPublished<&Unsupported>,
    .reserved1 = efi::kPublished<&Unsupported>,
    .reserved2 = efi::kPublished<&Unsupported>,
    .reserved3 = efi::kPublished<&Unsupported>,
    .ReadRegister = efi::kPublished<&ReadRegister>,
    .WriteRegister = efi::kPublished<&WriteRegister>,
};

int32_t ReadTemperature(efi::SensorProtocol*, uint32_t id) { return g_chip.Temperature(id); }
int32_t ReadVoltage(efi::SensorProtocol*, uint32_t id) { return g_chip.Voltage(id); }
int32_t ReadFanSpeed(efi::SensorProtocol*, uint32_t id) { return g_chip.FanSpeed(id); }
efi::SensorProtocol g_sensors{
    .ReadTemperature = efi::kPublished<&ReadTemperature>,
    .ReadVoltage = efi::kPublished<&ReadVoltage>,
    .ReadFanSpeed = efi::kPublished<&ReadFanSpeed>,
};

efi::Status GetNameRecord(efi::ProcessorNameProtocol*, uint64_t, efi::ProcessorNameRecord** record) {
  if (!record) return EFI_INVALID_PARAMETER;
  *record = &g_name_record;
  return EFI_SUCCESS;
}
efi::ProcessorNameProtocol g_name{.GetRecord = efi::kPublished<&GetNameRecord>};

efi::Status GetDimm(uint32_t slot, efi::DimmRecord* record) {
  if (!record) return EFI_INVALID_PARAMETER;
  if (slot >= g_dimms.count) return EFI_NOT_FOUND;
  *record = g_dimms.dimms[slot];
  return EFI_SUCCESS;
}
efi::DimmInfoProtocol g_dimm_info{.GetDimm = efi::kPublished<&GetDimm>};

efi::Status ReadDramVoltage(uint64_t* millivolts) {
  if (!millivolts) return EFI_INVALID_PARAMETER;
  *millivolts = kDramMillivolts;
  return EFI_SUCCESS;
}
efi::VoltageProviderProtocol g_dram_voltage{.Read = efi::kPublished<&ReadDramVoltage>};

efi::Status OcUnsupported(efi::OcRegisterProtocol*) { return EFI_UNSUPPORTED; }
efi::Status ReadOcRegister(efi::OcRegisterProtocol*, uint32_t reg, uint8_t* value) {
  if (!value) return EFI_INVALID_PARAMETER;
  if (reg != efi::kOcGenerationRegister) return EFI_UNSUPPORTED;
  *value = kNoGeneration;
  return EFI_SUCCESS;
}
efi::OcRegisterProtocol g_oc{.reserved0 = efi::kPublished<&OcUnsupported>,
                             .ReadRegister = efi::kPublished<&ReadOcRegister>};

// The memory's stored overclocking profile: one, while the machine has modules. Applying an option index
// of the setup's list (the profile, then "Disabled") makes it the one in use, or none.
constexpr uint8_t kOneProfile = 1, kNoProfiles = 0, kProfileOption = 0;
uint8_t g_dram_profile = efi::kNoDramProfile;
efi::Status DramProfileState(efi::DramProfileProtocol*, uint8_t* state) {
  if (!state) return EFI_INVALID_PARAMETER;
  *state = g_dimms.count ? kOneProfile : kNoProfiles;
  return EFI_SUCCESS;
}
efi::Status ApplyDramProfile(efi::DramProfileProtocol*, uint8_t index) {
  g_dram_profile = index == kProfileOption && g_dimms.count ? kProfileOption : efi::kNoDramProfile;
  Log("hwmonitor: DRAM profile %s\n", g_dram_profile == kProfileOption ? "1 in use" : "off");
  return EFI_SUCCESS;
}
efi::Status CurrentDramProfile(efi::DramProfileProtocol*, uint8_t* index) {
  if (!index) return EFI_INVALID_PARAMETER;
  *index = g_dram_profile;
  return EFI_SUCCESS;
}
efi::DramProfileProtocol g_dram_profiles{.GetState = efi::kPublished<&DramProfileState>,
                                         .Apply = efi::kPublished<&ApplyDramProfile>,
                                         .GetCurrent = efi::kPublished<&CurrentDramProfile>,
                                         .name = u"DDR4-3200 CL16 1.35V"};

void ReadBrand() {
  size_t n = 0;
  for (uint32_t leaf = 0; leaf < kBrandLeaves; leaf++) {
    platform::CpuidResult r = platform::Hw().Cpuid(kBrandLeaf + leaf, 0);
    for (uint32_t word : {r.eax, r.ebx, r.ecx, r.edx})
      for (int byte = 0; byte < 4; byte++) g_brand[n++] = char(word >> (8 * byte));
  }
  g_brand[n] = 0;
  // The brand string is padded in front on some processors.
  size_t lead = 0;
  while (g_brand[lead] == ' ') lead++;
  for (size_t i = 0; lead && i + lead <= n; i++) g_brand[i] = g_brand[i + lead];
}

// The chip leaves reset on the board's standard curve; the fans then run the choice the user saved, built
// and programmed as the fan page applies it. Without sound stored settings the reset curve stays.
void ProgramStoredFans() {
  uint8_t ventra[kStoredFanBytes], config[kStoredFanBytes];
  fb::FanInputs in;
  if (ReadStored(kVentraName, ventra, fb::ventra::kSize) &&
      ReadStored(kVentraConfigName, config, fb::kVentraConfigSize)) {
    in.ventra = ventra;
    in.config = config;
  }
  fb::ReadFanCalibration(in);
  fb::FanTables tables = fb::PowerOnFanTables();
  if (!fb::BuildFanTables(in, tables)) {
    Log("hwmonitor: no usable stored fan settings; the fans keep the reset curve\n");
    return;
  }
  fb::ProgramFans(&g_registers, tables);
  const fb::FanCurve& manual = tables.live[1].curve(fb::FanCurveIndex::kManual);
  Log("hwmonitor: fans programmed from the stored settings: fan 1 profile %u, fan 2 profile %u "
      "(manual %u/%u %u/%u %u/%u)\n",
      unsigned(tables.live[0].profile), unsigned(tables.live[1].profile), unsigned(manual.t[1]),
      unsigned(manual.d[1]), unsigned(manual.t[2]), unsigned(manual.d[2]), unsigned(manual.t[3]),
      unsigned(manual.d[3]));
}

}  // namespace

MonitorChip& TheMonitorChip() { return g_chip; }

efi::Status StartHwMonitor(efi::Handle image, efi::SystemTable* table) {
  g_chip = MonitorChip();  // the chip as it leaves reset, in its machine's environment
  g_dram_profile = efi::kNoDramProfile;
  g_dimms = ParseSmbiosDimms(FindSmbiosStructures(table));
  // A machine whose table gives no speed runs its modules at the board's memory clock.
  for (size_t i = 0; i < g_dimms.count; i++)
    if (!g_dimms.dimms[i].clock_mhz) g_dimms.dimms[i].clock_mhz = kFallbackMemoryMhz;
  ReadBrand();
  WriteWhenMissing(kVentraConfigName, fb::kDefaultVentraConfig, fb::kVentraConfigSize);
  WriteWhenMissing(kVentraName, fb::kDefaultVentra, fb::ventra::kSize);
  ProgramStoredFans();
  uint64_t memory_mb = 0;
  for (size_t i = 0; i < g_dimms.count; i++) memory_mb += g_dimms.dimms[i].size_mb;
  g_processor = {
      kProcessorMhz, kBaseClockTenths, kRatioThousandths,
      g_dimms.count && g_dimms.dimms[0].clock_mhz ? uint32_t(g_dimms.dimms[0].clock_mhz) : kFallbackMemoryMhz,
      uint32_t(memory_mb)};
  struct Published {
    const efi::Guid* guid;
    void* interface;
  } published[] = {{&efi::kHwMonitorRegisterProtocolGuid, &g_registers},
                   {&efi::kSensorProtocolGuid, &g_sensors},
                   {&efi::kProcessorInfoProtocolGuid, &g_processor},
                   {&efi::kProcessorNameProtocolGuid, &g_name},
                   {&efi::kDimmInfoProtocolGuid, &g_dimm_info},
                   {&efi::kDramVoltageProtocolGuid, &g_dram_voltage},
                   {&efi::kOcRegisterProtocolGuid, &g_oc},
                   {&efi::kDramProfileProtocolGuid, &g_dram_profiles}};
  efi::Handle handle = nullptr;
  for (const Published& p : published) {
    efi::Status s =
        platform::Boot().InstallProtocolInterface(&handle, p.guid, efi::InterfaceType::Native, p.interface);
    if (efi::IsError(s)) {
      Log("hwmonitor: install failed (status %llx)\n", (unsigned long long)s);
      return s;
    }
  }
  Log("hwmonitor: installed, %u DIMMs, %llu MB\n", unsigned(g_dimms.count), (unsigned long long)memory_mb);
  return EFI_SUCCESS;
}

}  // namespace board
