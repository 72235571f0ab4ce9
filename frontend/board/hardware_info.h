// The texts of the hardware information: BIOS line, processor, clocks, ratio, temperatures, voltages,
// memory, fan speeds, one line per DIMM slot and per storage port. Texts carry the front end's colour
// escapes: a label part, a value part, and the warning colour in front of a reading outside its range.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"

namespace frontend::board {

// A hardware text: 81 UCS-2 characters with the terminator. Outside texts are cut to fit.
inline constexpr size_t kHwTextChars = 81;
struct HwText {
  char16_t text[kHwTextChars] = {};
};

inline constexpr char16_t kLabelColour[] = u"\x1b[;37;m";
inline constexpr char16_t kValueColour[] = u"\x1b[;45;m";
inline constexpr char16_t kWarningColour[] = u"\x1b[;42;m";

// Raw readings by index (a missing module reads 0).
enum class HwValue : uint32_t {
  kProcessorClock = 0,
  kBaseClock = 1,
  kRatio = 2,
  kCpuVoltage = 3,
  kCpuTemperature = 4,
  kBoardTemperature = 5,
  kMemoryClock = 7,
  kDramVoltage = 8,
  kMemorySize = 10,
  kVoltage12v = 11,
  kVoltage5v = 12,
  kVoltage3v3 = 13,
  kCpuFanSpeed = 14,
  kChassisFanSpeed = 15,
  kSpareFanSpeed = 16,
  kLastSpareFanSpeed = 19,
};
int64_t GetHwValue(uint32_t index);

// Items of the hardware monitor panel and the one-page view.
enum class HwItem : uint32_t {
  kBiosLine = 0,
  kProcessorName = 1,
  kProcessorClock = 2,
  kBaseClock = 3,
  kRatio = 4,
  kCpuVoltage = 5,
  kCpuTemperature = 6,
  kBoardTemperature = 7,
  kMemorySummary = 8,
  kMemoryClock = 9,
  kDramVoltage = 10,
  kUnusedVoltage = 11,
  kMemorySize = 12,
  kVoltage3v3 = 13,
  kVoltage5v = 14,
  kVoltage12v = 15,
  kCpuFanSpeed = 16,
  kChassisFanSpeed = 17,
  kSpareFanSpeed = 21,
};
// The item's text, or false (and `out` untouched) for an item without one, or while the "Setup" and
// "Ventra" variables are missing. Fan items also give their raw reading.
bool GetHwInfoItemText(uint32_t item, HwText* out, int64_t* reading);

inline constexpr size_t kDimmSlotCount = 2;
// "DIMM_A1: <module> <size>MB <clock>MHz", built once per session; "N/A" without a module.
bool GetDimmText(uint32_t slot, HwText* out);

inline constexpr size_t kStorageLineCount = 5, kM2Line = 4;
inline constexpr size_t kStorageLineChars = 128;
// The storage port lines: "SATA6G_n: " or "M.2: " and the drive, "N/A" for an empty port.
void BuildStoragePortLines();
const char16_t* GetStorageLine(uint32_t index);
void ResetStorageLines();

// The session start's step: forgets the last session's texts, builds the fan table and the storage lines.
void PrepareHardwareInfo();
// Forgets what a session built (DIMM texts, storage lines).
void ResetHardwareInfo();

// The ratio in thousandths as "36x", "36.25x", "36.05x".
void FormatRatio(uint32_t thousandths, char16_t* out, size_t size);
// A processor name that does not fit one line breaks at its last space before column 38.
void BreakProcessorName(char16_t* name);

}  // namespace frontend::board
