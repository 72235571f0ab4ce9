#include "frontend/board/fan_records.h"

#include <cstring>

#include "frontend/board/board_variables.h"
#include "frontend/board/fan_registers.h"
#include "platform/system.h"

namespace frontend::board {
namespace {

constexpr size_t kCalibrateFlagSize = 8;
// Calibration states of FanCalibrateFlag: which mode the measured minimum duty belongs to.
constexpr uint32_t kCalibratedMode1 = 1, kCalibratedMode0 = 2;
constexpr uint8_t kHwmFeatureMode1 = 1;
constexpr size_t kHwmFeatureStride = 2;  // byte 0 fan 14, byte 2 fan 15
constexpr uint32_t kDefaultMinDutyMode0 = 51, kDefaultMinDutyMode1 = 153;
constexpr uint32_t kFullDuty = 255;
constexpr uint32_t kManualTopTemperature = 75;
constexpr uint32_t kManualStep = 5;  // degrees between manual points at least
constexpr uint32_t kFullSpeedTemperature = 100;

// VentraConfig: a base curve of nine bytes per fan and mode, then offsets shared by both fans.
namespace config {
constexpr size_t kBaseCurveSize = 9, kBaseDuties = 4;
constexpr size_t kBaseCurve[kFanCount][2] = {{0x00, 0x09}, {0x12, 0x1B}};
constexpr size_t kTurboOffsets[2] = {0x24, 0x29}, kSilentOffsets[2] = {0x2E, 0x33};
}  // namespace config

constexpr FanCurveSet MakeTemplate(uint32_t fan, uint32_t mode, uint8_t fan_off_available,
                                   uint32_t min_duty) {
  FanCurveSet s{};
  s.fan_id = fan;
  s.mode = mode;
  s.fan_off_available = fan_off_available;
  FanCurve& full = s.curves[uint32_t(FanCurveIndex::kFullSpeed)];
  for (size_t i = 0; i < kCurvePoints; i++) {
    full.t[i] = i ? kFullSpeedTemperature : 0;
    full.d[i] = kFullDuty;
  }
  s.min_duty = min_duty;
  return s;
}

constexpr FanCurveSet kInitialTemplates[kFanCount][2] = {
    {MakeTemplate(kCpuFanId, kFanMode0, 0, kDefaultMinDutyMode0),
     MakeTemplate(kCpuFanId, kFanMode1, 0, kDefaultMinDutyMode1)},
    {MakeTemplate(kChassisFanId, kFanMode0, 0, kDefaultMinDutyMode0),
     MakeTemplate(kChassisFanId, kFanMode1, 1, kDefaultMinDutyMode1)}};

}  // namespace

// Per fan and mode: five temperatures, then four duties; then Turbo and Silent offsets for mode 0 and 1.
const uint8_t kDefaultVentraConfig[kVentraConfigSize] = {
    40, 60, 80, 90, 100, 77,  153, 204, 230,  // fan 14, mode 0
    30, 50, 70, 85, 100, 102, 153, 204, 230,  // fan 14, mode 1
    40, 60, 80, 90, 100, 77,  153, 204, 230,  // fan 15, mode 0
    30, 50, 70, 85, 100, 102, 153, 204, 230,  // fan 15, mode 1
    5,  5,  5,  5,  5,                        // Turbo, mode 0
    5,  5,  5,  5,  5,                        // Turbo, mode 1
    5,  5,  5,  5,  5,                        // Silent, mode 0
    5,  5,  5,  5,  5};                       // Silent, mode 1
// Both fans on the mode-0 template's Standard profile; the manual points 40/30 %, 50/60 %, 60/80 %.
const uint8_t kDefaultVentra[ventra::kSize] = {3, 0, 0, 0, 0, 60, 80, 50, 50, 60, 60, 40, 40, 30, 30, 0,  0,
                                               0, 3, 0, 0, 0, 0,  60, 80, 50, 50, 60, 60, 40, 40, 30, 30, 0};

namespace {

template <size_t N>
bool ReadExact(const char16_t* name, const efi::Guid& guid, uint8_t (&out)[N]) {
  uint64_t size = N;
  efi::Status status = platform::Runtime().GetVariable(name, &guid, nullptr, &size, out);
  return !efi::IsError(status) && size == N;
}

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A stored profile byte the tables do not know reads as Standard.
uint32_t StoredProfile(uint8_t mode_byte, uint8_t profile_byte) {
  if (mode_byte == ventra::kFullSpeed) return uint32_t(FanProfile::kFullSpeed);
  return profile_byte <= uint32_t(FanProfile::kManual) ? profile_byte : uint32_t(FanProfile::kStandard);
}

// Stored bytes that no choice on the fan page can give: a duty above 100 %, a temperature past the scale,
// a fan-off flag that is neither 0 nor 1. Such a variable is damaged or another board's, and taking part of
// it would program duties wrapped to 8 bits; it counts as missing, whole.
constexpr uint32_t kMaxPercent = 100, kMaxDegrees = 100;
bool VentraIsSound(const uint8_t* ventra_bytes) {
  for (size_t slot = 0; slot < kFanCount; slot++) {
    const uint8_t* v = ventra_bytes + slot * ventra::kFanStride;
    for (size_t at : {ventra::kManualD3, ventra::kManualD2, ventra::kManualD2 + 1, ventra::kManualD1,
                      ventra::kManualD1 + 1})
      if (v[at] > kMaxPercent) return false;
    for (size_t at : {ventra::kManualT3, ventra::kManualT2, ventra::kManualT2 + 1, ventra::kManualT1,
                      ventra::kManualT1 + 1})
      if (v[at] > kMaxDegrees) return false;
  }
  return ventra_bytes[ventra::kFanOff] <= 1;
}

// The board's curve data likewise: temperatures on the scale, Turbo never below 0 degrees.
bool ConfigIsSound(const uint8_t* c) {
  for (size_t slot = 0; slot < kFanCount; slot++)
    for (size_t mode = 0; mode < 2; mode++)
      for (size_t i = 0; i < kCurvePoints; i++) {
        uint8_t t = c[config::kBaseCurve[slot][mode] + i];
        if (t > kMaxDegrees || c[config::kTurboOffsets[mode] + i] > t ||
            t + c[config::kSilentOffsets[mode] + i] > UINT8_MAX)
          return false;
      }
  return true;
}

void BuildFan(size_t slot, const FanInputs& in, FanTables& tables) {
  const uint8_t* v = in.ventra + slot * ventra::kFanStride;
  uint8_t mode_byte = v[ventra::kMode];
  bool automatic = mode_byte == ventra::kFullSpeed || mode_byte == ventra::kAutomatic;
  bool mode1 = mode_byte == ventra::kMode1Template ||
               (automatic && in.have_features && in.features[slot * kHwmFeatureStride] == kHwmFeatureMode1);
  uint32_t chosen = mode1 ? 1 : 0;
  std::memset(&tables.live[slot], 0, sizeof tables.live[slot]);
  for (uint32_t mode = 0; mode < 2; mode++) {
    FanCurveSet& t = tables.templates[slot][mode];
    t.profile = StoredProfile(mode_byte, v[ventra::kProfile]);
    if (slot == 0) {
      t.mode = kFanModeFixed;  // the CPU fan never shows a mode switch
      t.fan_off = 0;
    } else {
      t.fan_off = mode ? in.ventra[ventra::kFanOff] : 0;
    }
    if (mode == chosen) {
      uint32_t state = in.calibration_state[slot];
      bool calibrated = in.have_calibration && state == (mode ? kCalibratedMode1 : kCalibratedMode0);
      t.min_duty = calibrated ? PercentToDuty(in.calibration[slot])
                   : mode     ? kDefaultMinDutyMode1
                              : kDefaultMinDutyMode0;
    }
    const uint8_t* base = in.config + config::kBaseCurve[slot][mode];
    const uint8_t* turbo = in.config + config::kTurboOffsets[mode];
    const uint8_t* silent = in.config + config::kSilentOffsets[mode];
    FanCurve& standard = t.curve(FanCurveIndex::kStandard);
    FanCurve& fast = t.curve(FanCurveIndex::kTurbo);
    FanCurve& quiet = t.curve(FanCurveIndex::kSilent);
    for (size_t i = 0; i < kCurvePoints; i++) {
      standard.t[i] = base[i];
      fast.t[i] = uint32_t(int32_t(base[i]) - int32_t(turbo[i]));
      quiet.t[i] = uint32_t(base[i]) + silent[i];
      uint32_t duty = i < config::kBaseDuties ? base[kCurvePoints + i] : kFullDuty;
      standard.d[i] = fast.d[i] = quiet.d[i] = duty;
    }
    static_assert(kCurvePoints + config::kBaseDuties == config::kBaseCurveSize);
    FanCurve& manual = t.curve(FanCurveIndex::kManual);
    manual.t[0] = t.min_temperature;
    manual.t[1] = v[ventra::kManualT1 + mode];
    manual.t[2] = v[ventra::kManualT2 + mode];
    manual.t[3] = v[ventra::kManualT3];
    manual.t[4] = kManualTopTemperature;
    manual.d[0] = t.min_duty;
    manual.d[1] = PercentToDuty(v[ventra::kManualD1 + mode]);
    manual.d[2] = PercentToDuty(v[ventra::kManualD2 + mode]);
    manual.d[3] = PercentToDuty(v[ventra::kManualD3]);
    manual.d[4] = kFullDuty;
  }
  for (uint32_t mode = 0; mode < 2; mode++) {
    FanCurveSet& t = tables.templates[slot][mode];
    ClampManualCurve(t.curve(FanCurveIndex::kManual).t, t.min_temperature);
  }
  tables.live[slot] = tables.templates[slot][chosen];
}

}  // namespace

FanCurveIndex CurveOfProfile(FanProfile profile) {
  switch (profile) {
    case FanProfile::kSilent:
      return FanCurveIndex::kSilent;
    case FanProfile::kTurbo:
      return FanCurveIndex::kTurbo;
    case FanProfile::kManual:
      return FanCurveIndex::kManual;
    case FanProfile::kFullSpeed:
      return FanCurveIndex::kFullSpeed;
    default:
      return FanCurveIndex::kStandard;
  }
}

uint32_t PercentToDuty(uint32_t percent) {
  volatile float scaled = float(percent) * 255.0f;  // kept apart: no fused multiply-add
  return uint32_t(scaled / 100.0f + 0.5f);
}

uint32_t DutyToPercent(uint32_t duty) {
  volatile float scaled = float(duty) * 100.0f;
  return uint32_t(scaled / 255.0f + 0.5f);
}

void ClampManualCurve(uint32_t t[kCurvePoints], uint32_t m) {
  t[0] = m;
  for (uint32_t i = 1; i < kCurvePoints; i++)
    if (t[i] < m + kManualStep * (i - 1)) t[i] = m + kManualStep * (i - 1);
  if (t[4] > kManualTopTemperature) t[4] = kManualTopTemperature;
  if (t[3] > t[4]) t[3] = t[4];
  if (t[2] > t[3] - kManualStep) t[2] = t[3] - kManualStep;
  if (t[1] > t[2] - kManualStep) t[1] = t[2] - kManualStep;
}

FanTables PowerOnFanTables() {
  FanTables tables{};
  for (size_t slot = 0; slot < kFanCount; slot++) {
    tables.templates[slot][0] = kInitialTemplates[slot][0];
    tables.templates[slot][1] = kInitialTemplates[slot][1];
  }
  // The curves the chip leaves reset with: the board's default fan settings, so that what is drawn before
  // (or without) sound stored settings is what the fans run.
  FanInputs defaults;
  defaults.ventra = kDefaultVentra;
  defaults.config = kDefaultVentraConfig;
  for (size_t slot = 0; slot < kFanCount; slot++) BuildFan(slot, defaults, tables);
  return tables;
}

bool FanBytesAreSound(const uint8_t* ventra_bytes, const uint8_t* config_bytes) {
  return (!ventra_bytes || VentraIsSound(ventra_bytes)) && (!config_bytes || ConfigIsSound(config_bytes));
}

void ReadFanCalibration(FanInputs& in) {
  in.have_calibration = ReadExact(u"FanCalibrateData", kFanCalibrateDataGuid, in.calibration);
  // A measured minimum above full speed is no measurement.
  for (uint8_t percent : in.calibration)
    if (percent > kMaxPercent) in.have_calibration = false;
  uint8_t flag[kCalibrateFlagSize];
  if (ReadExact(u"FanCalibrateFlag", kSetupVariableGuid, flag)) {
    in.calibration_state[0] = Le32(flag);
    in.calibration_state[1] = Le32(flag + 4);
  }
  in.have_features = ReadExact(u"SetupHWMFeatures", kSetupVariableGuid, in.features);
}

bool BuildFanTables(const FanInputs& in, FanTables& tables) {
  if (!in.ventra || !in.config || !VentraIsSound(in.ventra) || !ConfigIsSound(in.config)) return false;
  for (size_t slot = 0; slot < kFanCount; slot++) BuildFan(slot, in, tables);
  return true;
}

uint32_t AppliedMode(uint32_t fan_id, uint32_t mode) {
  if (fan_id == kCpuFanId) return mode == kFanMode1 ? kFanMode1 : kFanMode0;
  return mode == kFanMode0 ? kFanMode0 : kFanMode1;
}

void ProgramFans(efi::HwMonitorRegisterProtocol* monitor, const FanTables& tables) {
  if (!monitor) return;
  FanRegisterWriter writer(monitor);
  for (size_t slot = 0; slot < kFanCount; slot++) {
    const FanCurveSet& live = tables.live[slot];
    uint32_t m = AppliedMode(live.fan_id, live.mode);
    FanCurveSet record = tables.templates[slot][m];
    // The CPU fan's one mode runs as mode 0; a manual curve is the one the record holds.
    if (live.fan_id == kCpuFanId && live.mode == kFanModeFixed) record.mode = kFanMode0;
    record.curve(FanCurveIndex::kManual) = live.curve(FanCurveIndex::kManual);
    auto profile = FanProfile(live.profile < kFanProfileCount ? live.profile : 0);
    uint8_t fan_off = live.fan_id == kChassisFanId && m == kFanMode1 ? live.fan_off : 0;
    writer.ProgramFanProfile(uint32_t(slot + 1), record, profile, fan_off);
  }
}

}  // namespace frontend::board
