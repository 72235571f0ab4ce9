#include "frontend/board/fan_model.h"

#include <cstring>

#include "frontend/board/board_variables.h"
#include "frontend/board/fan_records.h"
#include "frontend/board/fan_registers.h"
#include "platform/hardware.h"
#include "platform/system.h"
#include "platform/uefi/board_hardware.h"
#include "platform/uefi/board_setup.h"

namespace frontend::board {
namespace {

constexpr uint32_t kManualTopTemperature = 75;

// The board's fan-mode bits of fan 15.
constexpr uint64_t kFanModeRegister = 0xFEC30000, kFanModeRegister2 = 0xFEC30008;
constexpr uint32_t kFanModeBit = 1u << 3;

FanTables g_tables = PowerOnFanTables();

int FanSlot(uint32_t fan_id) { return fan_id == kCpuFanId ? 0 : fan_id == kChassisFanId ? 1 : -1; }

void InstallFanTable() {
  efi::Handle handle = nullptr;  // a new handle at every build: the board's readers watch for it
  efi::Ignore(platform::Boot().InstallProtocolInterface(&handle, &efi::kFanTableProtocolGuid,
                                                        efi::InterfaceType::Native, g_tables.live));
}

uint8_t Low(uint32_t value) { return uint8_t(value & 0xFF); }

}  // namespace

FanCurveSet* LiveFanRecords() { return g_tables.live; }

FanCurveSet* LiveFanRecord(uint32_t fan_id) {
  int slot = FanSlot(fan_id);
  return slot < 0 ? nullptr : &g_tables.live[slot];
}

FanCurveSet* FanTemplate(uint32_t fan_id, uint32_t mode) {
  int slot = FanSlot(fan_id);
  return slot < 0 || mode > 1 ? nullptr : &g_tables.templates[slot][mode];
}

void ResetFanModel() { g_tables = PowerOnFanTables(); }

void BuildFanTable() {
  FanInputs in;
  ReadFanCalibration(in);
  CachedVariable ventra_var = FindCachedVariable(u"Ventra", kSetupVariableGuid);
  CachedVariable config_var = FindCachedVariable(u"VentraConfig", kSetupVariableGuid);
  if (ventra_var.Holds(ventra::kSize) && config_var.Holds(kVentraConfigSize)) {
    // Damaged bytes count as missing: the setup's copies take the board's defaults, so that the curves drawn
    // are the ones the fans run, and what the page applies and a save stores builds on sound bytes.
    if (!FanBytesAreSound(ventra_var.data, nullptr))
      std::memcpy(ventra_var.data, kDefaultVentra, ventra::kSize);
    if (!FanBytesAreSound(nullptr, config_var.data))
      std::memcpy(config_var.data, kDefaultVentraConfig, kVentraConfigSize);
    in.ventra = ventra_var.data;
    in.config = config_var.data;
    BuildFanTables(in, g_tables);
  }
  InstallFanTable();
}

void SelectFanTemplate(uint32_t fan_id, uint32_t mode) {
  int slot = FanSlot(fan_id);
  if (slot < 0) return;
  uint32_t chosen = mode == kFanMode1 ? 1 : 0;
  if (fan_id == kChassisFanId) {
    platform::Hardware& hw = platform::Hw();
    if (chosen) {
      hw.Write32(kFanModeRegister, hw.Read32(kFanModeRegister) | kFanModeBit);
      hw.Write32(kFanModeRegister2, hw.Read32(kFanModeRegister2) & ~kFanModeBit);
    } else {
      hw.Write32(kFanModeRegister, hw.Read32(kFanModeRegister) & ~kFanModeBit);
    }
  }
  g_tables.live[slot] = g_tables.templates[slot][chosen];
}

void ApplyFanMode(uint32_t fan_id, FanProfile profile, const uint32_t points[2 * kCurvePoints], uint32_t mode,
                  uint8_t fan_off) {
  int slot = FanSlot(fan_id);
  efi::HwMonitorRegisterProtocol* monitor = nullptr;
  if (efi::IsError(platform::Boot().LocateProtocol(&efi::kHwMonitorRegisterProtocolGuid, nullptr,
                                                   reinterpret_cast<void**>(&monitor))))
    monitor = nullptr;
  // Outside a setup session there is no working copy to keep the choice in: nothing changes.
  void* board_setup = nullptr;
  if (efi::IsError(platform::Boot().LocateProtocol(&efi::kBoardSetupInterfaceGuid, nullptr, &board_setup)))
    return;
  CachedVariable ventra_var = FindCachedVariable(u"Ventra", kSetupVariableGuid);
  if (slot < 0 || !ventra_var.Holds(ventra::kSize)) return;
  uint8_t* v = ventra_var.data + slot * ventra::kFanStride;
  // The CPU fan's one mode is applied as mode 0, and that template then says so.
  if (fan_id == kCpuFanId && mode == kFanModeFixed) g_tables.templates[0][0].mode = kFanMode0;
  uint32_t m = AppliedMode(fan_id, mode) == kFanMode1 ? 1 : 0;
  FanCurveSet& t = g_tables.templates[slot][m];
  FanCurveSet& live = g_tables.live[slot];
  if (profile != FanProfile::kFullSpeed)
    v[ventra::kMode] = m ? ventra::kMode1Template : ventra::kMode0Template;
  live.profile = uint32_t(profile);
  if (profile == FanProfile::kManual) {
    FanCurve curve;
    for (size_t i = 0; i < kCurvePoints; i++) {
      curve.t[i] = points[i];
      curve.d[i] = points[kCurvePoints + i];
    }
    t.curve(FanCurveIndex::kManual) = curve;
    live.curve(FanCurveIndex::kManual) = curve;
    v[ventra::kProfile] = uint8_t(FanProfile::kManual);
    v[ventra::kManualT1 + m] = Low(curve.t[1]);
    v[ventra::kManualT2 + m] = Low(curve.t[2]);
    v[ventra::kManualT3] =
        curve.t[3] > kManualTopTemperature ? uint8_t(kManualTopTemperature) : Low(curve.t[3]);
    uint32_t d1 = curve.d[1] > live.min_duty ? curve.d[1] : live.min_duty;
    v[ventra::kManualD1 + m] = Low(DutyToPercent(d1));
    v[ventra::kManualD2 + m] = Low(DutyToPercent(curve.d[2]));
    uint32_t d3 = DutyToPercent(curve.d[3]);
    // Below the fan's minimum the upper point falls back to full speed: a fan that stalls is worse.
    v[ventra::kManualD3] = curve.d[3] >= live.min_duty && d3 <= 100 ? uint8_t(d3) : 100;
    if (slot == 1 && m) {
      ventra_var.data[ventra::kFanOff] = fan_off;
      live.fan_off = fan_off;
    }
  } else if (profile == FanProfile::kFullSpeed) {
    v[ventra::kMode] = ventra::kFullSpeed;
  } else {
    v[ventra::kProfile] = uint8_t(profile);
  }
  if (!monitor) return;
  FanRegisterWriter writer(monitor);
  writer.ProgramFanProfile(uint32_t(slot + 1), t, profile, slot == 1 && m ? fan_off : 0);
}

}  // namespace frontend::board
