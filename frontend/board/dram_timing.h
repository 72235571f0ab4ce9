// Live readouts of the memory timing and voltage questions (questions of other drivers' forms, known by their
// prompt's string id), read from the processor's DRAM controller or a voltage provider; and the
// overclocking mode (Setup byte 449) kept in step with the overclocking register settings.
#pragma once
#include <cstdint>

#include "frontend/board/hardware_info.h"

namespace frontend::board {

enum class DramItemKind : uint8_t { kNone = 0, kTiming = 1, kVoltage = 255 };
enum class DramTextType : uint8_t { kChannelA = 0, kChannelB = 1, kPadded = 4, kVoltage = 255 };

// The processor generation (low 4 bits of the overclocking register) and its bit 7; 0 without the module.
uint8_t ReadOcGeneration(bool* high_bit);

// Whether the key has a live value, and which kind.
bool IsDramTimingItem(uint16_t key, DramItemKind* kind);
// The live value's text: "%5d" per channel (empty for an absent channel or a controller that does not
// answer), "1.350V" for voltages.
void GetDramTimingText(uint16_t key, DramTextType type, HwText* out);

// Setup byte 449 and the number of modes; EFI_NOT_FOUND while "Setup" is missing or too short.
inline constexpr uint8_t kOcModeCount = 4;
efi::Status GetOcModeSetting(uint8_t* value, uint8_t* count);
// Stores a changed mode, brings the register settings in step and asks for a reset.
void SetOcModeSetting(uint8_t value);
void SyncOcmrFromSetup();
void SaveOcmrShadows();
// Another module changed the register settings behind the setup's back: the mode becomes "Customized".
void CheckOcmrConsistency();
// Forgets the shadows (a new boot, host tests).
void ResetOcmrShadows();

}  // namespace frontend::board
