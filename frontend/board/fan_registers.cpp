/*
 * Turns a fan curve record into register writes on the hardware monitor. ProgramFanProfile picks
 * the curve and the writer for a profile; the writers compute slopes in eighths of a duty step per
 * degree and store them with the start, middle and full temperatures. The sloped writers call
 * Finish last, once their curve registers are filled. The writer keeps no copy of the registers,
 * so a change to single bits reads the register back first.
 */
#include "frontend/board/fan_registers.h"

namespace frontend::board {
namespace {

using namespace fan_regs;

constexpr int32_t kFractionScale = 1000, kEighth = 125;
constexpr uint32_t kFractionBits = 3;

uint8_t Low(uint32_t v) { return uint8_t(v & 0xFF); }

// The slope before it is cut to 8 bits.
int32_t WideSlope(int32_t dy, int32_t dx) {
  // Fixed point with three fraction bits: dy 76 over dx 20 is 3.75, so whole is 3, 3800 % 1000 /
  // 125 gives 6, and the result is 3 * 8 + 6 = 30. The caller must rule out dx 0.
  int32_t whole = dy / dx;
  int32_t fraction = (dy * kFractionScale / dx) % kFractionScale / kEighth;
  return int32_t(uint32_t(whole) << kFractionBits | uint32_t(fraction));
}

// The manual curve's segments: the steepest 7-bit slope for a segment steeper than that, and for one that
// falls (as a byte such a slope reads above the limit too).
uint8_t LimitedSlope(int32_t dy, int32_t dx) {
  if (dx <= 0) return kSlopeMask;
  int32_t wide = WideSlope(dy, dx);
  // 200 duty steps over 5 degrees give 320, which would read as 64 in a byte; the limit keeps such
  // a segment steep.
  return wide < 0 || wide > kSlopeMask ? kSlopeMask : uint8_t(wide);
}

}  // namespace

// Points at the same or a falling temperature get the steepest slope, which also avoids a division
// by zero.
uint8_t FanSlope(int32_t dy, int32_t dx) { return dx <= 0 ? kSlopeMask : Low(uint32_t(WideSlope(dy, dx))); }

void FanRegisterWriter::Write(uint8_t bank, uint8_t index, uint8_t value) {
  efi::Ignore(monitor_->WriteRegister(monitor_, bank, index, value));
}

uint8_t FanRegisterWriter::Read(uint8_t bank, uint8_t index) {
  // Starts at 0 because the status is dropped: a failed read that stores nothing counts as 0.
  uint8_t value = 0;
  efi::Ignore(monitor_->ReadRegister(monitor_, bank, index, &value));
  return value;
}

// Sets the fan's own latch bit, then raises and lowers the same bit in the shared update register.
// Reading first preserves the other bits of both.
void FanRegisterWriter::Finish(uint32_t fan) {
  uint8_t latch = uint8_t(kLatchBase + fan);
  Write(kControlBank, latch, Read(kControlBank, latch) | kLatchBit);
  Write(kControlBank, kUpdate, Read(kControlBank, kUpdate) | kLatchBit);
  Write(kControlBank, kUpdate, Read(kControlBank, kUpdate) & uint8_t(~kLatchBit));
}

void FanRegisterWriter::WriteFanFullSpeed(uint32_t fan) {
  Write(kControlBank, ControlRegister(fan, kEnable), kEnableValue);
  Write(kControlBank, ControlRegister(fan, kStartDuty), kFullDuty);
  Write(kCurveBank, CurveRegister(fan, kSecondSlope), 0);
  Write(kCurveBank, CurveRegister(fan, kReserved5), 0);
  Write(kCurveBank, CurveRegister(fan, kReserved9), 0);
}

void FanRegisterWriter::WriteFanSingleSlope(uint32_t fan, uint8_t ts, uint8_t tf, uint8_t ds) {
  Write(kControlBank, ControlRegister(fan, kEnable), kEnableValue);
  Write(kControlBank, ControlRegister(fan, kStartTemperature), ts);
  Write(kControlBank, ControlRegister(fan, kFullTemperature), tf);
  Write(kControlBank, ControlRegister(fan, kStartDuty), ds);
  Write(kControlBank, ControlRegister(fan, kSlope), FanSlope(kFullDuty - ds, int32_t(tf) - ts) & kSlopeMask);
  Write(kControlBank, ControlRegister(fan, kSlopeHigh), 0);
  Write(kCurveBank, CurveRegister(fan, kSecondSlope), 0);
  Write(kCurveBank, CurveRegister(fan, kReserved5), 0);
  Write(kCurveBank, CurveRegister(fan, kReserved9), 0);
  Finish(fan);
}

void FanRegisterWriter::WriteFanTwoSlope(uint32_t fan, uint8_t ts, uint8_t tm, uint8_t tf, uint8_t ds,
                                         uint8_t dm) {
  // Zero also clears kSecondSlopeOn, which stays clear until the new points and first slope are in
  // place.
  Write(kCurveBank, CurveRegister(fan, kSecondSlope), 0);
  Write(kControlBank, ControlRegister(fan, kEnable), kEnableValue);
  Write(kControlBank, ControlRegister(fan, kStartTemperature), ts);
  Write(kControlBank, ControlRegister(fan, kFullTemperature), tf);
  Write(kControlBank, ControlRegister(fan, kStartDuty), ds);
  uint8_t s1 = FanSlope(int32_t(dm) - ds, int32_t(tm) - ts);
  Write(kControlBank, ControlRegister(fan, kSlope), s1 & kSlopeMask);
  Write(kControlBank, ControlRegister(fan, kSlopeHigh), 0);
  Write(kCurveBank, CurveRegister(fan, kMiddleTemperature), tm);
  Write(kCurveBank, CurveRegister(fan, kReserved3), 0);
  uint8_t s2 = FanSlope(kFullDuty - dm, int32_t(tf) - tm);
  // The register takes the second slope as its difference from the first, not as a slope of its
  // own: slopes 30 and 40 store 10.
  Write(kCurveBank, CurveRegister(fan, kSecondSlope), uint8_t(uint8_t(s2 - s1) | kSecondSlopeOn));
  Write(kCurveBank, CurveRegister(fan, kReserved5), 0);
  Write(kCurveBank, CurveRegister(fan, kReserved9), 0);
  Finish(fan);
}

void FanRegisterWriter::WriteFanManualCurve(uint32_t fan, uint8_t d3, uint8_t t3, uint8_t d2, uint8_t t2,
                                            uint8_t d1, uint8_t t1) {
  // Limited before anything else uses them: a steep segment cut to 8 bits first would wrap to a shallow one.
  uint8_t a = LimitedSlope(int32_t(d2) - d1, int32_t(t2) - t1);
  // With points 40/77, 50/153 and 60/204 (degrees/duty), a is 60 and b is 40, so the curve
  // flattens and the branch below replaces a with 127 over 20 degrees, which is 50.
  uint8_t b = LimitedSlope(int32_t(d3) - d2, int32_t(t3) - t2);
  uint8_t delta;
  if (a > b && t3 > t1) {
    // A concave curve: one straight segment from point 1 to point 3.
    a = LimitedSlope(int32_t(d3) - d1, int32_t(t3) - t1);
    // No change of slope at t2, so the middle temperature written below leaves the line straight.
    delta = 0;
  } else {
    delta = uint8_t(b - a);
  }
  Write(kCurveBank, CurveRegister(fan, kSecondSlope), 0);
  Write(kControlBank, ControlRegister(fan, kStartTemperature), t1);
  Write(kControlBank, ControlRegister(fan, kFullTemperature), t3);
  Write(kControlBank, ControlRegister(fan, kStartDuty), d1);
  uint8_t slope_register = ControlRegister(fan, kSlope);
  // Keeps the kSecondSlopeOn bit as it was read and replaces the rest with the new slope.
  Write(kControlBank, slope_register, uint8_t((Read(kControlBank, slope_register) & kSecondSlopeOn) | a));
  Write(kCurveBank, CurveRegister(fan, kMiddleTemperature), t2);
  Write(kCurveBank, CurveRegister(fan, kReserved3), 0);
  Write(kCurveBank, CurveRegister(fan, kSecondSlope), uint8_t(delta | kSecondSlopeOn));
  Write(kCurveBank, CurveRegister(fan, kReserved5), 0);
  Write(kCurveBank, CurveRegister(fan, kReserved9), 0);
  Finish(fan);
}

// Fan numbers here start at 1, the record's slot plus one, and are not the ids 14 and 15.
void FanRegisterWriter::ProgramFanProfile(uint32_t fan, const FanCurveSet& record, FanProfile profile,
                                          uint8_t fan_off) {
  switch (profile) {
    case FanProfile::kStandard:
    case FanProfile::kSilent:
    case FanProfile::kTurbo: {
      const FanCurve& c = record.curve(CurveOfProfile(profile));
      // Mode 0 uses the first three points, any other mode just the first two. kFanModeFixed would
      // therefore take the single slope, which is why ProgramFans sets the CPU fan's record to
      // mode 0 before calling.
      if (record.mode == kFanMode0)
        WriteFanTwoSlope(fan, Low(c.t[0]), Low(c.t[1]), Low(c.t[2]), Low(c.d[0]), Low(c.d[1]));
      else
        WriteFanSingleSlope(fan, Low(c.t[0]), Low(c.t[1]), Low(c.d[0]));
      break;
    }
    case FanProfile::kManual: {
      const FanCurve& c = record.curve(FanCurveIndex::kManual);
      // Only points 1 to 3 reach the chip; the manual curve's first and last points are not
      // programmed.
      WriteFanManualCurve(fan, Low(c.d[3]), Low(c.t[3]), Low(c.d[2]), Low(c.t[2]), Low(c.d[1]), Low(c.t[1]));
      // Fan 2 can stop below the first point: its enable register then holds that temperature.
      bool stop_below = fan == 2 && fan_off == 1;
      Write(kControlBank, ControlRegister(fan, kEnable), stop_below ? Low(c.t[1]) : kEnableValue);
      break;
    }
    case FanProfile::kFullSpeed:
      WriteFanFullSpeed(fan);
      break;
  }
}

}  // namespace frontend::board
