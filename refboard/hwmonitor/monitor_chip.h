// The board's hardware monitor chip, emulated: a register bank of three banks, the temperature and voltage
// sensors, and two fans whose speed follows the curve programmed into the registers at the current
// temperature. The setup's fan programming and the board's readings meet here.
#pragma once
#include <cstdint>

namespace board {

// The chip's sensor ids.
namespace sensor {
inline constexpr uint32_t kCpuTemperature = 2401, kBoardTemperature = 2403, kCpuFan = 2405,
                          kChassisFan = 2407, kCpuVoltage = 2409, kVoltage3v3 = 2411, kVoltage5v = 2413,
                          kVoltage12v = 2415, kUnused = 0;
}

class MonitorChip {
 public:
  static constexpr uint32_t kBanks = 3, kRegisters = 256, kFans = 2;

  MonitorChip() { PowerOn(); }
  // The registers as the chip comes out of reset: both fans on the board's standard curve.
  void PowerOn();

  uint8_t Read(uint8_t bank, uint8_t index) const;
  // False for a bank the chip does not have.
  bool Write(uint8_t bank, uint8_t index, uint8_t value);

  // Duty 0..255 that fan n (1 or 2) gets at `degrees` from its programmed curve.
  uint32_t DutyAt(uint32_t fan, int32_t degrees) const;
  // Readings by sensor id: tenths of a degree, millivolts, revolutions per minute; 0 for unknown ids.
  int32_t Temperature(uint32_t id) const;
  int32_t Voltage(uint32_t id) const;
  int32_t FanSpeed(uint32_t id) const;

  // The environment (tests set other readings).
  int32_t cpu_tenths = 450, board_tenths = 320;
  int32_t cpu_mv = 1350, v3_mv = 3312, v5_mv = 5040, v12_mv = 12096;
  int32_t full_rpm[kFans] = {2400, 1800};

 private:
  uint8_t registers_[kBanks][kRegisters] = {};
};

}  // namespace board
