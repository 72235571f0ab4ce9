// One fan's profile as writes to the hardware monitor's banked registers. The chip then runs the curve by
// itself: a start temperature and duty, a first slope, an optional second slope from a middle temperature,
// and a full-speed temperature. The order of the writes is the chip's contract.
#pragma once
#include <cstdint>

#include "frontend/board/fan_model.h"
#include "platform/uefi/board_hardware.h"

namespace frontend::board {

// The monitor's register map of fan n (1 or 2), shared with the board's emulation of the chip.
namespace fan_regs {
inline constexpr uint8_t kControlBank = 0, kCurveBank = 2;
inline constexpr uint8_t kControlBase = 0x60, kControlStride = 8;  // bank 0: R0..R0+5
inline constexpr uint8_t kCurveBase = 0x10, kCurveStride = 16;     // bank 2: S0..S0+9
// Offsets from R0.
inline constexpr uint8_t kEnable = 0, kStartTemperature = 1, kFullTemperature = 2, kStartDuty = 3, kSlope = 4,
                         kSlopeHigh = 5;
// Offsets from S0.
inline constexpr uint8_t kMiddleTemperature = 0, kSecondSlope = 1, kReserved3 = 3, kReserved5 = 5,
                         kReserved9 = 9;
inline constexpr uint8_t kEnableValue = 0x80, kSecondSlopeOn = 0x80, kSlopeMask = 0x7F, kFullDuty = 0xFF;
inline constexpr uint8_t kLatchBase = 0x14, kUpdate = 0x0A, kLatchBit = 0x80;
inline constexpr uint8_t ControlRegister(uint32_t fan, uint8_t offset) {
  return uint8_t(kControlBase + kControlStride * (fan - 1) + offset);
}
inline constexpr uint8_t CurveRegister(uint32_t fan, uint8_t offset) {
  return uint8_t(kCurveBase + kCurveStride * (fan - 1) + offset);
}
}  // namespace fan_regs

// Eighths of a duty unit per degree, kept to 8 bits; a segment whose temperatures do not rise is the
// steepest slope (never a division by zero).
uint8_t FanSlope(int32_t dy, int32_t dx);

class FanRegisterWriter {
 public:
  explicit FanRegisterWriter(efi::HwMonitorRegisterProtocol* monitor) : monitor_(monitor) {}

  // Fan n from a record's curve of that profile; fan_off matters only for fan 2's manual curve.
  void ProgramFanProfile(uint32_t fan, const FanCurveSet& record, FanProfile profile, uint8_t fan_off);
  void WriteFanFullSpeed(uint32_t fan);
  void WriteFanSingleSlope(uint32_t fan, uint8_t t_start, uint8_t t_full, uint8_t d_start);
  void WriteFanTwoSlope(uint32_t fan, uint8_t t_start, uint8_t t_mid, uint8_t t_full, uint8_t d_start,
                        uint8_t d_mid);
  void WriteFanManualCurve(uint32_t fan, uint8_t d3, uint8_t t3, uint8_t d2, uint8_t t2, uint8_t d1,
                           uint8_t t1);

 private:
  void Write(uint8_t bank, uint8_t index, uint8_t value);
  uint8_t Read(uint8_t bank, uint8_t index);
  void Finish(uint32_t fan);

  efi::HwMonitorRegisterProtocol* monitor_;
};

}  // namespace frontend::board
