// The fan records built from stored bytes, and the fans programmed from them. Free of the setup's variable
// cache: the fan model builds from the setup's working copies, and the board's monitor module programs the
// saved choice at power-on with the same code, so a fan runs after a reset as it ran when it was applied.
#pragma once
#include <cstdint>

#include "frontend/board/fan_model.h"
#include "platform/uefi/board_hardware.h"

namespace frontend::board {

// Templates (fan 14 mode 0 and 1, fan 15 mode 0 and 1) and the two live records, fan 14 then fan 15.
struct FanTables {
  FanCurveSet templates[kFanCount][2];
  FanCurveSet live[kFanCount];
};
static_assert(sizeof(FanCurveSet[kFanCount]) == 448, "the live records lie one after the other");

// The board's default "Ventra" and "VentraConfig" bytes: what stands in for missing or damaged ones.
extern const uint8_t kDefaultVentra[ventra::kSize];
extern const uint8_t kDefaultVentraConfig[kVentraConfigSize];

// The tables as the driver starts: built from the default fan bytes, with the default minimum duties.
FanTables PowerOnFanTables();

// Whether the given bytes (either may be null: not looked at) are fan settings that a choice on the fan page
// can give.
bool FanBytesAreSound(const uint8_t* ventra_bytes, const uint8_t* config_bytes);

inline constexpr size_t kCalibrateDataSize = 2, kHwmFeaturesSize = 7;

// What a build reads: the "Ventra" and "VentraConfig" bytes (at least ventra::kSize and
// kVentraConfigSize of them) and the calibration and feature variables.
struct FanInputs {
  const uint8_t* ventra = nullptr;
  const uint8_t* config = nullptr;
  bool have_calibration = false;
  uint8_t calibration[kCalibrateDataSize] = {};
  uint32_t calibration_state[kFanCount] = {};
  bool have_features = false;
  uint8_t features[kHwmFeaturesSize] = {};
};

// Reads the calibration and feature variables from NVRAM into `in` (the fan bytes are the caller's).
void ReadFanCalibration(FanInputs& in);

// Builds the templates and live records of both fans from the inputs. Stored bytes that no choice on the
// fan page can give count as missing, whole: false, and the tables are left as they were.
bool BuildFanTables(const FanInputs& in, FanTables& tables);

// The template mode a fan's choice is applied from: the CPU fan's single mode counts as mode 0, any mode
// but 0 of the chassis fan as mode 1.
uint32_t AppliedMode(uint32_t fan_id, uint32_t mode);

// Programs both fans with their live record's profile, as applying that choice on the fan page does.
void ProgramFans(efi::HwMonitorRegisterProtocol* monitor, const FanTables& tables);

}  // namespace frontend::board
