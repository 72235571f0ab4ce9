// The board's two software-controlled fans: four templates (two control modes per fan), two live records
// that other modules read through the fan table interface, the build from the "Ventra" and "VentraConfig"
// setup variables, and applying a chosen profile (which stores it in "Ventra" and programs the monitor).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"

namespace frontend::board {

inline constexpr uint32_t kCpuFanId = 14, kChassisFanId = 15;
// The fans' measured minimum duties (percent, a byte per fan).
inline constexpr efi::Guid kFanCalibrateDataGuid = efi::MakeGuid("948343AC-A700-4FAB-91C1-AC27C16A0CC3");
inline constexpr size_t kFanCount = 2;
inline constexpr size_t kCurvePoints = 5;
inline constexpr size_t kCurveCount = 5;

enum class FanProfile : uint32_t { kStandard = 0, kSilent = 1, kTurbo = 2, kManual = 3, kFullSpeed = 4 };
inline constexpr uint32_t kFanProfileCount = 5;
// The record's curves are in their own order, which differs from the profile numbers.
enum class FanCurveIndex : uint32_t { kStandard = 0, kTurbo = 1, kSilent = 2, kFullSpeed = 3, kManual = 4 };
FanCurveIndex CurveOfProfile(FanProfile profile);

// The control mode word: the fan's two modes, or a fan without a mode switch.
inline constexpr uint32_t kFanMode0 = 0, kFanMode1 = 1, kFanModeFixed = 2;

struct FanCurve {
  uint32_t t[kCurvePoints];  // degrees Celsius
  uint32_t d[kCurvePoints];  // duty 0..255
};

// Shared with the board's other modules through the fan table interface: fixed layout.
struct FanCurveSet {
  uint32_t fan_id;
  uint32_t profile;
  uint32_t mode;
  uint8_t fan_off_available;
  uint8_t fan_off;
  uint8_t reserved[2];
  FanCurve curves[kCurveCount];
  uint32_t min_temperature;
  uint32_t min_duty;

  FanCurve& curve(FanCurveIndex i) { return curves[uint32_t(i)]; }
  const FanCurve& curve(FanCurveIndex i) const { return curves[uint32_t(i)]; }
};
static_assert(sizeof(FanCurveSet) == 224);
static_assert(offsetof(FanCurveSet, fan_off_available) == 12);
static_assert(offsetof(FanCurveSet, fan_off) == 13);
static_assert(offsetof(FanCurveSet, curves) == 16);
static_assert(offsetof(FanCurveSet, min_temperature) == 216);
static_assert(offsetof(FanCurveSet, min_duty) == 220);

// Duty and percent, in single precision with truncation (the stored percents depend on this rounding).
uint32_t PercentToDuty(uint32_t percent);
uint32_t DutyToPercent(uint32_t duty);

// The two live records, fan 14 then fan 15: the fan table interface's address.
FanCurveSet* LiveFanRecords();
// A fan's live record (14 or 15), or null.
FanCurveSet* LiveFanRecord(uint32_t fan_id);
// A template: fan 14 or 15, mode 0 or 1; null otherwise.
FanCurveSet* FanTemplate(uint32_t fan_id, uint32_t mode);
// Puts the templates and live records back to their power-on contents (a new boot, host tests).
void ResetFanModel();

// Rebuilds templates and live records from the variables and installs the fan table interface on a new
// handle. Without a complete "Ventra" and "VentraConfig" the templates keep what they hold.
void BuildFanTable();

// The temperature rules of a manual curve with minimum temperature m.
void ClampManualCurve(uint32_t t[kCurvePoints], uint32_t minimum_temperature);

// Makes the fan's live record a copy of its mode's template; for fan 15 also switches the board's fan-mode
// bit. Any mode but 1 counts as mode 0.
void SelectFanTemplate(uint32_t fan_id, uint32_t mode);

// Points: T0-T4 then D0-D4. Stores the choice in "Ventra" (the setup's working copy) and in the records and
// programs the fan; nothing happens without the board setup interface or "Ventra", and nothing is programmed
// without the monitor.
void ApplyFanMode(uint32_t fan_id, FanProfile profile, const uint32_t points[2 * kCurvePoints], uint32_t mode,
                  uint8_t fan_off);

// The "Ventra" layout: fan 15's bytes are kVentraFanStride further on.
namespace ventra {
inline constexpr size_t kMode = 0x00, kProfile = 0x01, kLowLimit = 0x04, kManualT3 = 0x05, kManualD3 = 0x06,
                        kManualT2 = 0x07, kManualD2 = 0x09, kManualT1 = 0x0B, kManualD1 = 0x0D,
                        kFanOff = 0x21, kFanStride = 0x12, kSize = 0x22;
// Mode byte values.
inline constexpr uint8_t kFullSpeed = 0, kAutomatic = 1, kMode1Template = 2, kMode0Template = 3;
}  // namespace ventra
inline constexpr size_t kVentraConfigSize = 0x38;

}  // namespace frontend::board
