/*
 * Emulates the chip by storing register bytes and working out fan speeds from them on demand. A
 * write only changes its byte; the effect shows when FanSpeed asks DutyAt for the duty at the
 * current processor temperature and scales the fan's full speed by it. Both fans follow the
 * processor temperature, not the board's.
 */
#include "refboard/hwmonitor/monitor_chip.h"

#include "frontend/board/fan_registers.h"

namespace board {
namespace {

using namespace frontend::board::fan_regs;

constexpr int32_t kFullDutyValue = 0xFF;
constexpr int32_t kEighths = 8;
constexpr int32_t kTenths = 10;

// Power-on curve of both fans, the board's Standard curve: 30 % from 40 degrees, 60 % at 60, full at 80.
constexpr uint8_t kResetStartTemperature = 40, kResetMiddleTemperature = 60, kResetFullTemperature = 80;
// Slopes are eighths of a duty step per degree, and the second is stored as an increase over the
// first. From 77 at 40 degrees, 30 * 20 / 8 adds 75, giving 152 at 60; above that the slope is 30
// + 10 = 40.
constexpr uint8_t kResetStartDuty = 77, kResetFirstSlope = 30, kResetSecondDelta = 10;

}  // namespace

void MonitorChip::PowerOn() {
  for (auto& bank : registers_)
    for (auto& r : bank) r = 0;
  for (uint32_t fan = 1; fan <= kFans; fan++) {
    registers_[kControlBank][ControlRegister(fan, kEnable)] = kEnableValue;
    registers_[kControlBank][ControlRegister(fan, kStartTemperature)] = kResetStartTemperature;
    registers_[kControlBank][ControlRegister(fan, kFullTemperature)] = kResetFullTemperature;
    registers_[kControlBank][ControlRegister(fan, kStartDuty)] = kResetStartDuty;
    registers_[kControlBank][ControlRegister(fan, kSlope)] = kResetFirstSlope;
    registers_[kCurveBank][CurveRegister(fan, kMiddleTemperature)] = kResetMiddleTemperature;
    registers_[kCurveBank][CurveRegister(fan, kSecondSlope)] = kSecondSlopeOn | kResetSecondDelta;
  }
}

uint8_t MonitorChip::Read(uint8_t bank, uint8_t index) const {
  // A bank has 256 registers, so an 8-bit index always fits and only the bank needs a check.
  return bank < kBanks ? registers_[bank][index] : 0xFF;
}

bool MonitorChip::Write(uint8_t bank, uint8_t index, uint8_t value) {
  if (bank >= kBanks) return false;
  registers_[bank][index] = value;
  return true;
}

uint32_t MonitorChip::DutyAt(uint32_t fan, int32_t degrees) const {
  if (fan < 1 || fan > kFans) return 0;
  const uint8_t* control = &registers_[kControlBank][ControlRegister(fan, 0)];
  const uint8_t* curve = &registers_[kCurveBank][CurveRegister(fan, 0)];
  // An enable register other than the enable value is the temperature below which the fan stops.
  if (control[kEnable] != kEnableValue && degrees < control[kEnable]) return 0;
  int32_t start_duty = control[kStartDuty];
  if (start_duty == kFullDutyValue) return kFullDutyValue;
  int32_t ts = control[kStartTemperature], tf = control[kFullTemperature];
  if (degrees >= tf) return kFullDutyValue;
  if (degrees <= ts) return uint32_t(start_duty);
  int32_t slope = control[kSlope] & kSlopeMask;
  int32_t duty;
  uint8_t second = curve[kSecondSlope];
  int32_t tm = curve[kMiddleTemperature];
  // A middle temperature at or below the start would give the first segment no length or a
  // negative one, so the curve then keeps its single slope. On the reset curve, 70 degrees gives
  // 77 + 75 + 40 * 10 / 8 = 202.
  if ((second & kSecondSlopeOn) && degrees > tm && tm > ts) {
    int32_t slope2 = (slope + (second & kSlopeMask)) & 0xFF;
    duty = start_duty + slope * (tm - ts) / kEighths + slope2 * (degrees - tm) / kEighths;
  } else {
    duty = start_duty + slope * (degrees - ts) / kEighths;
  }
  return uint32_t(duty > kFullDutyValue ? kFullDutyValue : duty < 0 ? 0 : duty);
}

int32_t MonitorChip::Temperature(uint32_t id) const {
  return id == sensor::kCpuTemperature ? cpu_tenths : id == sensor::kBoardTemperature ? board_tenths : 0;
}

int32_t MonitorChip::Voltage(uint32_t id) const {
  switch (id) {
    case sensor::kCpuVoltage:
      return cpu_mv;
    case sensor::kVoltage3v3:
      return v3_mv;
    case sensor::kVoltage5v:
      return v5_mv;
    case sensor::kVoltage12v:
      return v12_mv;
    default:
      return 0;
  }
}

int32_t MonitorChip::FanSpeed(uint32_t id) const {
  uint32_t fan = id == sensor::kCpuFan ? 1 : id == sensor::kChassisFan ? 2 : 0;
  if (!fan) return 0;
  uint32_t duty = DutyAt(fan, cpu_tenths / kTenths);
  // With the default 45.0 degrees and the reset curve, the duty is 77 + 30 * 5 / 8 = 95, so fan 1
  // turns at 2400 * 95 / 255 = 894.
  return int32_t(int64_t(full_rpm[fan - 1]) * duty / kFullDutyValue);
}

}  // namespace board
