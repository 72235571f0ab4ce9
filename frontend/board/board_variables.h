// The board's setup variables as the board features reach them: a setup variable's working copy in the
// setup's variable cache, found by name and GUID. Edits go into that copy and reach NVRAM with a save.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"

namespace frontend::board {

inline constexpr efi::Guid kSetupVariableGuid = efi::MakeGuid("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9");

struct CachedVariable {
  uint8_t* data = nullptr;
  size_t size = 0;
  // Every fixed offset a feature reads must lie inside the variable: a shorter one counts as missing.
  bool Holds(size_t minimum_size) const { return data && size >= minimum_size; }
};

using VariableFinder = CachedVariable (*)(const char16_t* name, const efi::Guid& guid);

// The working copy of the setup variable of that name and GUID; empty when there is none.
CachedVariable FindCachedVariable(const char16_t* name, const efi::Guid& guid);
// Replaces the lookup (host tests); null puts back the one over the setup engine's tables.
void BindVariableFinder(VariableFinder finder);

// One setup byte, or `fallback` when the variable is missing or too short for it.
uint8_t SetupByte(const char16_t* name, const efi::Guid& guid, size_t offset, uint8_t fallback);

// The page animation of the frame: on while byte 450 of "Setup" is 0 (off without the byte).
inline constexpr size_t kPageSlideOffset = 450;
bool PageSlideEnabled();

// The board's feature switches: "SIBoardItemControl", a plain variable of 29 bytes (no setup variable). Byte
// 1 lets F8 open the boot menu inside setup; byte 9 leaves some parts out of the setup screens.
inline constexpr efi::Guid kBoardItemControlGuid = efi::MakeGuid("0024FD50-3BC1-436C-BDDD-2C92515C1285");
inline constexpr size_t kBoardItemControlSize = 29, kBootMenuSwitch = 1, kTrimmedScreensSwitch = 9;
// One switch, or 0 when the variable cannot be read or is too short for it.
uint8_t BoardSwitch(size_t index);

}  // namespace frontend::board
